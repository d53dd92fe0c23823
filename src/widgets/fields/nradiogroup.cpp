/*
 * Hands the parent to QGroupBox and traces the construction.
 */
#include "widgets/fields/nradiogroup.h"

#include "core/log/functiontrace.h"

NRadioGroup::NRadioGroup(QWidget *parent)
    : QGroupBox(parent)
{
    NYX::traceFunction("NRadioGroup", "NRadioGroup", "QWidget *parent");
}
