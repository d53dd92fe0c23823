#include "widgets/table/contextmenu.h"

#include <QAction>

ContextMenu::ContextMenu(const QString &title)
    : QMenu(title)
{
}

void ContextMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QAction *action = activeAction();
    if (!action || !action->isEnabled()) {
        QMenu::mouseReleaseEvent(event);
        return;
    }
    // The ordinary handling neither triggers nor closes for a disabled entry.
    action->setEnabled(false);
    QMenu::mouseReleaseEvent(event);
    action->setEnabled(true);
    // Triggering an entry of this menu already makes the menu emit triggered(action); a second emit
    // would run every handler twice (a visibility switch would switch back).
    action->trigger();
}
