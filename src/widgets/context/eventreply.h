#pragma once

#include "widgets/context/replyelement.h"
#include "widgets/events/fglevent.h"

#include <QList>
#include <QString>

class DialogForm;

// The whole reply to one event taken from a form's queue: one TRIGGERED element carrying the program's
// id as ENVELOPEID, or, for an id listing several ids joined by ",", one element per id, numbered with
// CNT and MAXCNT and sent together, one per line. Empty parts of such a list are dropped; an id that
// names no registered event is not sent, and CNT and MAXCNT count the elements that are. Only the first
// element sent carries the field values. GUI thread only.
class EventReply
{
public:
    EventReply(const Fgl::Event &event, DialogForm *form, int envelopeId);

    // Nothing to send.
    bool isEmpty() const { return m_elements.isEmpty(); }
    int elementCount() const { return static_cast<int>(m_elements.size()); }
    const QList<ReplyElement> &elements() const { return m_elements; }

    // The text for the program: each element on one line, the lines joined by a line feed.
    QString text() const;

private:
    QList<ReplyElement> m_elements;
};
