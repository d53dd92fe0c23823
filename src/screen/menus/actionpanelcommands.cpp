/*
 * Turns key labels and commands into form actions and panel buttons. A key label first updates the
 * form actions named by its key code, then brings the panel button in line with them; only when no
 * such action exists does the command-icon table decide whether a new one is made. Commands take
 * the table path directly and touch no button. Both paths hand new actions to the form through
 * addToForm, which settles who owns them.
 */
#include "screen/menus/actionpanelcommands.h"

#include "core/values/keycodes.h"
#include "forms/fglform.h"
#include "screen/config/commandtables.h"
#include "widgets/actions/action.h"
#include "widgets/menu/actionmenu.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"

#include <QFile>
#include <QIcon>
#include <QPushButton>

namespace {

const QString kCancelCommand = QStringLiteral("cancel");
const QString kShownView = QStringLiteral("yes");
const QString kHiddenView = QStringLiteral("no");
const QString kWhite = QStringLiteral("white");

QString svgResource(const QString &name)
{
    return QStringLiteral(":pics/svg/%1.svg").arg(name);
}

// Adds the action to the form, which keeps an existing action of that name and copies the new one into it.
void addToForm(FglForm *form, Action *action)
{
    // Another pointer coming back means the form kept its own action, so the new one is deleted.
    // Callers must not use their pointer after this call.
    if (form->formActions().addFormAction(action) != action)
        delete action;
}

// Qt reads a single ampersand in button text as a mnemonic marker, so "Save & Exit" becomes "Save
// && Exit" and shows as written.
QString withAmpersandsDoubled(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The number of the form's Actions before the first one named code that already have a button in the
// panel; -1 when no Action is named code.
int panelPosition(const QList<QAction *> &formActions, const ActionMenu &panel, const QString &code)
{
    // Only actions with a button advance the position. For form actions A, B, C where A alone has
    // a button, code C gives 1, so its button goes right after A's.
    int position = 0;
    for (QAction *candidate : formActions) {
        auto *action = qobject_cast<Action *>(candidate);
        if (!action)
            continue;
        if (action->name() == code)
            return position;
        if (panel.buttonForAction(action->name()))
            ++position;
    }
    return -1;
}

} // namespace

QString ActionPanelCommands::imageForIcon(const QString &icon)
{
    QString name = icon;
    // Both extensions are four characters long, hence the one chop. "print.PNG" becomes "print"
    // and yields "print.svg" if that resource exists; otherwise the name is returned with its
    // extension untouched.
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        name.chop(4);
    if (QFile::exists(svgResource(name)))
        return name + QLatin1String(".svg");
    return icon;
}

void ActionPanelCommands::createActionPanel(FglForm *form)
{
    form->setActionMenu(new ActionMenu(QString(), QString(), nullptr));
    form->setMenuEnabled(false);
}

void ActionPanelCommands::createActionMenuButton(FglForm *form, const CommandTables &tables,
                                                 const QString &text, const QString &desc)
{
    if (!form->actionPanel())
        return;
    const std::optional<CommandIcon> entry = tables.iconEntry(desc);
    if (!entry)
        return;
    auto *action = new Action(NYX::keyNameToCode(desc), text);
    action->setAcceleratorName(desc);
    const QString shortcut = tables.shortcutForCommand(text);
    if (!shortcut.isEmpty())
        action->setAcceleratorName2(shortcut);
    action->setDefaultView(kShownView);
    // The action starts hidden although its default view is "yes". A later setKeyLabel with text
    // for the same key shows it and creates its button, once the form lists it.
    action->setVisible(false);
    if (!entry->icon.isEmpty())
        action->setImage(imageForIcon(entry->icon));
    addToForm(form, action);
}

void ActionPanelCommands::setKeyLabel(FglForm *form, const CommandTables &tables, const QString &label,
                                      const QString &text)
{
    if (!form->actionPanel())
        createActionPanel(form);
    const QString code = NYX::keyNameToCode(label);
    const QString caption = text.trimmed();
    const bool hasText = !caption.isEmpty();

    // This one list serves both the search and panelPosition below, so a match found here is also
    // found there and the position is not -1.
    const QList<QAction *> formActions = form->actions();
    Action *match = nullptr;
    for (QAction *candidate : formActions) {
        auto *action = qobject_cast<Action *>(candidate);
        if (!action || action->name() != code)
            continue;
        action->setDefaultView(hasText ? kShownView : kHiddenView);
        action->setVisible(hasText);
        action->setEnabled(hasText);
        if (hasText) {
            action->setText(caption);
            action->setComment(label);
        }
        // All actions with this code are updated, but the last one supplies the button's text and
        // tooltip.
        match = action;
    }

    ActionMenu *panel = form->actionPanel();
    if (!panel)
        return;
    QPushButton *button = panel->buttonForAction(code);
    // For an empty label only the button is removed. The action stays on the form, hidden and
    // disabled, so a later text can reuse it.
    if (!hasText) {
        panel->removeButtonForAction(code);
        return;
    }
    if (match && button) {
        button->setText(withAmpersandsDoubled(caption));
        button->show();
        button->setEnabled(true);
        button->setToolTip(match->toolTip().isEmpty() ? caption : match->toolTip());
        return;
    }
    if (match) {
        panel->createButton(match->name(), match->text(), match->toolTip(), match,
                            panelPosition(formActions, *panel, code));
        return;
    }
    // No action carries this code, so a button still registered for it is removed before the table
    // is asked for a new action.
    panel->removeButtonForAction(code);
    createActionMenuButton(form, tables, caption, label);
}

void ActionPanelCommands::setIconForCommand(FglForm *form, const CommandTables &tables,
                                            const QString &command)
{
    // The form's action definitions exist from the first command on, whether or not it gets an action.
    form->formActions().definitions();
    const std::optional<CommandIcon> entry = tables.iconEntry(command);
    if (!entry)
        return;
    auto *action = new Action(command.toLower(), entry->text, form);
    if (!entry->icon.isEmpty()) {
        QString name = entry->icon;
        if (name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".svg")))
            name.chop(4);
        if (QFile::exists(svgResource(name))) {
            // An icon with an SVG resource is drawn in white on the neutral accent color; without
            // one, the recorded image name is used.
            SVGRenderer renderer(svgResource(name), QSize(commandIconSize, commandIconSize));
            renderer.fillBackground(neutralAccentColor().name());
            renderer.setColor(kWhite);
            action->setIcon(QIcon(renderer.renderPixmap()));
        } else {
            action->setImage(entry->icon);
        }
    }
    const QString shortcut = tables.shortcutForCommand(command);
    // The "cancel" command gets no accelerator from its own name, but its text can still supply
    // the second one below.
    if (!shortcut.isEmpty() && command != kCancelCommand)
        action->setAcceleratorName(shortcut);
    if (!entry->text.isEmpty()) {
        const QString textShortcut = tables.shortcutForCommand(entry->text);
        if (!textShortcut.isEmpty())
            action->setAcceleratorName2(textShortcut);
    }
    addToForm(form, action);
}
