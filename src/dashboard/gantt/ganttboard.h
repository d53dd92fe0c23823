#pragma once

#include "dashboard/gantt/ganttdroptarget.h"
#include "dashboard/gantt/ganttitem.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// The data of a Gantt board and its time arithmetic, free of widgets. Board hours count from the day
// start hour of the start date and span days x 24 hours; hidden (non-working) segments shrink them to
// display hours. Items and lines are set together, so the look-ups by line and by model row stay in step
// with them: a drag move looks at the items of one line, not at all of them.
class GanttBoard
{
public:
    using Segment = QPair<double, double>;

    QDate startDate;
    int days = 0;
    double dayStartHour = 0;
    QStringList bands;
    double bandHours = 0;
    QList<Segment> hiddenSegments;

    const QList<GanttItem> &items() const { return m_items; }
    const QStringList &lines() const { return m_lines; }
    void setItems(const QList<GanttItem> &items, const QStringList &lines);

    bool isDrawable() const { return days >= 1 && startDate.isValid(); }
    double totalHours() const { return days * 24.0; }

    // Board hours of an hour of a date; 0 without start date or for an invalid date.
    double hoursFromStart(const QDate &date, double hour) const;
    // The gaps between the working spans (A items) of a line, or of all lines for an empty name (then
    // only when every line has working time); empty without spans.
    QList<Segment> nonWorkingSegments(const QString &line) const;
    // Board hours (clamped to the board) less the hidden time before them.
    double displayHours(double boardHours) const;
    // Board hours of display hours, skipping the hidden segments.
    double boardHoursFromDisplay(double displayHours) const;
    // Index of the line x 28 pixels; -1 for an unknown line.
    double lineY(const QString &line) const;
    int lineIndex(const QString &line) const { return m_lineIndex.value(line, -1); }
    const GanttItem *itemForRow(int row) const;

    // The drop place at display hours on a line index (no check of the form's state or fixed bars).
    GanttDropTarget locate(double displayHours, int lineIndex) const;

    static constexpr double lineHeight = 28;

private:
    // Positions in m_items, in item order.
    using Positions = QList<qsizetype>;

    QList<GanttItem> m_items;
    QStringList m_lines;
    QHash<QString, int> m_lineIndex;
    QHash<int, qsizetype> m_itemByRow;
    Positions m_working;
    QHash<QString, Positions> m_workingByLine;
    QHash<QString, Positions> m_barsByLine;
};
