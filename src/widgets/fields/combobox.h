#pragma once

#include "widgets/events/fglevent.h"

#include <QComboBox>

// The form element "ComboBox": each item shows a text and carries the value sent to the server as its
// item data. Born disabled and not editable; "touched" turns true when the current item changes.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    QString colName;
    QString sqlTabName;
    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);

public Q_SLOTS:
    void isTouched();
};
