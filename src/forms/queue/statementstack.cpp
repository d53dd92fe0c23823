/*
 * Holds the running statements as two lists of equal length, so that index i gives the state of a
 * statement in one and its registered events in the other. The constructor, push and retire change
 * both lists in step; a change to one alone would attach events to the wrong statement.
 * Registering, resolving and finding work on the last entry only, so the events of an outer
 * statement take no part until the inner ones are retired.
 */
#include "forms/queue/statementstack.h"

#include "core/values/keycodes.h"

#include <QWidget>

namespace {

const QLatin1String defaultActionId("-1");

bool isKeyOrActionKind(int kind)
{
    return kind == Fgl::MenuAction || kind == Fgl::OnAction || kind == Fgl::OnKey ||
           kind == Fgl::InputArrayRowAction;
}

} // namespace

StatementStack::StatementStack()
    : m_states{0}
    , m_events{QList<Fgl::Event>()}
{
}

void StatementStack::push(int state)
{
    m_states.append(state);
    m_events.append(QList<Fgl::Event>());
}

bool StatementStack::retire(int state)
{
    // The bottom entry belongs to the form itself and stays.
    for (qsizetype i = m_states.size() - 1; i > 0; --i) {
        // The search runs from the top, so with states 0, 5, 7, 5 retiring 5 removes index 3. The
        // match may also lie below the top; the innermost statement then stays current.
        if (m_states.at(i) == state) {
            m_states.removeAt(i);
            m_events.removeAt(i);
            return true;
        }
    }
    return false;
}

bool StatementStack::registerEvent(const Fgl::Event &event)
{
    QList<Fgl::Event> &events = m_events.last();
    for (Fgl::Event &registered : events) {
        // Overwriting in place keeps the entry's position, which counts because resolve returns
        // the first match.
        if (registered.type == event.type && registered.attribute == event.attribute) {
            registered = event;
            return false;
        }
    }
    events.append(event);
    return true;
}

Fgl::Event StatementStack::resolve(const Fgl::Event &event, const QWidget *widget) const
{
    // The match is taken by value, so setting the field changes the returned copy and not the
    // registration.
    const auto withField = [&event](Fgl::Event match) {
        if (!event.field.isEmpty())
            match.field = event.field;
        return match;
    };
    const QList<Fgl::Event> &events = m_events.last();
    const int kind = event.type;
    if (kind == Fgl::BeforeField || kind == Fgl::AfterField) {
        for (const Fgl::Event &registered : events) {
            if (registered.type != kind)
                continue;
            // With a widget, the attribute of the raised event is ignored.
            const bool matches = widget ? (registered.attribute == widget->objectName() ||
                                           registered.attribute == widget->accessibleName())
                                        : registered.attribute == event.attribute;
            if (matches)
                return withField(registered);
        }
        return event;
    }
    if (isKeyOrActionKind(kind)) {
        for (const Fgl::Event &registered : events) {
            // An entry without a usable id is passed over, so a later one for the same key can
            // still match.
            if (registered.id.isEmpty() || registered.id == defaultActionId)
                continue;
            if (registered.attribute.compare(event.attribute, Qt::CaseInsensitive) == 0 ||
                NYX::keyCodeToName(registered.attribute).compare(event.attribute, Qt::CaseInsensitive) == 0)
                return withField(registered);
        }
        return event;
    }
    // These kinds match by kind alone, whatever the attribute.
    if (kind > Fgl::BeforeField && kind < Fgl::InputArrayRowAction) {
        for (const Fgl::Event &registered : events) {
            if (registered.type == kind)
                return withField(registered);
        }
    }
    return event;
}

QList<Fgl::Event> StatementStack::find(int kind, const QString &attribute) const
{
    QList<Fgl::Event> found;
    for (const Fgl::Event &registered : m_events.last()) {
        if (registered.type == kind && registered.attribute == attribute)
            found.append(registered);
    }
    return found;
}
