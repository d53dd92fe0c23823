/*
 * Passes the parent on to QSlider and traces the construction.
 */
#include "widgets/fields/slider.h"

#include "core/log/functiontrace.h"

Slider::Slider(QWidget *parent)
    : QSlider(parent)
{
    NYX::traceFunction("Slider", "Slider", "QWidget *parent");
}
