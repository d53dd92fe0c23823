#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// One row of a Gantt board's table: a line (L), a bar (B), a marker (M), a working-time span (A) or a
// legend entry (F). Hours are hours of the day; row is the model row.
struct GanttItem
{
    QChar kind;
    QString line;
    QString text;
    QDate day;
    double from = 0;
    double to = 0;
    QString colour;
    QString frameColour;
    QString tip;
    bool fixed = false;
    int row = -1;
};
