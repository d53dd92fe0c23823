/*
 * Keeps the commands of a form and decides which are enabled in its current interaction state.
 * Commands come from the default table or from XML and pass through addFormAction, which merges
 * those sharing a name. checkActions then recomputes every command's enabled state from the
 * FormActionHost: it disables all, applies the rules for the state, lets menu, dialog, pulldown
 * and registered events enable more, settles shared keys and finally updates the tool bar. Names,
 * compared exactly, link the form's commands to options, events and tool-bar items.
 */
#include "forms/actions/formactions.h"

#include "forms/actions/acceleratorarbitration.h"
#include "forms/actions/formactionhost.h"
#include "widgets/actions/action.h"
#include "widgets/actions/actions.h"
#include "widgets/actions/toolbar.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QIcon>
#include <QPushButton>

#include <initializer_list>
#include <optional>

namespace {

const QLatin1String defaultViewYes("yes");
const QLatin1String defaultViewAuto("auto");
const QLatin1String svgMarker("svg");
const QLatin1String svgButtonStyle("QPushButton { padding-left: 2px; }");

struct DefaultAction
{
    const char *name;
    const char *text;
    const char *secondAccelerator; // empty: none
    bool acceleratorBeforeAdding;  // accept and cancel get it before they are added, insert and delete after
    bool asksForIcon;
};

// The texts are only marked for translation here; initActions translates them when it creates the
// actions.
const DefaultAction defaultActions[] = {
    {"accept", QT_TRANSLATE_NOOP("FglForm", "Accept"), "F12", true, true},
    {"cancel", QT_TRANSLATE_NOOP("FglForm", "Cancel"), "Escape", true, true},
    {"nextrow", QT_TRANSLATE_NOOP("FglForm", "Next Row"), "", false, false},
    {"prevrow", QT_TRANSLATE_NOOP("FglForm", "Previous Row"), "", false, false},
    {"nextfield", QT_TRANSLATE_NOOP("FglForm", "Next Field"), "", false, false},
    {"prevfield", QT_TRANSLATE_NOOP("FglForm", "Previous Field"), "", false, false},
    {"insert", QT_TRANSLATE_NOOP("FglForm", "Insert"), "F3", false, true},
    {"delete", QT_TRANSLATE_NOOP("FglForm", "Delete"), "F4", false, true},
};

bool isArrayState(int state)
{
    return state == FormState::DisplayArray || state == FormState::InputArray;
}

// MENU is left out, so checkActions neither enables registered commands nor settles keys while a
// ring menu is on top.
bool isInputOrArrayState(int state)
{
    return state == FormState::Input || state == FormState::Construct || isArrayState(state);
}

bool nameIsOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Whether the GUI action of that name may run in the state (names compared exactly). Names that are no
// GUI action are left as they are.
std::optional<bool> guiActionEnabled(const QString &name, int state, bool hasDialog)
{
    if (nameIsOneOf(name, {"accept", "cancel"}))
        return isInputOrArrayState(state);
    if (nameIsOneOf(name, {"insert", "append", "delete"}))
        return state == FormState::InputArray;
    if (nameIsOneOf(name, {"editcopy", "editcut", "editpaste"}))
        return isInputOrArrayState(state) || hasDialog;
    // Unlike the row commands below, moving between fields isn't offered in DISPLAY ARRAY.
    if (nameIsOneOf(name, {"nextfield", "prevfield"}))
        return state == FormState::Input || state == FormState::Construct || state == FormState::InputArray;
    if (nameIsOneOf(name, {"nextrow", "prevrow", "firstrow", "lastrow", "nextpage", "prevpage"}))
        return isArrayState(state);
    if (nameIsOneOf(name, {"nexttab", "prevtab"}))
        return state != FormState::None;
    // No value differs from false: checkGuiActions then leaves the command's state alone.
    return std::nullopt;
}

// The first registered ON ACTION, ON KEY or row action whose attribute is the name (exact).
bool hasCommandEvent(const QList<Fgl::Event> *events, const QString &name)
{
    if (!events)
        return false;
    for (const Fgl::Event &event : *events) {
        const bool commandKind =
            event.type == Fgl::OnAction || event.type == Fgl::OnKey || event.type == Fgl::InputArrayRowAction;
        if (commandKind && event.attribute == name)
            return true;
    }
    return false;
}

// Whether the form shows a tool-bar item of that name. The tool bar counts as shown when it is shown
// within the form, also while the form itself is not on the screen yet: the first statement of a new
// window is armed before its window is shown.
bool toolBarShowsItem(const QWidget *form, ToolBar *toolBar, const QString &name)
{
    if (!toolBar || !form || !toolBar->isVisibleTo(form))
        return false;
    for (Action *item : toolBar->items()) {
        if (item->name() == name && item->isVisible())
            return true;
    }
    return false;
}

} // namespace

// The slot must be in the form the SLOT() macro gives, because addFormAction uses the string-based
// connect.
FormActions::FormActions(QWidget *form, QObject *receiver, const char *triggeredSlot)
    : m_form(form)
    , m_receiver(receiver)
    , m_triggeredSlot(triggeredSlot)
{
}

// Keeps the order in which the actions were added to the form, which settleAcceleratorConflicts
// relies on for precedence. Plain QActions are left out.
QList<Action *> FormActions::actions() const
{
    QList<Action *> result;
    if (!m_form)
        return result;
    const QList<QAction *> all = m_form->actions();
    for (QAction *action : all) {
        if (auto *formAction = qobject_cast<Action *>(action))
            result.append(formAction);
    }
    return result;
}

// Returns the first command of that name, or null when there is none or the form is gone.
Action *FormActions::findAction(const QString &name) const
{
    if (!m_form)
        return nullptr;
    const QList<QAction *> all = m_form->actions();
    for (QAction *action : all) {
        auto *formAction = qobject_cast<Action *>(action);
        if (formAction && formAction->name() == name)
            return formAction;
    }
    return nullptr;
}

// Creates the definitions on first use, unless setDefinitions has supplied some before.
Actions *FormActions::definitions()
{
    if (!m_definitions)
        m_definitions = new Actions(m_form, m_form);
    return m_definitions;
}

void FormActions::setDefinitions(Actions *definitions)
{
    m_definitions = definitions;
}

// Returns the command that is on the form afterwards: the given one when its name is new,
// otherwise the existing one, refreshed with the non-empty values of the given one. Callers
// compare the result with what they passed to learn which case applied. Null means nothing was
// added.
Action *FormActions::addFormAction(Action *action)
{
    if (!action || !m_form)
        return nullptr;
    Action *existing = findAction(action->name());
    if (!existing) {
        // A new command starts disabled and waits for checkActions to enable it.
        action->setEnabled(false);
        m_form->addAction(action);
        // Connected only when newly added, so a later merge doesn't make the slot run twice.
        if (m_receiver && m_triggeredSlot)
            QObject::connect(action, SIGNAL(triggered()), m_receiver, m_triggeredSlot);
        return action;
    }
    if (existing == action)
        return existing;
    if (!action->text().isEmpty())
        existing->setText(action->text());
    if (!action->toolTip().isEmpty())
        existing->setToolTip(action->toolTip());
    if (!action->image().isEmpty())
        existing->setImage(action->image());
    // Slots count from 1, and an empty one leaves the existing accelerator as it is.
    for (int slot = 1; slot <= Action::acceleratorSlots; ++slot) {
        if (!action->acceleratorText(slot).isEmpty())
            existing->setAccelerator(slot, action->acceleratorText(slot));
    }
    if (!action->defaultView().isEmpty())
        existing->setDefaultView(action->defaultView());
    return existing;
}

void FormActions::initActions(FormActionHost &host)
{
    for (const DefaultAction &entry : defaultActions) {
        const QString name = QLatin1String(entry.name);
        auto *action = new Action(name, QCoreApplication::translate("FglForm", entry.text), m_form);
        const QString accelerator = QLatin1String(entry.secondAccelerator);
        // Set before adding, the key takes part in the merge and reaches an existing command too.
        if (!accelerator.isEmpty() && entry.acceleratorBeforeAdding)
            action->setAcceleratorName2(accelerator);
        Action *onForm = addFormAction(action);
        // Set after adding, the key lands on the new object alone: an existing "insert" command
        // doesn't receive F3 from this table.
        if (!accelerator.isEmpty() && !entry.acceleratorBeforeAdding)
            action->setAcceleratorName2(accelerator);
        if (entry.asksForIcon)
            host.setIconForCommand(name);
        // A default that only refreshed an existing command has done its work.
        if (onForm != action)
            delete action;
    }
}

// Parsed commands go through the same merge, so a definition named "accept" refreshes an "accept"
// already on the form.
void FormActions::setActions(const QDomDocument &xmlFile)
{
    const QList<Action *> defined = definitions()->parseFile(xmlFile);
    for (Action *action : defined)
        addFormAction(action);
}

// The order of the steps is part of the result. checkGuiActions can also disable, so it runs
// before the checks that only enable: "accept" is off in MENU state until a ring menu option of
// that name turns it on. Keys are settled once the enabled states are known, because disabled
// commands take no part, and the tool bar comes last because it copies those states.
void FormActions::checkActions(FormActionHost &host)
{
    const QList<Action *> all = actions();
    for (Action *action : all)
        action->setEnabled(false);
    checkGuiActions(host.interactionState(), host.hasDialog());
    checkRingMenu(host);
    checkDialog(host);
    checkPulldown(host);
    if (isInputOrArrayState(host.interactionState())) {
        checkRegisteredCommands(host);
        checkShortcuts();
    }
    if (host.formToolBar())
        checkToolBar(host);
}

void FormActions::checkGuiActions(int state, bool hasDialog)
{
    const QList<Action *> all = actions();
    for (Action *action : all) {
        // The condition tests whether there is a value, not whether it is true, so a false result
        // still disables the command.
        if (const std::optional<bool> enabled = guiActionEnabled(action->name(), state, hasDialog))
            action->setEnabled(*enabled);
    }
}

void FormActions::checkShortcuts()
{
    settleAcceleratorConflicts(actions());
}

void FormActions::checkToolBar(FormActionHost &host)
{
    ToolBar *toolBar = host.formToolBar();
    if (!toolBar)
        return;
    // Items start disabled, so one without a matching option or form command stays that way.
    for (Action *item : toolBar->items())
        item->setEnabled(false);
    const int state = host.interactionState();
    if (state == FormState::None)
        return;
    // In a ring menu the items follow the menu's options directly, whether or not the form has a
    // command of that name.
    if (state == FormState::Menu) {
        const QList<QAction *> options = host.ringMenuOptions();
        for (Action *item : toolBar->items()) {
            for (QAction *option : options) {
                auto *optionAction = qobject_cast<Action *>(option);
                if (optionAction && optionAction->name() == item->name()) {
                    item->setEnabled(true);
                    break;
                }
            }
        }
        return;
    }
    // In the other states each item mirrors the form command of its name.
    for (Action *item : toolBar->items()) {
        if (Action *formAction = findAction(item->name()))
            item->setEnabled(formAction->isEnabled());
    }
}

void FormActions::checkRingMenu(FormActionHost &host)
{
    const QList<QAction *> options = host.ringMenuOptions();
    for (QAction *option : options)
        enableForOption(option, true, true);
}

void FormActions::checkDialog(FormActionHost &host)
{
    if (!host.hasDialog())
        return;
    // Dialog buttons take their icon from the picture resources even when the image name contains
    // "svg".
    const QList<QAction *> dialogActions = host.dialogActions();
    for (QAction *option : dialogActions)
        enableForOption(option, true, false);
}

void FormActions::checkPulldown(FormActionHost &host)
{
    const QList<QAction *> options = host.pulldownActions();
    bool iconsChanged = false;
    for (QAction *option : options) {
        auto *optionAction = qobject_cast<Action *>(option);
        if (!optionAction)
            continue;
        Action *formAction = findAction(optionAction->name());
        if (!formAction)
            continue;
        // Enabling doesn't depend on an image; that only decides whether the option gets an icon.
        formAction->setEnabled(true);
        if (!formAction->image().isEmpty()) {
            optionAction->setIcon(QIcon(QStringLiteral(":pics/%1").arg(formAction->image())));
            iconsChanged = true;
        }
    }
    // Repaints once after the loop, and only if an icon was set.
    if (iconsChanged)
        host.repaintPulldown();
}

// Enables the form command that shares the option's name and, if asked, passes its image on to the
// option and its button. An option that is no Action, or has no counterpart on the form, is
// ignored.
void FormActions::enableForOption(QAction *option, bool iconOnButton, bool svgAwareButton)
{
    auto *optionAction = qobject_cast<Action *>(option);
    if (!optionAction)
        return;
    Action *formAction = findAction(optionAction->name());
    if (!formAction)
        return;
    formAction->setEnabled(true);
    // The button is expected as the option's parent; with any other parent the command is enabled
    // but no icon is set.
    auto *button = qobject_cast<QPushButton *>(optionAction->parent());
    if (!iconOnButton || !button || formAction->image().isEmpty())
        return;
    optionAction->setImage(formAction->image());
    // The marker may stand anywhere in the image name. Such images use the command's own icon and
    // a small left padding instead of a picture resource.
    if (svgAwareButton && formAction->image().contains(svgMarker)) {
        button->setIcon(formAction->icon());
        button->setStyleSheet(svgButtonStyle);
    } else {
        button->setIcon(QIcon(QStringLiteral(":pics/%1").arg(formAction->image())));
    }
}

// Enables commands that have a matching registered event and leaves the others as earlier checks
// set them. It may also give an enabled command a button in the action panel.
void FormActions::checkRegisteredCommands(FormActionHost &host)
{
    const QList<Fgl::Event> *events = host.currentEvents();
    const QList<Action *> all = actions();
    for (Action *action : all) {
        if (!hasCommandEvent(events, action->name()))
            continue;
        action->setEnabled(true);
        bool wantsButton = false;
        // "yes" asks for a button regardless of the tool bar, "auto" only when the tool bar
        // doesn't show the command; other values ask for none.
        if (action->defaultView() == defaultViewYes)
            wantsButton = true;
        else if (action->defaultView() == defaultViewAuto)
            wantsButton = !toolBarShowsItem(m_form, host.formToolBar(), action->name());
        // Compares the action object itself, so repeated checks don't add a second button once the
        // panel carries this action, while a different action under the same name doesn't count.
        if (wantsButton && host.hasActionPanel() && host.actionPanelAction(action->name()) != action)
            host.addActionPanelButton(action);
    }
}
