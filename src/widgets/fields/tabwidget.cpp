/*
 * Passes the parent on to QTabWidget and traces the construction.
 */
#include "widgets/fields/tabwidget.h"

#include "core/log/functiontrace.h"

TabWidget::TabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    NYX::traceFunction("TabWidget", "TabWidget", "QWidget *parent");
}
