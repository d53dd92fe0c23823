#pragma once

#include "widgets/dialog/dialog.h"

// The notice after a theme choice that the new theme takes full effect after a restart; "Ok" (F12)
// closes it. A window of its own above the panel, not modal; it deletes itself when closed.
class ThemeRestartNotice : public Dialog
{
    Q_OBJECT

public:
    explicit ThemeRestartNotice(QWidget *parent);
};
