#pragma once

#include "widgets/events/fglevent.h"

#include <QSlider>

// A field widget that no form element builds; its identity lives in its accessible and object name.
class Slider : public QSlider
{
    Q_OBJECT

public:
    explicit Slider(QWidget *parent = nullptr);

    QString name;
    QString colName;
    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
};
