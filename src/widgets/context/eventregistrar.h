#pragma once

#include "widgets/events/fglevent.h"

#include <QSet>
#include <QString>

#include <optional>

namespace Fgl {

// -1 when the id is usable as the TRIGGERED ID of a reply: not empty and made of letters and decimal
// digits only (Unicode letters and digits count). Otherwise the 0-based position of the first other
// character, 0 for an empty id.
qsizetype firstInvalidEventIdPosition(const QString &id);

} // namespace Fgl

// Turns the server's event commands into registered events for the current statement. The server's id
// is checked here, once, so that no reply has to refuse it later: a refused id leaves a log line and,
// the first time per program, an incident. One per screen controller; GUI thread.
class EventRegistrar
{
public:
    // The event an event command registers: the kind its name gives (names compared case-sensitively),
    // the server's id, and the attribute (field name, key code or action name) for BEFORE_FIELD_EVENT,
    // AFTER_FIELD_EVENT, ONKEY_EVENT and ON_ACTION_EVENT only. Nothing for an unknown name or a refused
    // id. formName names the form in the log line and the incident.
    std::optional<Fgl::Event> eventFor(const QString &eventName, const QString &attribute, const QString &id,
                                       const QString &formName);

private:
    void refuse(const QString &eventName, const QString &attribute, const QString &id,
                const QString &formName, qsizetype position);

    QSet<QString> m_reportedIds;
};
