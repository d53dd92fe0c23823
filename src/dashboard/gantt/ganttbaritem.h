#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsRectItem>
#include <QString>

// A bar of the Gantt board with its caption: the caption is drawn by the bar itself, 4 pixels from its
// left edge, centred in height and cut off at the bar's edge. Its text is laid out only when the bar is
// painted, so a board of thousands of bars builds without laying out a caption it may never show.
class GanttBarItem : public QGraphicsRectItem
{
public:
    GanttBarItem(const QRectF &rect, const QString &text, const QFont &font, const QColor &textColour);

    const QString &text() const { return m_text; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr double captionIndent = 4;

private:
    QString m_text;
    QFont m_font;
    QColor m_textColour;
};
