/*
 * Maps an action back to the widget that shows it; the parent button wins even while hidden,
 * whereas associated widgets count only when visible.
 */
#include "widgets/actions/buttonofaction.h"

#include <QAction>
#include <QPushButton>

QWidget *buttonOfAction(QAction *action)
{
    if (!action)
        return nullptr;
    if (auto *button = qobject_cast<QPushButton *>(action->parent()))
        return button;
    const QList<QObject *> associated = action->associatedObjects();
    for (QObject *object : associated) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isVisible())
            return widget;
    }
    return nullptr;
}
