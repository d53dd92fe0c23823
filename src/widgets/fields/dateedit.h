#pragma once

#include "widgets/fields/lineedit.h"

class QPushButton;

// The form element "DateEdit": a LineEdit with a calendar button at its right edge.
class DateEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QString iconName() const { return m_iconName; }

private:
    QPushButton *m_button = nullptr;
    QString m_iconName;
};
