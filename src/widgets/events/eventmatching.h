#pragma once

#include "widgets/events/fglevent.h"

#include <optional>

class QObject;

namespace Fgl {

// Resolves a raised event against the events registered for the current dialog context:
// - BEFORE FIELD and AFTER FIELD: a registered event of the same kind whose attribute equals the
//   sending widget's object name or accessible name (without a widget: the raised attribute);
// - MENU ACTION, ON ACTION, ON KEY and INPUT ARRAY row actions: a registered event with a server id
//   (not empty, not "-1") whose attribute, or the key code of its attribute, equals the raised
//   attribute ignoring case; the default actions with id "-1" never match;
// - every other kind: the first registered event of the same kind.
// The match comes back with its field replaced by the raised field when that is not empty; nothing when
// no registered event matches.
std::optional<Event> findRegisteredEvent(const QList<Event> &registered, const Event &raised,
                                         const QObject *widget = nullptr);

} // namespace Fgl
