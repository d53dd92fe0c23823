#pragma once

#include <QTabWidget>

// A folder of the form layout.
class TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabWidget(QWidget *parent = nullptr);
};
