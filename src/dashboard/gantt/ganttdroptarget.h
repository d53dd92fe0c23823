#pragma once

#include <QDate>
#include <QString>

// Where a bar dragged over the Gantt board would land. A fresh target is invalid; an invalid target may
// still name the line, date and hours under the pointer (a place outside the line's working time).
struct GanttDropTarget
{
    bool valid = false;
    QString line;
    QDate day;
    double hourOfDay = 0;
    double hours = 0;       // board hours under the pointer
    double insertHours = 0; // board hours of the insert marker
    int insertBeforeRow = -1;
};
