/*
 * Turns a program's MENU into one of three widgets and sends its later options to the widget that
 * was made. The choice is taken once, in create, from the style and the state of the program's
 * windows. The option calls do not remember it: they look at what the current form carries, first
 * a dialog, then a pulldown, and otherwise try the ring menu. The state therefore lives on the
 * form, and an option goes to whichever form is current when it arrives.
 */
#include "screen/menus/menustatement.h"

#include "core/log/functiontrace.h"
#include "forms/fglform.h"
#include "screen/dialog/dialogstatements.h"
#include "screen/dialog/replywaitloop.h"
#include "screen/forms/programwindows.h"
#include "screen/menus/dialogmenu.h"
#include "screen/menus/pulldownmenu.h"
#include "screen/menus/ringmenucommands.h"
#include "screen/screenhandler.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/ringmenupulldown.h"

namespace {

// The controller's traces name the controller: these are its menu commands.
const char traceClass[] = "ScreenHandler";

} // namespace

MenuStatement::MenuStatement(ScreenHandler &handler)
    : m_handler(handler)
{
}

void MenuStatement::create(const QString &title, const QString &comment, const QString &style,
                           const QString &image)
{
    FglForm *form = m_handler.currentForm();
    if (!form)
        return;
    const ProgramWindows &windows = m_handler.programWindows();
    // A MENU before the program opened any window comes up as a dialog box.
    const QString menuStyle = (!windows.anyOpened() && style.isEmpty()) ? QStringLiteral("dialog") : style;
    if (menuStyle == QLatin1String("dialog")) {
        NYX::traceFunction(traceClass, "createDialog",
                           "QString title, QString comment, QString style, QString image");
        // Before the first window the start of the MENU (which arrives first) found no dialog and was
        // skipped: without its state a close of the dialog would not choose the menu's exit option.
        const bool statementSkipped = windows.count() == 0 && !form->dialog() && !form->pulldown();
        // Embedding needs all three: MDI mode, a real form and a form that already sits in a
        // container.
        const bool embedded = mdiModeEnabled() && !form->isPlaceholder && form->isInContainer();
        DialogMenu::create(form, title, comment, menuStyle, image, embedded, &m_handler);
        // Started only once the dialog exists, and not a second time when the form is already in
        // the menu state.
        if (statementSkipped && form->currentMode() != FglForm::MenuState)
            m_handler.dialogStatements().start(form, QStringLiteral("MENU"));
        m_handler.replyWaitLoop().invalidateDialogState();
        return;
    }
    if (menuStyle == QLatin1String("pulldown")) {
        NYX::traceFunction(traceClass, "createDialog",
                           "QString title, QString comment, QString style, QString image");
        // The anchor is taken after the popup is made, so a MENU of another style leaves it with
        // the controller.
        PulldownMenu::create(form, title, comment, menuStyle, image, &m_handler)
            ->setAnchor(m_handler.takePulldownAnchor());
        return;
    }
    // Reached without a window when the program has opened one before and closed it: an empty
    // style is then not turned into "dialog", and the menu is dropped.
    if (windows.count() < 1)
        return;
    RingMenuCommands::create(form, title, menuStyle);
}

void MenuStatement::addButton(int buttonId, const QString &text, const QString &description,
                              const QStringList &keys)
{
    FglForm *form = m_handler.currentForm();
    // A form that carries both a dialog and a pulldown gives the option to the dialog. Only the
    // ring menu receives the keys.
    if (form && form->dialog()) {
        DialogMenu::addButton(form, buttonId, text, description);
        return;
    }
    if (form && form->pulldown()) {
        PulldownMenu::addButton(form, buttonId, text, description);
        return;
    }
    if (form && m_handler.windowCount() >= 1)
        RingMenuCommands::addButton(form, buttonId, text, description, keys);
}

void MenuStatement::addAction(int buttonId, const QString &text)
{
    FglForm *form = m_handler.currentForm();
    if (form && form->dialog()) {
        DialogMenu::addAction(form, buttonId, text);
        return;
    }
    if (form && form->pulldown()) {
        // The pulldown has no separate call for hidden options, so this one is created like a
        // visible button with an empty description.
        PulldownMenu::addButton(form, buttonId, text, QString());
        return;
    }
    if (form && m_handler.windowCount() >= 1)
        RingMenuCommands::addAction(form, buttonId, text);
}
