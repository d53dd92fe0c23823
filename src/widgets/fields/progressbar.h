#pragma once

#include <QProgressBar>

// The form element "ProgressBar"; its value is the field value. The percentage text is hidden.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget *parent = nullptr);

    QString name;
    QString colName;
    QString defaultValue;
};
