#pragma once

#include "widgets/fields/lineedit.h"

// The form element "Edit": a LineEdit born disabled (a dialog statement enables it).
class Edit : public LineEdit
{
    Q_OBJECT

public:
    explicit Edit(QWidget *parent = nullptr);
};
