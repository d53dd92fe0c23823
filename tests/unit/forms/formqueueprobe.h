#pragma once

// What the form fixtures share: building a registered event and reading the form's queue by ids.

#include "forms/fglform.h"
#include "widgets/events/fglevent.h"

#include <QStringList>

inline Fgl::Event formEvent(Fgl::EventType type, const QString &id, const QString &attribute = QString())
{
    Fgl::Event e;
    e.type = type;
    e.id = id;
    e.attribute = attribute;
    return e;
}

// The ids of the queued events, in order; the queue is emptied.
inline QStringList takeQueuedIds(FglForm &form)
{
    QStringList ids;
    for (const Fgl::Event &queued : form.takeQueuedEvents())
        ids.append(queued.id);
    return ids;
}
