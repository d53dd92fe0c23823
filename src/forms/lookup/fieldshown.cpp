#include "forms/lookup/fieldshown.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace FormFieldLookup {

namespace {

// A page of a folder: the folder keeps its pages in a stack and hides all but the current one.
bool isFolderPage(const QWidget *widget)
{
    const QWidget *stack = widget->parentWidget();
    return qobject_cast<const QStackedWidget *>(stack) && stack->parentWidget() &&
           qobject_cast<const QTabWidget *>(stack->parentWidget());
}

} // namespace

bool isShownOnItsPage(const QWidget *field)
{
    for (const QWidget *widget = field; widget; widget = widget->parentWidget()) {
        if (widget->isWindow())
            return widget->isVisible();
        if (widget->isHidden() && !isFolderPage(widget))
            return false;
    }
    return false;
}

} // namespace FormFieldLookup
