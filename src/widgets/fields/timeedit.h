#pragma once

#include "widgets/events/fglevent.h"

#include <QTimeEdit>

// A field widget that no form element builds; its identity lives in its accessible and object name.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TimeEdit(QWidget *parent = nullptr);

    QString name;
    QString colName;
    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
};
