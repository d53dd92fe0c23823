/*
 * Scales a list of values to the widget's size and draws it as a line chart. setData() keeps the
 * values with their extremes, and points() maps them to pixels anew at each paint, so a resize
 * needs no extra work. The fill is painted first, then the line, then the dot, each over the one
 * before.
 */
#include "dashboard/tiles/sparklinewidget.h"

#include "appearance/theme/colorroles.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMinimumWidth = 60;
constexpr int kMinimumHeight = 20;
constexpr int kFillAlpha = 80;
constexpr double kDotRadius = 3.0;

} // namespace

SparklineWidget::SparklineWidget(QWidget *parent)
    : QWidget(parent)
    , m_lineColor(brandAccentColor())
    , m_fillColor(m_lineColor.lighter(150))
{
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SparklineWidget::setData(const QList<double> &values)
{
    m_values = values;
    m_min = m_max = 0;
    if (!values.isEmpty()) {
        m_min = m_max = values.first();
        for (double value : values) {
            m_min = qMin(m_min, value);
            m_max = qMax(m_max, value);
        }
    }
    update();
}

QList<QPointF> SparklineWidget::points(const QSizeF &size) const
{
    QList<QPointF> result;
    const qsizetype n = m_values.size();
    if (n < 2)
        return result;
    const double range = m_max - m_min;
    // The margin leaves a tenth of the range free above and below. A flat series gets 0.1 instead,
    // so span can't be zero: all values at 5 give lower 4.9 and span 0.2, a line at mid-height.
    const double margin = range < 0.001 ? 0.1 : 0.1 * range;
    const double lower = m_min - margin;
    const double span = (m_max + margin) - lower;
    const double w = size.width();
    const double h = size.height();
    for (qsizetype i = 0; i < n; ++i) {
        const double x = double(i) * (w - 4) / double(n - 1) + 2;
        // y grows downwards, so the value is subtracted from the bottom. For 0 and 10 in 60 x 20
        // pixels, lower is -1 and span 12, which gives about (2, 16.7) and (58, 3.3).
        const double y = (h - 2) - (m_values.at(i) - lower) / span * (h - 4);
        result.append(QPointF(x, y));
    }
    return result;
}

void SparklineWidget::paintEvent(QPaintEvent *)
{
    const QList<QPointF> line = points(size());
    if (line.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double bottom = height() - 2;
    if (m_fill) {
        QPainterPath area;
        area.moveTo(line.first().x(), bottom);
        for (const QPointF &point : line)
            area.lineTo(point);
        area.lineTo(line.last().x(), bottom);
        area.closeSubpath();
        QColor fill = m_fillColor;
        fill.setAlpha(kFillAlpha);
        painter.fillPath(area, fill);
    }
    QPainterPath path;
    path.moveTo(line.first());
    for (qsizetype i = 1; i < line.size(); ++i)
        path.lineTo(line.at(i));
    painter.setPen(QPen(m_lineColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_lineColor);
    painter.drawEllipse(line.last(), kDotRadius, kDotRadius);
}
