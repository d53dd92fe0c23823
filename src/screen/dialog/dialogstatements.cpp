/*
 * Carries out the program's dialog statements on the screen handler's current form, from their
 * start through the events registered for them to their end or FREE. setStatement() attaches the
 * dialog context to the form and then runs start() or end(). The statement names are mapped to a
 * StatementKind: a name without a kind starts nothing, but ending or freeing it still clears the
 * form's queue and events. A start pushes an interaction state, which the matching end or FREE has
 * to retire. The reply wait loop is told to drop its dialog state whenever a statement changes on
 * the form.
 */
#include "screen/dialog/dialogstatements.h"

#include "core/values/keycodes.h"
#include "forms/fglform.h"
#include "screen/dialog/freedfields.h"
#include "screen/dialog/inputarrayend.h"
#include "screen/dialog/replywaitloop.h"
#include "screen/dialog/statementkind.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/ringmenupulldown.h"

#include <optional>

DialogStatements::DialogStatements(ScreenHandler &handler)
    : m_handler(handler)
{
}

void DialogStatements::registerEvent(const QString &event, const QString &attribute, const QString &id)
{
    FglForm *form = m_handler.currentForm();
    if (!form)
        return;
    const std::optional<Fgl::Event> registered = m_eventRegistrar.eventFor(event, attribute, id, form->formName());
    // Menu actions are known to the ring menu itself; the form does not keep them.
    if (!registered || registered->type == Fgl::MenuAction)
        return;
    form->addFormEvent(*registered);
    if (registered->type != Fgl::OnKey && registered->type != Fgl::OnAction)
        return;
    // A key or action event also gives the form a command the user can trigger.
    auto *action = new Action(attribute, QString(), form);
    const QString keyName = NYX::keyCodeToName(attribute);
    if (registered->type == Fgl::OnKey) {
        action->setAcceleratorName(keyName);
        action->setDefaultView(QStringLiteral("no"));
    } else {
        action->setDefaultView(QStringLiteral("yes"));
        // An action whose name maps to the return key gets "Enter" as a second accelerator name,
        // so that both keys are covered.
        if (keyName == QLatin1String("return"))
            action->setAcceleratorName2(QStringLiteral("Enter"));
    }
    // The result is the action the form goes on with. If that is not the new one, the new one is
    // surplus and deleted here, and the enabling below goes to the action that stayed.
    Action *onForm = form->formActions().addFormAction(action);
    if (onForm != action)
        delete action;
    if (onForm)
        onForm->setEnabled(true);
}

void DialogStatements::setStatement(const QString &type, bool value, int context)
{
    // Done before the form is checked, because the prompt belongs to the handler and must go even
    // when there is no form to work on.
    if (!value && type == QLatin1String("PROMPT"))
        closePrompt();
    FglForm *form = m_handler.currentForm();
    // Without any window, the form still counts when it holds a menu dialog or pulldown, so that a
    // menu shown on its own can be ended.
    if (!form || (m_handler.windowCount() == 0 && !form->dialog() && !form->pulldown()))
        return;
    // Has to come before start(), which writes the statement's type into the form's context and
    // clears the touched fields there.
    form->setContext(m_handler.getContext(context));
    m_handler.replyWaitLoop().invalidateDialogState();
    if (value)
        start(form, type);
    else
        end(form, type, context);
}

void DialogStatements::setContextOption(const QString &attribute, int value)
{
    if (value < 0)
        return;
    if (Context *context = m_handler.getCurrentContext())
        context->setOption(attribute, value);
}

void DialogStatements::closePrompt()
{
    QWidget *prompt = m_handler.prompt();
    if (!prompt)
        return;
    prompt->hide();
    prompt->close();
    // The deletion waits for the event loop, so the handler's pointer is cleared at once; a second
    // call then finds no prompt.
    prompt->deleteLater();
    m_handler.setPrompt(nullptr);
}

void DialogStatements::free(const QString &type)
{
    if (type == QLatin1String("PROMPT"))
        closePrompt();
    FglForm *form = m_handler.currentForm();
    if (!form)
        return;
    m_handler.replyWaitLoop().invalidateDialogState();
    // A name without a kind gives an empty optional. It equals none of the kinds, passes all the
    // branches and reaches the clean-up at the end.
    const std::optional<StatementKind> kind = statementKindFromFree(type);
    if (kind == StatementKind::Menu) {
        // A MENU is shown as a dialog, a pulldown or a ring menu. They are tried in this order,
        // and the ring menu is what remains when the form has neither of the others.
        if (Dialog *dialog = form->dialog()) {
            // Must be set before close(), so that the dialog can tell this from the user closing
            // it.
            dialog->closedByServer = true;
            dialog->close();
            form->setDialog(nullptr);
            form->retireState(FglForm::MenuState);
            return;
        }
        if (form->pulldown()) {
            form->setPulldown(nullptr);
            form->retireState(FglForm::MenuState);
            return;
        }
        form->removeMenu();
        form->retireState(FglForm::MenuState);
    } else if (kind == StatementKind::Input) {
        // The same FREE serves a plain INPUT and an INPUT ARRAY, so both states are checked and
        // each is retired only if the form is in it.
        if (form->isInInput())
            form->retireState(FglForm::InputState);
        if (form->isInInputArray()) {
            // Must run before the state is retired: for this kind disableFreedFields() acts only
            // while the form is still in INPUT ARRAY.
            disableFreedFields(form, *kind);
            form->retireState(FglForm::InputArrayState);
        }
    } else if (kind) {
        disableFreedFields(form, *kind);
        form->retireState(interactionStateOf(*kind));
    }
    // Whatever was freed (a name outside the table too), what the form queued and registered goes, and
    // the next statement starts from fields nobody changed.
    form->clearQueueAndEvents();
    if (Context *context = form->context())
        context->clearTouchedFields();
}

void DialogStatements::start(FglForm *form, const QString &type)
{
    const std::optional<StatementKind> kind = statementKindFromStart(type);
    if (!kind)
        return;
    const int state = interactionStateOf(*kind);
    form->pushInteractionState(state);
    if (Context *context = form->context()) {
        context->setType(state);
        context->clearTouchedFields();
    }
    // A MENU stops here, with its state pushed but without the default events, which belong to the
    // statements that work on fields.
    if (*kind == StatementKind::Menu)
        return;
    // An INPUT ARRAY gets four defaults: accept, cancel, insert and delete. The other field
    // statements get the first two. All of them share the id "-1".
    const auto registerDefault = [form](Fgl::EventType eventType, const char *attribute) {
        Fgl::Event event;
        event.type = eventType;
        event.id = QStringLiteral("-1");
        event.attribute = QLatin1String(attribute);
        form->addFormEvent(event);
    };
    registerDefault(Fgl::OnAction, "accept");
    registerDefault(Fgl::OnAction, "cancel");
    if (*kind == StatementKind::InputArray) {
        registerDefault(Fgl::InputArrayRowAction, "insert");
        registerDefault(Fgl::InputArrayRowAction, "delete");
    }
    form->formActions().initActions(*form);
}

void DialogStatements::end(FglForm *form, const QString &type, int context)
{
    const std::optional<StatementKind> kind = statementKindFromEnd(type);
    if (kind == StatementKind::Menu) {
        if (form->dialog()) {
            // The program ends the MENU: the dialog goes without asking the user.
            form->dialog()->closedByServer = true;
            form->dialog()->close();
            form->setDialog(nullptr);
            // The form takes input again once its dialog or pulldown is gone; the ring menu branch
            // leaves the enabled state as it is.
            form->setEnabled(true);
        } else if (form->pulldown()) {
            form->pulldown()->close();
            form->setPulldown(nullptr);
            form->setEnabled(true);
        } else {
            form->removeMenu();
        }
        form->retireState(FglForm::MenuState);
        // The menu's events are kept in three lists of their own, one for each way of showing it,
        // and all three are emptied whichever was used.
        form->menuEvents.clear();
        form->dialogEvents.clear();
        form->pulldownEvents.clear();
    } else if (kind == StatementKind::Input) {
        // A statement already left (FREE) still frees its context below.
        if (form->isInInput())
            form->retireState(FglForm::InputState);
    } else if (kind == StatementKind::InputArray) {
        endInputArray(form);
    } else if (kind) {
        form->retireState(interactionStateOf(*kind));
    }
    // Each end frees its context once; the queue and registrations of the statement go with it.
    m_handler.replyWaitLoop().invalidateDialogState();
    form->clearQueueAndEvents();
    // The index is the one with which setStatement() fetched the context for the form, so it is
    // freed only after the form's last clean-up.
    m_handler.freeContext(context);
}
