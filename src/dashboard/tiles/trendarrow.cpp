/*
 * Shows a percentage as a triangle or dash with a short text beside it. setValue() prepares the
 * text once, while shape and colour are worked out from the value at each paint. Text, shape and
 * colour test against the same band, so they change over together.
 */
#include "dashboard/tiles/trendarrow.h"

#include "appearance/theme/colorroles.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>

namespace {

constexpr double kLevelBand = 0.5;
constexpr int kPointSize = 8;

} // namespace

TrendArrow::TrendArrow(QWidget *parent)
    : QWidget(parent)
    , m_level(mutedTextColor())
{
    takeFont();
    setMinimumSize(45, 20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TrendArrow::takeFont()
{
    // Only size and weight are fixed here; the family follows the widget's font. The result goes
    // into a copy, so changeEvent() can call this without setting off another font change.
    m_font = font();
    m_font.setPointSize(kPointSize);
    m_font.setWeight(QFont::Bold);
}

void TrendArrow::setValue(double percent)
{
    m_value = percent;
    // Only the rising case needs a sign added, as a negative number brings its own: 12.4 becomes
    // "+12%", -3.2 becomes "-3%". Exactly 0.5 is still level.
    if (percent > kLevelBand)
        m_text = QStringLiteral("+%1%").arg(percent, 0, 'f', 0);
    else if (percent < -kLevelBand)
        m_text = QStringLiteral("%1%").arg(percent, 0, 'f', 0);
    else
        m_text = QStringLiteral("0%");
    update();
}

QColor TrendArrow::currentColor() const
{
    if (m_value > kLevelBand)
        return m_rising;
    if (m_value < -kLevelBand)
        return m_falling;
    return m_level;
}

void TrendArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = currentColor();
    const int c = height() / 2;
    if (m_value > kLevelBand || m_value < -kLevelBand) {
        // At height 20, c is 10: rising puts the tip at y 5 and the base at 15, falling swaps
        // them.
        const int tip = m_value > 0 ? c - 5 : c + 5;
        const int base = m_value > 0 ? c + 5 : c - 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygon({QPoint(7, tip), QPoint(12, base), QPoint(2, base)}));
    } else {
        painter.setPen(QPen(color, 2));
        painter.drawLine(2, c, 12, c);
    }
    painter.setPen(color);
    painter.setFont(m_font);
    painter.drawText(QRect(14, 0, width() - 14, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void TrendArrow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        takeFont();
}
