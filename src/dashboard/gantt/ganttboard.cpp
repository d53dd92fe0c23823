#include "dashboard/gantt/ganttboard.h"

#include <QtMath>

#include <algorithm>

double GanttBoard::hoursFromStart(const QDate &date, double hour) const
{
    if (!startDate.isValid() || !date.isValid())
        return 0;
    return startDate.daysTo(date) * 24.0 + hour - dayStartHour;
}

QList<GanttBoard::Segment> GanttBoard::nonWorkingSegments(const QString &line) const
{
    const double total = totalHours();
    QList<Segment> spans;
    QStringList linesWithSpans;
    for (const GanttItem &item : items) {
        if (item.kind != QLatin1Char('A') || (!line.isEmpty() && item.line != line))
            continue;
        const double start = std::clamp(hoursFromStart(item.day, item.from), 0.0, std::max(total, 0.0));
        const double end = std::clamp(hoursFromStart(item.day, item.to), 0.0, std::max(total, 0.0));
        if (!linesWithSpans.contains(item.line))
            linesWithSpans.append(item.line);
        if (start < end)
            spans.append({start, end});
    }
    if (spans.isEmpty())
        return {};
    if (line.isEmpty()) {
        for (const QString &name : lines) {
            if (!linesWithSpans.contains(name))
                return {};
        }
    }
    std::sort(spans.begin(), spans.end());
    QList<Segment> gaps;
    if (spans.first().first > 0)
        gaps.append({0, spans.first().first});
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
        if (segment.first < h)
            result -= std::min(segment.second, h) - segment.first;
    }
    return result;
}

double GanttBoard::boardHoursFromDisplay(double display) const
{
    double h = std::max(display, 0.0);
    for (const Segment &segment : hiddenSegments) {
        if (h < segment.first)
            break;
        h += segment.second - segment.first;
    }
    return h;
}

double GanttBoard::lineY(const QString &line) const
{
    const int index = lines.indexOf(line);
    return index < 0 ? -1 : index * lineHeight;
}

const GanttItem *GanttBoard::itemForRow(int row) const
{
    for (const GanttItem &item : items) {
        if (item.row == row)
            return &item;
    }
    return nullptr;
}

GanttDropTarget GanttBoard::locate(double display, int index) const
{
    GanttDropTarget target;
    const double h = boardHoursFromDisplay(display);
    if (index < 0 || index >= lines.size() || h >= totalHours())
        return target;
    target.line = lines.at(index);
    target.hours = h;
    const double m = h + dayStartHour;
    const double dayOffset = std::floor(m / 24);
    target.day = startDate.addDays(qint64(dayOffset));
    target.hourOfDay = m - dayOffset * 24;

    bool lineHasWorkingTime = false;
    bool insideWorkingTime = false;
    for (const GanttItem &item : items) {
        if (item.kind != QLatin1Char('A') || item.line != target.line)
            continue;
        lineHasWorkingTime = true;
        if (hoursFromStart(item.day, item.from) <= h && h < hoursFromStart(item.day, item.to))
            insideWorkingTime = true;
    }
    if (lineHasWorkingTime && !insideWorkingTime)
        return target;
    target.valid = true;

    const double d = std::floor(h / 24);
    double slotStart = d * 24;
    double slotEnd = d * 24 + 24;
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
    for (const GanttItem &item : items) {
        if (item.kind != QLatin1Char('B') || item.line != target.line)
            continue;
        const double start = hoursFromStart(item.day, item.from);
        if (start >= slotStart && start < slotEnd)
            bars.append({start, hoursFromStart(item.day, item.to), item.row});
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const SlotBar &a, const SlotBar &b) { return a.start < b.start; });
    target.insertHours = slotStart;
    for (const SlotBar &bar : bars) {
        if ((bar.start + bar.end) / 2 > h) {
            target.insertHours = bar.start;
            target.insertBeforeRow = bar.row;
            break;
        }
        target.insertHours = bar.end;
    }
    return target;
}
