#pragma once

#include <QString>

#include <functional>

class QWidget;
class TableView;

// The views that stand in for a screen-array table whose name asks for one over the table's model: an
// OlapWidget pivot, a GanttWidget board or a KpiGraphWidget chart of the dashboard (its kind also in the
// property "chartKind"). Each carries its name in the property "arrayViewKind" too and keeps the table in the
// property "arrayTable". A table that is not placed itself becomes a child of its view. GUI thread only.
namespace ArrayViews {

QWidget *createOlapView(TableView *table, QWidget *form);
QWidget *createGanttView(TableView *table, QWidget *form);
// kind is "graph" or "line".
QWidget *createKpiChartView(TableView *table, const QString &kind, QWidget *form);

// OLAP pivots and Gantt boards fill their grid cell and stretch in a vertical box.
bool isStretchingView(const QWidget *widget);

// What makes the views: the dashboard's widgets, installed once by the layer that knows them (the screen
// controller's). Without a maker a view is an empty widget and a warning is logged.
struct Makers
{
    std::function<QWidget *(TableView *table, QWidget *form)> olap;
    std::function<QWidget *(TableView *table, QWidget *form)> gantt;
    std::function<QWidget *(TableView *table, const QString &kind, QWidget *form)> kpiChart;
};
void setMakers(Makers makers);

} // namespace ArrayViews
