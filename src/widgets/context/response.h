#pragma once

#include "widgets/context/replyelement.h"
#include "widgets/events/fglevent.h"

class Context;
class DialogForm;

// The reply to one event of a 4GL dialog: a TRIGGERED element naming the event by the id the server gave
// it, with the form's buffer-touched flag, last cursor key, the field the cursor is in, the array cursor
// and, when asked for, the field values. An id that names no event of the current context gives an empty
// reply, which is not sent. GUI thread only; built once and dropped.
class Response
{
public:
    enum class Values {
        Send, // the first reply of an event carries the field values
        Omit,
    };

    Response(const Fgl::Event &event, DialogForm *form, Values values = Values::Send);

    bool isEmpty() const { return m_empty; }
    // The TRIGGERED element; the screen controller adds the envelope attributes.
    ReplyElement &element() { return m_root; }
    const ReplyElement &element() const { return m_root; }

private:
    bool chooseReplyEvent(const Fgl::Event &event, Fgl::Event *reply);
    void addArrayCursor(const Fgl::Event &event);
    // SVS of INPUT and CONSTRUCT.
    void addSyncValues();
    // SYNCROWS of INPUT ARRAY.
    void addScreenRecSyncValues(const QString &id, int row);

    DialogForm *m_form = nullptr;
    Context *m_context = nullptr;
    ReplyElement m_root;
    bool m_empty = true;
};
