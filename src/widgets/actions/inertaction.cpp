/*
 * Fills the caller's cache slot once; later calls return that action and ignore owner.
 */
#include "widgets/actions/inertaction.h"

#include "widgets/actions/action.h"

Action *inertAction(Action *&cached, QObject *owner)
{
    if (!cached) {
        cached = new Action(QString(), QString(), owner);
        cached->setEnabled(false);
        cached->setVisible(false);
    }
    return cached;
}
