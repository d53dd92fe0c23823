#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One series of a graph view's bar and line mode.
struct GraphSeries
{
    enum Kind { Bar = 0, Line = 1 };

    int kind = Bar;
    QString name;
    QColor colour;
    QList<double> values;
};

// One slice of a graph view's pie mode.
struct GraphSlice
{
    QString label;
    double value = 0.0;
};
