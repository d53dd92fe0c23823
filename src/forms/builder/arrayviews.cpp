/*
 * Creates the pivot, Gantt and chart views over a table through installed makers and tags each
 * result with its kind and table. The makers are one shared set, so setMakers must run before the
 * first view is built; until then a plain widget stands in.
 */
#include "forms/builder/arrayviews.h"

#include "widgets/table/tableview.h"

#include <QDebug>
#include <QVariant>

namespace {

constexpr const char *olapViewName = "OlapWidget";
constexpr const char *ganttViewName = "GanttWidget";
constexpr const char *kpiChartViewName = "KpiGraphWidget";

constexpr const char *viewKindProperty = "arrayViewKind";

// The view must not be null. isStretchingView reads the property, so changing the object name
// later does not affect it.
QWidget *tagView(QWidget *view, const char *name, TableView *table)
{
    view->setObjectName(QString::fromLatin1(name));
    view->setProperty(viewKindProperty, QString::fromLatin1(name));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setProperty("arrayTable", QVariant::fromValue<QObject *>(table));
    return view;
}

ArrayViews::Makers &makers()
{
    static ArrayViews::Makers installed;
    return installed;
}

QWidget *unmade(const char *name, QWidget *form)
{
    qWarning("ArrayViews: no maker of %s views installed", name);
    return new QWidget(form);
}

} // namespace

namespace ArrayViews {

QWidget *createOlapView(TableView *table, QWidget *form)
{
    const auto &make = makers().olap;
    QWidget *view = tagView(make ? make(table, form) : unmade(olapViewName, form), olapViewName, table);
    table->setParent(view);
    // Without the explicit hide, the table would appear together with its new parent.
    table->hide();
    return view;
}

QWidget *createGanttView(TableView *table, QWidget *form)
{
    const auto &make = makers().gantt;
    // Unlike the other two views, the table's parent and visibility are not touched here.
    return tagView(make ? make(table, form) : unmade(ganttViewName, form), ganttViewName, table);
}

QWidget *createKpiChartView(TableView *table, const QString &kind, QWidget *form)
{
    const auto &make = makers().kpiChart;
    QWidget *view =
        tagView(make ? make(table, kind, form) : unmade(kpiChartViewName, form), kpiChartViewName, table);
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

void setMakers(Makers installed)
{
    makers() = std::move(installed);
}

} // namespace ArrayViews
