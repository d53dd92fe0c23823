/*
 * Hands the parent to FormField and traces the construction.
 */
#include "widgets/fields/tablecolumn.h"

#include "core/log/functiontrace.h"

TableColumn::TableColumn(QObject *parent)
    : FormField(parent)
{
    NYX::traceFunction("TableColumn", "TableColumn", "QObject *parent");
}
