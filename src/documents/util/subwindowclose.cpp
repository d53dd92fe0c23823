/*
 * Walks up the parent chain from a widget to the nearest QMdiSubWindow; closing and the membership
 * test both rest on that walk.
 */
#include "documents/util/subwindowclose.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace NYX {

namespace {

QMdiSubWindow *holdingSubWindow(const QWidget *widget)
{
    // Starts at the parent, so a sub-window passed in isn't its own holder.
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parent))
            return subWindow;
    }
    return nullptr;
}

} // namespace

void closeSubWindowOrWidget(QWidget *widget)
{
    if (!widget)
        return;
    if (QMdiSubWindow *subWindow = holdingSubWindow(widget))
        subWindow->close();
    else
        widget->close();
}

bool isInSubWindow(const QWidget *widget)
{
    return holdingSubWindow(widget) != nullptr;
}

} // namespace NYX
