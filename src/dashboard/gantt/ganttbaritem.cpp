/*
 * Paints the bar's rectangle, then its caption over it, laying the text out afresh on each paint.
 */
#include "dashboard/gantt/ganttbaritem.h"

#include <QPainter>
#include <QTextLayout>

GanttBarItem::GanttBarItem(const QRectF &rect, const QString &text, const QFont &font,
                           const QColor &textColour)
    : QGraphicsRectItem(rect)
    , m_text(text)
    , m_font(font)
    , m_textColour(textColour)
{
}

void GanttBarItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QGraphicsRectItem::paint(painter, option, widget);
    if (m_text.isEmpty())
        return;
    QString text = m_text;
    // QTextLayout does not break at a newline character, only at the line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, m_font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // The lines are given no width, so they end only at separators and a long line runs on until
    // the clip cuts it.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    double height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }

    const QRectF bar = rect();
    painter->save();
    // Intersecting keeps the clip the view has already set; save and restore stop it reaching the
    // next item.
    painter->setClipRect(boundingRect(), Qt::IntersectClip);
    painter->setFont(m_font);
    painter->setPen(m_textColour);
    painter->setBrush(Qt::NoBrush);
    layout.draw(painter, QPointF(bar.left() + captionIndent, bar.center().y() - height / 2));
    painter->restore();
}
