#pragma once

#include "widgets/events/fglevent.h"

#include <QList>
#include <QString>

class QWidget;

// The dialog statements running on a form, innermost last, each with the events the program registered
// for it. The bottom entry (state 0, no statement) belongs to the form itself and stays. The states equal
// the dialog context type codes (FglForm::InteractionState). GUI thread; one per form.
class StatementStack
{
public:
    StatementStack();

    // A statement starts: a new innermost entry with no events.
    void push(int state);
    // Removes the innermost entry of that state together with its events; false when the stack holds no
    // such entry (the bottom entry is never removed).
    bool retire(int state);
    // The innermost state (never empty).
    int current() const { return m_states.last(); }
    const QList<int> &states() const { return m_states; }
    // The registered events of every entry, entry for entry; the last list is the innermost one.
    const QList<QList<Fgl::Event>> &events() const { return m_events; }
    QList<Fgl::Event> &currentEvents() { return m_events.last(); }
    const QList<Fgl::Event> &currentEvents() const { return m_events.last(); }

    // Registers an event with the innermost statement: one of the same kind and attribute is overwritten
    // (false), else the event is appended (true).
    bool registerEvent(const Fgl::Event &event);
    // The registered event of the innermost statement that a raised one stands for, else the raised one.
    // A field event matches by the widget's object or accessible name (by the event's attribute without a
    // widget), a key or action event by attribute or key name, ignoring case; the raised event's field
    // name is kept.
    Fgl::Event resolve(const Fgl::Event &event, const QWidget *widget) const;
    // The innermost statement's registered events of that kind and attribute, in order.
    QList<Fgl::Event> find(int kind, const QString &attribute) const;

private:
    QList<int> m_states;
    QList<QList<Fgl::Event>> m_events;
};
