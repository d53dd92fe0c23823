#pragma once

#include <QString>

class QWidget;
class TableView;

// The views that stand in for a screen-array table whose name asks for one over the table's model: an
// OlapWidget pivot, a GanttWidget board or a KpiGraphWidget chart (its kind also in the property
// "chartKind"). Each carries its name in the property "arrayViewKind" too and keeps the table in the
// property "arrayTable". A table that is not placed itself becomes a child of its view. GUI thread only.
namespace ArrayViews {

QWidget *createOlapView(TableView *table, QWidget *form);
QWidget *createGanttView(TableView *table, QWidget *form);
// kind is "graph" or "line".
QWidget *createKpiChartView(TableView *table, const QString &kind, QWidget *form);

// OLAP pivots and Gantt boards fill their grid cell and stretch in a vertical box.
bool isStretchingView(const QWidget *widget);

} // namespace ArrayViews
