/*
 * Paints a horizontal bar whose length and colour both follow one percentage. setValues() stores
 * the pair and asks for a repaint; barColor() and barRect() each go through percent(), so the two
 * can't disagree.
 */
#include "dashboard/tiles/gaugewidget.h"

#include <QPainter>

namespace {

constexpr int kBarHeight = 10;
constexpr int kMinimumBarWidth = 6;
constexpr double kRadius = 3.0;

} // namespace

GaugeWidget::GaugeWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(50, 30);
}

void GaugeWidget::setValues(double current, double maximum)
{
    m_current = current;
    m_maximum = maximum;
    update();
}

double GaugeWidget::percent() const
{
    // A maximum of zero or less counts as 0 percent, which also keeps the division below from
    // running on zero.
    if (m_maximum <= 0)
        return 0;
    return qBound(0.0, m_current / m_maximum * 100.0, 100.0);
}

QColor GaugeWidget::barColor() const
{
    const double p = percent();
    if (p < 33)
        return QColor(QStringLiteral("#e74c3c"));
    if (p < 66)
        return QColor(QStringLiteral("#f39c12"));
    return QColor(39, 174, 96);
}

QRect GaugeWidget::trackRect() const
{
    return QRect(0, (height() - kBarHeight) / 2, width(), kBarHeight);
}

QRect GaugeWidget::barRect() const
{
    const double p = percent();
    if (p <= 0)
        return QRect();
    QRect bar = trackRect();
    // At 50 pixels wide, 40 percent gives 20 pixels; 5 percent would give 2 and is raised to 6, so
    // a small value stays visible.
    bar.setWidth(qMax(kMinimumBarWidth, int(width() * p / 100.0)));
    return bar;
}

void GaugeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_track);
    painter.drawRoundedRect(trackRect(), kRadius, kRadius);
    const QRect bar = barRect();
    if (bar.isEmpty())
        return;
    painter.setBrush(barColor());
    painter.drawRoundedRect(bar, kRadius, kRadius);
}
