/*
 * Works out what a command name means to the client and builds the event for commands that go to
 * the program. guiActionEffect makes the decision, and runFormCommand turns the row, field and
 * page effects into a call of a form slot by name. The current events and dialog state come in as
 * parameters, so the only thing kept between calls is a constant name table.
 */
#include "forms/actions/guiactions.h"

#include "core/values/keycodes.h"
#include "forms/actions/formactions.h"

#include <QHash>
#include <QObject>

namespace {

// Built on the first call and shared afterwards. Lookups are exact, so "Accept" is not found. An
// Ignored entry differs from a missing one: the client swallows "editcut", while an unknown name
// goes to the program.
const QHash<QString, GuiActionEffect> &effectsByName()
{
    static const QHash<QString, GuiActionEffect> effects = {
        {QStringLiteral("accept"), GuiActionEffect::Accept},
        {QStringLiteral("cancel"), GuiActionEffect::RequestClose},
        {QStringLiteral("ende"), GuiActionEffect::RequestClose},
        {QStringLiteral("abbruch"), GuiActionEffect::RequestClose},
        {QStringLiteral("insert"), GuiActionEffect::InsertRow},
        {QStringLiteral("append"), GuiActionEffect::InsertRow},
        {QStringLiteral("remove"), GuiActionEffect::DeleteRow},
        {QStringLiteral("delete"), GuiActionEffect::DeleteRow},
        {QStringLiteral("editcopy"), GuiActionEffect::CopySelection},
        {QStringLiteral("editcut"), GuiActionEffect::Ignored},
        {QStringLiteral("editpaste"), GuiActionEffect::Ignored},
        {QStringLiteral("nextfield"), GuiActionEffect::NextField},
        {QStringLiteral("prevfield"), GuiActionEffect::PrevField},
        {QStringLiteral("nextrow"), GuiActionEffect::NextRow},
        {QStringLiteral("prevrow"), GuiActionEffect::PrevRow},
        {QStringLiteral("firstrow"), GuiActionEffect::FirstRow},
        {QStringLiteral("lastrow"), GuiActionEffect::LastRow},
        {QStringLiteral("nexttab"), GuiActionEffect::NextTab},
        {QStringLiteral("prevtab"), GuiActionEffect::PrevTab},
        {QStringLiteral("nextpage"), GuiActionEffect::Ignored},
        {QStringLiteral("prevpage"), GuiActionEffect::Ignored},
    };
    return effects;
}

} // namespace

bool isCloseActionName(const QString &name)
{
    return name == QLatin1String("cancel") || name == QLatin1String("ende") ||
           name == QLatin1String("abbruch");
}

bool programHandlesAction(const QList<Fgl::Event> *events, const QString &name)
{
    // No event list means no handler, so the client's own action of that name applies.
    if (!events)
        return false;
    for (const Fgl::Event &event : *events) {
        // Other event types do not count, even when their attribute equals the name.
        const bool commandKind =
            event.type == Fgl::MenuAction || event.type == Fgl::OnAction || event.type == Fgl::OnKey;
        if (commandKind && event.attribute == name)
            return true;
    }
    return false;
}

GuiActionEffect guiActionEffect(const QString &name, const QList<Fgl::Event> *events, bool closeRefused)
{
    // Has to come before the handler check, otherwise a program with its own "cancel" handler
    // could close the form despite the refusal.
    if (isCloseActionName(name) && closeRefused)
        return GuiActionEffect::CloseRefused;
    // The program wins over the table: with ON ACTION "accept" registered, "accept" gives
    // ProgramHandles and not Accept.
    if (programHandlesAction(events, name))
        return GuiActionEffect::ProgramHandles;
    return effectsByName().value(name, GuiActionEffect::NotGuiAction);
}

// The names are looked up at run time by runFormCommand, so renaming a slot of the form needs the
// same change here; the compiler does not notice a mismatch.
FormCommandCall formCommandForEffect(GuiActionEffect effect)
{
    switch (effect) {
    case GuiActionEffect::InsertRow:
        return {"insertRowAction", false};
    case GuiActionEffect::DeleteRow:
        return {"deleteRowAction", false};
    case GuiActionEffect::NextField:
        return {"nextfield", true};
    case GuiActionEffect::PrevField:
        return {"prevfield", true};
    case GuiActionEffect::NextRow:
        return {"nextrow", true};
    case GuiActionEffect::PrevRow:
        return {"prevrow", true};
    case GuiActionEffect::FirstRow:
        return {"firstrow", false};
    case GuiActionEffect::LastRow:
        return {"lastrow", false};
    case GuiActionEffect::NextTab:
        return {"nexttab", false};
    case GuiActionEffect::PrevTab:
        return {"prevtab", false};
    default:
        // A null method tells runFormCommand that there is nothing to run.
        return {};
    }
}

bool runFormCommand(QObject *form, GuiActionEffect effect)
{
    const FormCommandCall call = formCommandForEffect(effect);
    if (!form || !call.method)
        return false;
    // The lookup matches name and argument types, so withSendEvent must fit the slot's signature.
    // The direct connection runs the slot before this returns.
    const bool ran = call.withSendEvent ? QMetaObject::invokeMethod(form, call.method, Qt::DirectConnection,
                                                                    Q_ARG(bool, true))
                                        : QMetaObject::invokeMethod(form, call.method, Qt::DirectConnection);
    if (!ran)
        qWarning("Form command '%s' is not offered by %s", call.method, form->metaObject()->className());
    return ran;
}

QString noHandlerTraceLine(const QString &timestamp, const QString &actionName, const QString &windowName,
                           int contextDepth, const QList<Fgl::Event> *events, int state)
{
    // -1 sets a missing list apart from an empty one, which gives 0.
    const int handlers = events ? static_cast<int>(events->size()) : -1;
    return QStringLiteral("%1 FglForm::handleGuiAction no 4GL handler for '%2' on %3 contextDepth=%4 "
                          "handlersInContext=%5 state=%6\n")
        .arg(timestamp, actionName, windowName)
        .arg(contextDepth)
        .arg(handlers)
        .arg(state);
}

Fgl::Event triggeredActionEvent(const QString &actionName, const QList<Fgl::Event> *events, int state,
                                const QString &focusedColumnName)
{
    Fgl::Event event;
    event.type = Fgl::OnAction;
    // Without a list, or without a matching ON KEY, the type stays ON ACTION.
    if (events) {
        for (const Fgl::Event &registered : *events) {
            if (registered.type != Fgl::OnKey)
                continue;
            // Ignores case, unlike programHandlesAction. With ON KEY "F5" registered, a command
            // "f5" is not ProgramHandles; having no table entry either, it is NotGuiAction,
            // reaches this point and becomes ON KEY.
            if (registered.attribute.compare(actionName, Qt::CaseInsensitive) == 0 ||
                NYX::keyCodeToName(registered.attribute).compare(actionName, Qt::CaseInsensitive) == 0) {
                event.type = Fgl::OnKey;
                break;
            }
        }
    }
    // The command's own spelling is sent, not the registered one: "f5" stays "f5" in the example
    // above.
    event.attribute = actionName;
    // In the other states, such as Menu or DisplayArray, the focused column is ignored and the
    // field keeps its default.
    const bool fieldState =
        state == FormState::Input || state == FormState::Construct || state == FormState::InputArray;
    if (fieldState)
        event.field = focusedColumnName;
    return event;
}

QString actionSenderErrorText(const QString &formName, const QObject *sender)
{
    const QString senderClass =
        sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("(null)");
    // A null sender is reported as "(null)" with the object name "(unnamed)".
    QString senderName = sender ? sender->objectName() : QString();
    if (senderName.isEmpty())
        senderName = QStringLiteral("(unnamed)");
    // One call fills all three markers in a single pass, so a "%2" inside a form name is left as
    // it is.
    return QStringLiteral("Form:           %1\nSender class:   %2\nSender object:  %3\n\n"
                          "FglForm::actionTriggered was invoked by a signal whose sender is not an Action. "
                          "Likely cause: a stale signal/slot connection from another widget type was wired "
                          "into this slot.")
        .arg(formName, senderClass, senderName);
}
