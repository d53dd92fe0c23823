/*
 * Passes the parent on to QTimeEdit and traces the construction.
 */
#include "widgets/fields/timeedit.h"

#include "core/log/functiontrace.h"

TimeEdit::TimeEdit(QWidget *parent)
    : QTimeEdit(parent)
{
    NYX::traceFunction("TimeEdit", "TimeEdit", "QWidget *parent");
}
