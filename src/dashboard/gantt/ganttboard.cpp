/*
 * Keeps the rows of the board with look-ups built once per setItems, and converts between dates,
 * board hours and display hours. Painting goes from date to board hours to display hours; a drop
 * goes the other way through locate, which then picks the insert place among the bars. Both
 * directions read hiddenSegments, which the owner sets from nonWorkingSegments and which must be
 * ascending and free of overlaps.
 */
#include "dashboard/gantt/ganttboard.h"

#include <QtMath>

#include <algorithm>

double GanttBoard::hoursFromStart(const QDate &date, double hour) const
{
    if (!startDate.isValid() || !date.isValid())
        return 0;
    // With a day start hour of 6, 8:00 on the second day is 24 + 8 - 6 = 26. Times before the
    // start come out negative.
    return startDate.daysTo(date) * 24.0 + hour - dayStartHour;
}

void GanttBoard::setItems(const QList<GanttItem> &items, const QStringList &lines)
{
    m_items = items;
    m_lines = lines;
    m_lineIndex.clear();
    m_itemByRow.clear();
    m_working.clear();
    m_workingByLine.clear();
    m_barsByLine.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        // The first of two equal line names keeps its index, and likewise below the first item of
        // a model row.
        if (!m_lineIndex.contains(m_lines.at(i)))
            m_lineIndex.insert(m_lines.at(i), i);
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const GanttItem &item = m_items.at(i);
        if (!m_itemByRow.contains(item.row))
            m_itemByRow.insert(item.row, i);
        if (item.kind == QLatin1Char('A')) {
            m_working.append(i);
            m_workingByLine[item.line].append(i);
        } else if (item.kind == QLatin1Char('B')) {
            m_barsByLine[item.line].append(i);
        }
    }
}

QList<GanttBoard::Segment> GanttBoard::nonWorkingSegments(const QString &line) const
{
    const double total = totalHours();
    if (line.isEmpty()) {
        // Every line needs working time of its own, or no time of the board counts as non-working.
        for (const QString &name : m_lines) {
            if (!m_workingByLine.contains(name))
                return {};
        }
    }
    QList<Segment> spans;
    const Positions working = line.isEmpty() ? m_working : m_workingByLine.value(line);
    for (const qsizetype position : working) {
        const GanttItem &item = m_items.at(position);
        // Spans beyond the board collapse to zero length and are dropped below. The inner maximum
        // keeps the clamp's bounds in order when days is negative.
        const double start = std::clamp(hoursFromStart(item.day, item.from), 0.0, std::max(total, 0.0));
        const double end = std::clamp(hoursFromStart(item.day, item.to), 0.0, std::max(total, 0.0));
        if (start < end)
            spans.append({start, end});
    }
    if (spans.isEmpty())
        return {};
    std::sort(spans.begin(), spans.end());
    QList<Segment> gaps;
    if (spans.first().first > 0)
        gaps.append({0, spans.first().first});
    // The furthest end so far, not the last span's end: spans 2-6, 4-5 and 8-12 on a 24 hour board
    // give the gaps 0-2, 6-8 and 12-24.
    double reached = spans.first().second;
    for (qsizetype i = 1; i < spans.size(); ++i) {
        if (spans.at(i).first > reached)
            gaps.append({reached, spans.at(i).first});
        reached = std::max(reached, spans.at(i).second);
    }
    if (reached < total)
        gaps.append({reached, total});
    return gaps;
}

double GanttBoard::displayHours(double boardHours) const
{
    const double h = std::clamp(boardHours, 0.0, std::max(totalHours(), 0.0));
    double result = h;
    for (const Segment &segment : hiddenSegments) {
        // A segment counts only up to h: with 0-2 and 6-8 hidden, board hour 7 gives 7 - 2 - 1 =
        // 4.
        if (segment.first < h)
            result -= std::min(segment.second, h) - segment.first;
    }
    return result;
}

double GanttBoard::boardHoursFromDisplay(double display) const
{
    double h = std::max(display, 0.0);
    for (const Segment &segment : hiddenSegments) {
        // A display hour on the seam of a hidden segment maps to the segment's end: with 0-2 and
        // 6-8 hidden, 4 becomes 6 and then 8.
        if (h < segment.first)
            break;
        h += segment.second - segment.first;
    }
    return h;
}

double GanttBoard::lineY(const QString &line) const
{
    const int index = lineIndex(line);
    return index < 0 ? -1 : index * lineHeight;
}

const GanttItem *GanttBoard::itemForRow(int row) const
{
    const auto found = m_itemByRow.constFind(row);
    // The pointer goes into m_items and holds until the next setItems.
    return found == m_itemByRow.cend() ? nullptr : &m_items.at(*found);
}

GanttDropTarget GanttBoard::locate(double display, int index) const
{
    GanttDropTarget target;
    const double h = boardHoursFromDisplay(display);
    if (index < 0 || index >= m_lines.size() || h >= totalHours())
        return target;
    target.line = m_lines.at(index);
    target.hours = h;
    // Back to clock time: board hour 20 with a day start of 6 is 26, so 2:00 on the next day.
    const double m = h + dayStartHour;
    const double dayOffset = std::floor(m / 24);
    target.day = startDate.addDays(qint64(dayOffset));
    target.hourOfDay = m - dayOffset * 24;

    const auto working = m_workingByLine.constFind(target.line);
    // A line without working spans takes a drop at any hour.
    if (working != m_workingByLine.cend()) {
        const bool insideWorkingTime =
            std::any_of(working->cbegin(), working->cend(), [&](qsizetype position) {
                const GanttItem &item = m_items.at(position);
                return hoursFromStart(item.day, item.from) <= h && h < hoursFromStart(item.day, item.to);
            });
        if (!insideWorkingTime)
            return target;
    }
    target.valid = true;

    const double d = std::floor(h / 24);
    double slotStart = d * 24;
    double slotEnd = d * 24 + 24;
    // The slot is the band under the pointer, or the whole board day without bands: hour 30 with
    // bands of 8 lies in 24-32.
    if (bandHours > 0) {
        slotStart = d * 24 + std::floor((h - d * 24) / bandHours) * bandHours;
        slotEnd = std::min(d * 24 + 24, slotStart + bandHours);
    }
    struct SlotBar
    {
        double start;
        double end;
        int row;
    };
    QList<SlotBar> bars;
    const Positions onLine = m_barsByLine.value(target.line);
    for (const qsizetype position : onLine) {
        const GanttItem &item = m_items.at(position);
        const double start = hoursFromStart(item.day, item.from);
        if (start >= slotStart && start < slotEnd)
            bars.append({start, hoursFromStart(item.day, item.to), item.row});
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const SlotBar &a, const SlotBar &b) { return a.start < b.start; });
    target.insertHours = slotStart;
    for (const SlotBar &bar : bars) {
        // The bar goes before the first one whose middle lies after the pointer, else behind the
        // last. With bars 24-26 and 26-30 and the pointer at 27, the middles are 25 and 28, so the
        // marker stands at 26, before the second bar.
        if ((bar.start + bar.end) / 2 > h) {
            target.insertHours = bar.start;
            target.insertBeforeRow = bar.row;
            break;
        }
        target.insertHours = bar.end;
    }
    return target;
}
