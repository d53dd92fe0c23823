#pragma once

#include "widgets/dialog/dialog.h"

// The question before the stored settings of every screen form are dropped: "Yes" (F12) emits confirmed
// and closes, "No" (Escape) only closes. A window of its own above the panel, not modal; it deletes
// itself when closed.
class ResetFormsQuestion : public Dialog
{
    Q_OBJECT

public:
    explicit ResetFormsQuestion(QWidget *parent);

Q_SIGNALS:
    void confirmed();
};
