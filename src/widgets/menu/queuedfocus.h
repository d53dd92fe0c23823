#pragma once

#include <QList>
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

// Queues the focus for the next option after from, step places on (1 forward, -1 back) and wrapping round,
// that the test accepts; nothing when from is not among the options or no other option qualifies.
template<typename Option, typename Accept>
void queueFocusOnNeighbour(const QList<Option *> &options, Option *from, int step, Accept accept)
{
    const int count = int(options.size());
    const int start = int(options.indexOf(from));
    if (start < 0)
        return;
    for (int i = 1; i <= count; ++i) {
        Option *candidate = options.at(((start + step * i) % count + count) % count);
        if (accept(candidate)) {
            queueFocus(candidate);
            return;
        }
    }
}
