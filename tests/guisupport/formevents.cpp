/*
 * Copies the event ids from a form's queue, leaving it unchanged.
 */
#include "formevents.h"

#include "forms/fglform.h"

QStringList queuedEventIds(const FglForm &form)
{
    QStringList ids;
    for (const Fgl::Event &event : form.eventQueue)
        ids.append(event.id);
    return ids;
}
