/*
 * Walks the registered events in list order and returns a copy of the first one that fits. The
 * kind must agree first; then field events are compared by widget and named events by action or
 * key, while for other kinds the kind is enough. With several fitting entries, the order of
 * registration therefore decides.
 */
#include "widgets/events/eventmatching.h"

#include "core/values/keycodes.h"

#include <QWidget>

namespace Fgl {

namespace {

const QLatin1String kDefaultActionId("-1");

bool isNamedKind(EventType type)
{
    return type == MenuAction || type == OnAction || type == OnKey || type == InputArrayRowAction;
}

// With a widget given, the raised attribute is not looked at; only the widget's own names count.
bool matchesField(const Event &candidate, const Event &raised, const QObject *widget)
{
    if (!widget)
        return candidate.attribute == raised.attribute;
    if (candidate.attribute == widget->objectName())
        return true;
    const auto *asWidget = qobject_cast<const QWidget *>(widget);
    return asWidget && candidate.attribute == asWidget->accessibleName();
}

bool matchesName(const Event &candidate, const Event &raised)
{
    if (candidate.id.isEmpty() || candidate.id == kDefaultActionId)
        return false;
    // The second comparison lets an event registered under a key name match a raised event that
    // carries the key code.
    return candidate.attribute.compare(raised.attribute, Qt::CaseInsensitive) == 0 ||
           NYX::keyNameToCode(candidate.attribute).compare(raised.attribute, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Event> findRegisteredEvent(const QList<Event> &registered, const Event &raised,
                                         const QObject *widget)
{
    for (const Event &candidate : registered) {
        if (candidate.type != raised.type)
            continue;
        bool match = false;
        if (raised.type == BeforeField || raised.type == AfterField)
            match = matchesField(candidate, raised, widget);
        else if (isNamedKind(raised.type))
            match = matchesName(candidate, raised);
        else
            match = true;
        if (!match)
            continue;
        // Works on a copy, so the registered event keeps its own field and the id comes from the
        // registration.
        Event result = candidate;
        if (!raised.field.isEmpty())
            result.field = raised.field;
        return result;
    }
    return std::nullopt;
}

} // namespace Fgl
