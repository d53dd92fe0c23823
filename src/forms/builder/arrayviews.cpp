#include "forms/builder/arrayviews.h"

#include "dashboard/chart/kpigraphwidget.h"
#include "dashboard/gantt/ganttwidget.h"
#include "dashboard/olap/olapwidget.h"
#include "widgets/table/tableview.h"

#include <QVariant>

namespace {

constexpr const char *olapViewName = "OlapWidget";
constexpr const char *ganttViewName = "GanttWidget";
constexpr const char *kpiChartViewName = "KpiGraphWidget";

constexpr const char *viewKindProperty = "arrayViewKind";

QWidget *tagView(QWidget *view, const char *name, TableView *table)
{
    view->setObjectName(QString::fromLatin1(name));
    view->setProperty(viewKindProperty, QString::fromLatin1(name));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setProperty("arrayTable", QVariant::fromValue<QObject *>(table));
    return view;
}

} // namespace

namespace ArrayViews {

QWidget *createOlapView(TableView *table, QWidget *form)
{
    QWidget *view = tagView(new OlapWidget(table, form), olapViewName, table);
    table->setParent(view);
    table->hide();
    return view;
}

QWidget *createGanttView(TableView *table, QWidget *form)
{
    return tagView(new GanttWidget(table, form), ganttViewName, table);
}

QWidget *createKpiChartView(TableView *table, const QString &kind, QWidget *form)
{
    QWidget *view = tagView(new KpiGraphWidget(table, kind, form), kpiChartViewName, table);
    view->setProperty("chartKind", kind);
    table->setParent(view);
    table->hide();
    return view;
}

bool isStretchingView(const QWidget *widget)
{
    if (!widget)
        return false;
    const QString name = widget->property(viewKindProperty).toString();
    return name == QLatin1String(olapViewName) || name == QLatin1String(ganttViewName);
}

} // namespace ArrayViews
