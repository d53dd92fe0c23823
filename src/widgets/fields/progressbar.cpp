/*
 * Starts the bar untouched and without percentage text, after tracing the construction.
 */
#include "widgets/fields/progressbar.h"

#include "core/log/functiontrace.h"

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    NYX::traceFunction("ProgressBar", "ProgressBar", "QWidget *parent");
    setProperty("touched", false);
    setTextVisible(false);
}
