#pragma once

#include <QMetaObject>
#include <QWidget>

// Gives the widget the keyboard focus after the event being handled; nothing when it is gone by then.
inline void queueFocus(QWidget *widget)
{
    if (!widget)
        return;
    QMetaObject::invokeMethod(
        widget, [widget] { widget->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}
