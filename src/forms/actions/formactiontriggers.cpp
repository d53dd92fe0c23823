/*
 * Decides, for each triggered command of a form, whether the client runs it or the program gets it
 * as an event. A command goes through handleGuiAction, which asks guiActionEffect for the effect
 * of its name in the current events; only when that returns false does actionTriggered build an
 * event and hand it to fieldEvent. Tool-bar items take their own path: with an enabled ring menu
 * they queue option events, otherwise accept and cancel act on the form directly. All state lives
 * in the form, held by reference, so the form must outlive this object.
 */
#include "forms/actions/formactiontriggers.h"

#include "core/log/functiontrace.h"
#include "core/startup/fatalerror.h"
#include "forms/actions/guiactions.h"
#include "forms/actions/toolbartrigger.h"
#include "forms/fglform.h"
#include "forms/formapplication.h"
#include "forms/formcontroller.h"
#include "forms/formlifecycle.h"
#include "widgets/actions/action.h"
#include "widgets/actions/buttonofaction.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/menu/ringmenu.h"

#include <cstdio>

namespace {

// The form's traces name the form: these are its action slots.
constexpr const char *traceClass = "FglForm";
constexpr int warningToastType = 2;

} // namespace

FormActionTriggers::FormActionTriggers(FglForm &form)
    : m_form(form)
{
}

void FormActionTriggers::actionTriggered(QObject *sender)
{
    NYX::traceFunction(traceClass, "actionTriggered", "");
    // A null sender also ends up as a null action here, and the error text copes with it.
    auto *action = qobject_cast<Action *>(sender);
    if (!action)
        NYX::fatalError(QString::fromLatin1(actionSenderErrorTitle),
                        actionSenderErrorText(m_form.formName(), sender));
    if (handleGuiAction(action))
        return;

    // Set only for a command the program is to receive; one that handleGuiAction took has already
    // returned.
    m_form.menuCommandSent = true;
    // The anchor is in place before the event goes out; the controller may be absent.
    if (FormController *handler = m_form.screenHandler())
        handler->setPulldownAnchor(buttonOfAction(action));
    m_form.fieldEvent(triggeredActionEvent(action->name(), m_form.currentEvents(), m_form.currentMode(),
                                           getWidgetColName(m_form.currentFocus())));
}

bool FormActionTriggers::handleGuiAction(Action *fAction)
{
    const QString name = fAction->name();
    const QList<Fgl::Event> *events = m_form.currentEvents();
    // The master menu of a company may not be left while module forms of that company are open.
    const bool closeRefused = isCloseActionName(name) && FormLifecycle::keepsOpen(&m_form);
    const GuiActionEffect effect = guiActionEffect(name, events, closeRefused);
    // With these two effects excluded, a close name can only have RequestClose, so the trace
    // records a close that the program has no handler for.
    if (isCloseActionName(name) && effect != GuiActionEffect::CloseRefused &&
        effect != GuiActionEffect::ProgramHandles) {
        std::fputs(noHandlerTraceLine(QString::fromLatin1(NYX::traceTimestamp()), name, m_form.windowName,
                                      static_cast<int>(m_form.contextEvents().size()), events, m_form.currentMode())
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    }
    switch (effect) {
    case GuiActionEffect::NotGuiAction:
    case GuiActionEffect::ProgramHandles:
        return false;
    case GuiActionEffect::CloseRefused:
        // Returning true keeps the refused close from reaching the program as well.
        NYX::FormApplication::setToastAnchor(&m_form);
        NYX::FormApplication::postToast(QString::fromUtf8(closeRefusedText), warningToastType,
                                        closeRefusedToastMs);
        return true;
    case GuiActionEffect::Accept:
        m_form.accept();
        return true;
    case GuiActionEffect::RequestClose:
        FormLifecycle::requestClose(
            &m_form, FormLifecycle::CancelActionRequest,
            QStringLiteral("FglForm::handleGuiAction/%1").arg(name).toUtf8().constData());
        return true;
    case GuiActionEffect::CopySelection:
        m_form.editcopy();
        return true;
    case GuiActionEffect::Ignored:
        return true;
    default:
        // The result is ignored: a row, field or page command counts as handled even when the form
        // does not offer the slot.
        runFormCommand(&m_form, effect);
        return true;
    }
}

void FormActionTriggers::toolBarItemTriggered(QObject *sender)
{
    NYX::traceFunction(traceClass, "toolBarActionTriggered", "");
    auto *item = qobject_cast<QAction *>(sender);
    RingMenu *menu = m_form.currentRingMenu();
    if (menu && menu->isEnabled() && item) {
        for (const QString &id : ringMenuOptionIdsForToolBarItem(menu->buttons(), item)) {
            Fgl::Event event;
            event.type = Fgl::BeforeField;
            event.id = id;
            m_form.addToQueue(event);
        }
        // An enabled menu ends the matter even when no option matched, so "accept" does not fall
        // back to the form's accept below.
        return;
    }
    if (!item)
        return;
    if (item->objectName() == QLatin1String("accept"))
        m_form.accept();
    else if (item->objectName() == QLatin1String("cancel"))
        FormLifecycle::requestClose(&m_form, FormLifecycle::CancelActionRequest,
                                    "FglForm::toolBarActionTriggered");
}
