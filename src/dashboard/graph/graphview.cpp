/*
 * Draws a chart with QPainter, either bars and lines over named categories or a pie. The two data
 * setters store their input, choose the mode and request a repaint; the last one called decides
 * what is shown. Painting on screen and rendering to an image go through the same paint method, so
 * both give the same chart at their own size. If the widget is created for a scene other than the
 * drawn one, it shows just a text label, the setters drop their data and the image is null.
 */
#include "dashboard/graph/graphview.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor surfaceColour(QStringLiteral("#ffffff"));
const QColor axisColour(QStringLiteral("#5a5a5a"));
const QColor gridColour(QStringLiteral("#d0d0d0"));
const QColor defaultBarColour(QStringLiteral("#3987e5"));
const QColor defaultLineColour(QStringLiteral("#199e70"));
const QList<QColor> pieColours{QColor("#3987e5"), QColor("#e58a39"), QColor("#199e70"), QColor("#c94f7c"),
                               QColor("#8a6fd1"), QColor("#d4b62c"), QColor("#4fb3c9"), QColor("#9a9a9a")};
// The sizes are in pixels; marginShare is the part of the value range added as free space beyond
// the extremes.
constexpr int margin = 14;
constexpr int labelHeight = 24;
constexpr int axisLabelWidth = 60;
constexpr int gridLines = 5;
constexpr double marginShare = 0.08;

} // namespace

GraphView::GraphView(QWidget *parent, Scene scene)
    : QWidget(parent)
    , m_ready(scene == Scene::Drawn)
{
    setObjectName(QStringLiteral("GraphView"));
    if (!m_ready) {
        auto *layout = new QVBoxLayout(this);
        m_fallbackLabel = new QLabel(tr("Grafik nicht verfügbar"), this);
        m_fallbackLabel->setAlignment(Qt::AlignCenter);
        m_fallbackLabel->setWordWrap(true);
        layout->addWidget(m_fallbackLabel);
    }
}

// Both ends start at 0, so the zero line is always within the range. Values 20 and 100 give 0 to
// 109 (8 percent of 100, plus 1); -50 and 100 give -63 to 113. The added 1 keeps the range from
// being empty: without any values it is 0 to 1, and the scaling never divides by zero.
QPair<double, double> GraphView::valueRange(const QList<GraphSeries> &series)
{
    double low = 0.0;
    double high = 0.0;
    for (const GraphSeries &one : series) {
        for (double value : one.values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    const double extra = (high - low) * marginShare + 1.0;
    return {low < 0.0 ? low - extra : low, high + extra};
}

// Replaces the bars and lines. Series beyond maxBarSets or maxLines are left out without notice,
// and the first ones given are kept.
void GraphView::setCategoryData(const QStringList &categories, const QList<GraphSeries> &series)
{
    if (!m_ready)
        return;
    m_pieMode = false;
    m_categories = categories;
    m_bars.clear();
    m_lines.clear();
    // Each series is copied because a missing colour is filled in before it is stored.
    for (GraphSeries one : series) {
        if (one.kind == GraphSeries::Bar && m_bars.size() < maxBarSets) {
            if (!one.colour.isValid())
                one.colour = defaultBarColour;
            m_bars.append(one);
        } else if (one.kind == GraphSeries::Line && m_lines.size() < maxLines) {
            if (!one.colour.isValid())
                one.colour = defaultLineColour;
            m_lines.append(one);
        }
    }
    update();
}

// Colours belong to slices by position; the list may be shorter than the slices, and paintPie
// fills the gaps.
void GraphView::setPieData(const QList<GraphSlice> &slices, const QList<QColor> &colours)
{
    if (!m_ready)
        return;
    m_pieMode = true;
    m_slices = slices;
    m_sliceColours = colours;
    update();
}

QImage GraphView::grabImage(const QSize &size)
{
    if (!m_ready || size.isEmpty())
        return QImage();
    // A new QImage has undefined pixels; paint fills the whole area first, so none of them remain.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRect(QPoint(0, 0), size));
    return image;
}

void GraphView::paintEvent(QPaintEvent *)
{
    if (!m_ready)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, rect());
}

void GraphView::paint(QPainter &painter, const QRect &area) const
{
    painter.fillRect(area, surfaceColour);
    const QRect inner = area.adjusted(margin, margin, -margin, -margin);
    if (m_pieMode)
        paintPie(painter, inner);
    else
        paintCategories(painter, inner);
}

// The order sets what lies on top: grid, then bars with category captions, then lines. Bars and
// lines share one value scale.
void GraphView::paintCategories(QPainter &painter, const QRect &area) const
{
    const auto [low, high] = valueRange(m_bars + m_lines);
    const QRect plot = area.adjusted(axisLabelWidth, 0, 0, -labelHeight);
    const auto yOf = [&](double value) {
        // Screen y grows downwards, so the value is measured up from the bottom. In a range of 0
        // to 109 and a plot 218 pixels high, 100 lies 200 pixels above the bottom.
        return plot.bottom() - (value - low) / (high - low) * plot.height();
    };

    painter.setPen(gridColour);
    // Both ends are included, so five intervals give six lines. The pen changes for each label and
    // is set back for the next line.
    for (int line = 0; line <= gridLines; ++line) {
        const double value = low + (high - low) * line / gridLines;
        const int y = int(std::lround(yOf(value)));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(axisColour);
        painter.drawText(QRect(area.left(), y - labelHeight / 2, axisLabelWidth - 6, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'g', 4));
        painter.setPen(gridColour);
    }

    const int count = int(m_categories.size());
    // Without categories the empty grid remains, and the division below is avoided.
    if (count == 0)
        return;
    const double slot = double(plot.width()) / count;
    // A slot of 100 pixels gives a group of 70 with 15 free on each side; two bar sets get 35
    // each. At least one set is assumed, so a chart of lines alone does not divide by zero.
    const double groupWidth = slot * 0.7;
    const int bars = std::max<int>(1, int(m_bars.size()));
    const double barWidth = groupWidth / bars;
    const double zero = yOf(std::clamp(0.0, low, high));
    for (int category = 0; category < count; ++category) {
        const double left = plot.left() + slot * category + (slot - groupWidth) / 2;
        for (int set = 0; set < m_bars.size(); ++set) {
            const GraphSeries &series = m_bars.at(set);
            // A series shorter than the category list leaves its place in the group empty.
            if (category >= series.values.size())
                continue;
            const double top = yOf(series.values.at(category));
            // Negative values lie below the zero line; the smaller y and the absolute difference
            // give a rectangle of positive height either way.
            painter.fillRect(
                QRectF(left + barWidth * set, std::min(top, zero), barWidth, std::abs(zero - top)),
                series.colour);
        }
        painter.setPen(axisColour);
        painter.drawText(QRectF(plot.left() + slot * category, plot.bottom() + 2, slot, labelHeight - 2),
                         Qt::AlignCenter, m_categories.at(category));
    }
    for (const GraphSeries &series : m_lines) {
        QPainterPath path;
        for (int category = 0; category < std::min<int>(count, int(series.values.size())); ++category) {
            // Points sit in the middle of the slot, above the category caption. A shorter series
            // ends at its last value.
            const QPointF point(plot.left() + slot * (category + 0.5), yOf(series.values.at(category)));
            if (category == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(series.colour, 3));
        painter.drawPath(path);
    }
}

void GraphView::paintPie(QPainter &painter, const QRect &area) const
{
    double total = 0.0;
    // Negative values count as 0 here and in the spans, so they get no share; with nothing above 0
    // no pie is drawn.
    for (const GraphSlice &slice : m_slices)
        total += std::max(0.0, slice.value);
    if (total <= 0.0)
        return;
    const int side = std::min(area.width(), area.height());
    const QRect circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    constexpr int fullCircle = 360 * 16;
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. The pie
    // starts at twelve o'clock, and negative spans run clockwise. Values 1 and 3 give spans of
    // -1440 and -4320, a quarter and three quarters.
    int start = 90 * 16;
    for (int index = 0; index < m_slices.size(); ++index) {
        const int span = -int(std::lround(std::max(0.0, m_slices.at(index).value) / total * fullCircle));
        // A missing or invalid colour is taken from the palette by position, starting over after
        // its eighth entry.
        const QColor colour = index < m_sliceColours.size() && m_sliceColours.at(index).isValid()
                                  ? m_sliceColours.at(index)
                                  : pieColours.at(index % pieColours.size());
        // Outlining in the background colour leaves a thin gap between neighbouring slices.
        painter.setPen(surfaceColour);
        painter.setBrush(colour);
        painter.drawPie(circle, start, span);
        start += span;
    }
}
