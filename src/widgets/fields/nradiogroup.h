#pragma once

#include "widgets/events/fglevent.h"

#include <QGroupBox>

// A radio-button group field that no form element builds; its identity lives in its accessible and
// object name.
class NRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit NRadioGroup(QWidget *parent = nullptr);

    QString name;
    QString colName;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
};
