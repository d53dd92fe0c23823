#pragma once

#include "widgets/events/fglevent.h"

#include <QPushButton>

// The form element "Button": a click raises ON ACTION with the button's action. Born disabled; the
// caption is its default value.
class Button : public QPushButton
{
    Q_OBJECT

public:
    explicit Button(QWidget *parent = nullptr);

    QString name;
    QString colName;
    QString action;
    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);

private Q_SLOTS:
    void buttonClicked();
};
