// What the screen controller does for the layers below it (FormController, WindowController) beyond what it
// keeps itself.
#include "assist/autocomplete/autocompletemanager.h"
#include "dashboard/chart/kpigraphwidget.h"
#include "dashboard/gantt/ganttwidget.h"
#include "dashboard/olap/olapwidget.h"
#include "forms/builder/arrayviews.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"

namespace {

// The array views of the forms' tables are the dashboard's pivots, boards and charts. Installed while the
// program starts: this file is linked wherever a screen controller is (its virtual functions are here).
const bool arrayViewMakersInstalled = [] {
    ArrayViews::setMakers(
        {[](TableView *table, QWidget *form) -> QWidget * { return new OlapWidget(table, form); },
         [](TableView *table, QWidget *form) -> QWidget * { return new GanttWidget(table, form); },
         [](TableView *table, const QString &kind, QWidget *form) -> QWidget * {
             return new KpiGraphWidget(table, kind, form);
         }});
    return true;
}();

} // namespace

void ScreenHandler::enableAutocomplete(QLineEdit *field, const QString &tableName)
{
    AutocompleteManager::instance()->enableAutocomplete(field, tableName, this);
}

bool ScreenHandler::isMasterMenu() const
{
    return NYX::ProgramRegistry::isMasterMenuHandler(this);
}
