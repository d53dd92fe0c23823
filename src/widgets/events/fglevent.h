#pragma once

#include <QList>
#include <QMetaType>
#include <QPersistentModelIndex>
#include <QString>

namespace Fgl {

// The kinds of 4GL dialog events. Codes 13 and 14 are not used.
enum EventType : qint32 {
    BeforeField = 0,
    AfterField = 1,
    BeforeRow = 2,
    AfterRow = 3,
    MenuAction = 4,
    OnAction = 5,
    OnKey = 6,
    BeforeInput = 7,
    AfterInput = 8,
    BeforeConstruct = 9,
    AfterConstruct = 10,
    BeforeDisplay = 11,
    AfterDisplay = 12,
    BeforeInsertDelete = 15,
    AfterInsertDelete = 16,
    BeforeInsert = 17,
    AfterInsert = 18,
    BeforeDelete = 19,
    AfterDelete = 20,
    InputArrayRowAction = 21,
};

// One 4GL dialog event, copied by value everywhere. As a registered event it is what the program
// declared for the running dialog (with the id the server chose); as a raised event it is what happened
// on the screen. The form resolves a raised event against the registered ones and queues the match; the
// reply names its id.
struct Event
{
    EventType type = BeforeField;
    // The server's id of the event, sent back as the TRIGGERED ID; "-1" for the default actions the
    // screen controller registers itself; several ids joined by "," for a table cursor move.
    QString id;
    // Field name (BEFORE/AFTER FIELD), key name or key code text (ON KEY), action name (ON ACTION),
    // "insert" or "delete" (INPUT ARRAY row actions).
    QString attribute;
    // The field the event concerns; reported as INFIELD when not empty.
    QString field;
    // In a comma-joined id: how many of the leading ids belong to the cell being left.
    qint32 count = 0;
    // The table cell the event refers to (for a cursor move the cell being left) and the cell entered.
    QPersistentModelIndex previousCell;
    QPersistentModelIndex currentCell;
    // Both cells were recorded.
    bool hasCells = false;
};

// The kind a screen controller's event command names ("BEFORE_FIELD_EVENT", "ONKEY_EVENT", ...).
// Returns false for an unknown name and leaves type alone.
bool eventTypeFromCommand(const QString &command, EventType *type);

// Registers Fgl::Event and QList<Fgl::Event> for queued connections and slot calls by name. Called once
// at start; repeated calls do no harm.
void registerEventMetaTypes();

} // namespace Fgl

Q_DECLARE_METATYPE(Fgl::Event)
Q_DECLARE_METATYPE(QList<Fgl::Event>)
