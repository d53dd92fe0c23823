/*
 * Ignores null; unpolishing first lets polish evaluate the style rules afresh.
 */
#include "widgets/fields/stylerefresh.h"

#include <QStyle>
#include <QWidget>

void reapplyStyle(QWidget *widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
