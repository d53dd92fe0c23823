#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

// A horizontal bar of a current value against a maximum: red below a third, orange below two thirds,
// green above.
class GaugeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GaugeWidget(QWidget *parent = nullptr);

    void setValues(double current, double maximum);
    double percent() const;
    QColor barColor() const;
    // The bar's rectangle; empty when there is none to paint.
    QRect barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect trackRect() const;

    double m_current = 0;
    double m_maximum = 100;
    QColor m_track{QStringLiteral("#555555")};
};
