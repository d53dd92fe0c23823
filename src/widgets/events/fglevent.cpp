/*
 * Maps the event commands of the server to event kinds and makes the event types known to Qt's
 * meta-type system. The lookup is a single hash search, and the registration is a separate step
 * that the lookup does not depend on.
 */
#include "widgets/events/fglevent.h"

#include <QHash>

namespace Fgl {

// The command must match exactly, including case. For an unknown command the result is false and
// *type keeps its old value; on success type is written through, so it must not be null.
bool eventTypeFromCommand(const QString &command, EventType *type)
{
    // Built once, on the first call. BEFORE_MENU_EVENT and BEFORE_INPUT_EVENT both give
    // BeforeInput, so the kind alone does not tell a menu from an input.
    static const QHash<QString, EventType> kinds{
        {QStringLiteral("BEFORE_FIELD_EVENT"), BeforeField},
        {QStringLiteral("AFTER_FIELD_EVENT"), AfterField},
        {QStringLiteral("BEFORE_ROW_EVENT"), BeforeRow},
        {QStringLiteral("AFTER_ROW_EVENT"), AfterRow},
        {QStringLiteral("MENUACTION_EVENT"), MenuAction},
        {QStringLiteral("ON_ACTION_EVENT"), OnAction},
        {QStringLiteral("ONKEY_EVENT"), OnKey},
        {QStringLiteral("BEFORE_INPUT_EVENT"), BeforeInput},
        {QStringLiteral("BEFORE_MENU_EVENT"), BeforeInput},
        {QStringLiteral("AFTER_INPUT_EVENT"), AfterInput},
        {QStringLiteral("BEFORE_CONSTRUCT_EVENT"), BeforeConstruct},
        {QStringLiteral("AFTER_CONSTRUCT_EVENT"), AfterConstruct},
        {QStringLiteral("BEFORE_DISPLAY_EVENT"), BeforeDisplay},
        {QStringLiteral("AFTER_DISPLAY_EVENT"), AfterDisplay},
        {QStringLiteral("BEFORE_INSERT_DELETE_EVENT"), BeforeInsertDelete},
        {QStringLiteral("AFTER_INSERT_DELETE_EVENT"), AfterInsertDelete},
        {QStringLiteral("BEFORE_INSERT_EVENT"), BeforeInsert},
        {QStringLiteral("AFTER_INSERT_EVENT"), AfterInsert},
        {QStringLiteral("BEFORE_DELETE_EVENT"), BeforeDelete},
        {QStringLiteral("AFTER_DELETE_EVENT"), AfterDelete},
    };
    const auto it = kinds.constFind(command);
    if (it == kinds.constEnd())
        return false;
    *type = it.value();
    return true;
}

void registerEventMetaTypes()
{
    // The names let Qt find the types by text, as string-based queued connections need in order to
    // copy their arguments.
    qRegisterMetaType<Fgl::Event>("Fgl::Event");
    qRegisterMetaType<QList<Fgl::Event>>("QList<Fgl::Event>");
}

} // namespace Fgl
