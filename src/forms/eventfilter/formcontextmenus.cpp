/*
 * Builds the blocks that a form's context menus are made of and runs two complete menus:
 * showFormMenu for the form's free area, and showCommandMenu, which extends a field's standard
 * menu with the current commands. The block functions add to a menu owned by the caller, while
 * fieldSettingsMenu hands over a new one. Since a menu runs its own event loop and the program may
 * end meanwhile, entries reach forms, buttons and help actions through QPointer, and the two
 * complete menus run inside GuardedModal.
 */
#include "forms/eventfilter/formcontextmenus.h"

#include "forms/fglform.h"
#include "widgets/actions/action.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/dialog/hardcopyactions.h"
#include "widgets/dialogs/guardedmodal.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/table/contextmenu.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace FormContextMenus {

namespace {

const QString kExitMenu = QStringLiteral("fgl_exit_menu");
constexpr int kNoRememberedVisibility = -1;

bool hasOwnContextMenu(const QWidget *widget, const QWidget *form)
{
    // Climbing lets a click on an inner part, such as a viewport, count for the field around it.
    // The form itself is not tested, and a click that hit no child gives false.
    for (const QWidget *w = widget; w && w != form; w = w->parentWidget()) {
        if (qobject_cast<const LineEdit *>(w) || qobject_cast<const TextEdit *>(w) ||
            qobject_cast<const TableView *>(w))
            return true;
    }
    return false;
}

void addHardCopyEntries(QMenu *menu, FglForm *form)
{
    QPointer<FglForm> target(form);
    // Each entry copies this helper together with its guarded pointer, so it stays valid after the
    // function returns. The command is fetched only when the entry is chosen.
    auto run = [target](const std::function<void(QWidget *)> &command) {
        if (target && command)
            command(target);
    };
    menu->addAction(QObject::tr("&Save Hard Copy"), menu, [run] { run(hardCopyActions().save); });
    menu->addAction(QObject::tr("&Print Hard Copy"), menu, [run] { run(hardCopyActions().print); });
    menu->addAction(QObject::tr("Copy Hard Copy to Clip&board"), menu,
                    [run] { run(hardCopyActions().copy); });
}

void connectIfPresent(QObject *sender, const char *signal, QObject *receiver, const char *slotSignature,
                      const char *slot)
{
    // A string-based connect to a slot the receiver lacks would fail with a run-time warning, so
    // the slot is looked up first. indexOfSlot() needs the normalized signature:
    // "saveFieldSettings(QAction*)" is found, the same with a space before the star is not.
    if (receiver->metaObject()->indexOfSlot(slotSignature) >= 0)
        QObject::connect(sender, signal, receiver, slot);
}

} // namespace

bool isAcceptOrCancelButton(const QPushButton *button)
{
    // Both lists must stay in lower case, because names and keys are trimmed and lowered before
    // the comparison. The whole text has to match: "F12" counts, "Shift+F12" does not.
    static const QStringList names{QStringLiteral("accept"), QStringLiteral("cancel"),
                                   QStringLiteral("interrupt"), QStringLiteral("ende"),
                                   QStringLiteral("abbruch")};
    static const QStringList keys{QStringLiteral("f12"), QStringLiteral("escape"), QStringLiteral("esc")};
    if (!button)
        return false;
    const QList<QAction *> carried = button->actions();
    for (QAction *candidate : carried) {
        auto *action = qobject_cast<Action *>(candidate);
        if (!action)
            continue;
        if (names.contains(action->name().trimmed().toLower()))
            return true;
        // Accelerator slots count from 1, so the upper bound is included.
        for (int slot = 1; slot <= Action::acceleratorSlots; ++slot) {
            if (keys.contains(action->acceleratorText(slot).trimmed().toLower()))
                return true;
        }
    }
    return false;
}

QSet<Label *> tableColumnLabels(const FglForm *form)
{
    QSet<Label *> labels;
    for (const QPointer<QObject> &entry : form->fieldWidgets) {
        // An entry whose widget was destroyed is null and drops out at this cast, as do ordinary
        // fields. For a delegate the way leads over its parent table to the label of its column.
        auto *delegate = qobject_cast<LineEditDelegate *>(entry.data());
        auto *table = delegate ? qobject_cast<TableView *>(delegate->parent()) : nullptr;
        if (!table)
            continue;
        if (Label *label = table->getColumnLabel(delegate->column()))
            labels.insert(label);
    }
    return labels;
}

QMenu *fieldSettingsMenu(FglForm *form)
{
    // Held by a unique_ptr so that the early return without entries frees the menu.
    auto menu = std::make_unique<ContextMenu>(QObject::tr("Show/Hide Fields"));
    const QSet<Label *> columnLabels = tableColumnLabels(form);
    bool any = false;
    for (const FormField *field : std::as_const(form->formFields)) {
        if (!field)
            continue;
        const QString column = field->colName();
        auto *label = qobject_cast<Label *>(form->findFieldByName(column));
        // Besides labels that are hidden or opted out, those heading a table column are left out,
        // since columns are chosen in the table's header menu.
        if (!label || label->hidden || label->nohidemenu || columnLabels.contains(label))
            continue;
        const int remembered = readHideColumn(form, column, kNoRememberedVisibility);
        any = true;
        // An untitled label is listed by its column name, without object name or check mark, so it
        // carries no choice to store. It still counts as an entry.
        if (label->text().isEmpty()) {
            menu->addAction(column);
            continue;
        }
        QAction *entry = menu->addAction(label->text());
        // The object name carries the column, which ties the entry to its field when the form's
        // save slot receives the action. A remembered 1 leaves the entry unticked and 0 ticks it;
        // with -1 a label marked noshow starts unticked.
        entry->setObjectName(column);
        entry->setCheckable(true);
        // Nothing remembered: the form's own choice; otherwise 0 or less means shown.
        entry->setChecked(remembered == kNoRememberedVisibility ? !label->noshow : remembered <= 0);
    }
    if (!any)
        return nullptr;
    menu->addSeparator();
    QAction *reset = menu->addAction(QObject::tr("Show Default Fields"));
    // The menu's own triggered signal fires for the reset entry as well, so the save slot receives
    // this action too and has to tell it from a field's entry.
    connectIfPresent(reset, SIGNAL(triggered()), form, "resetFieldSettings()", SLOT(resetFieldSettings()));
    connectIfPresent(menu.get(), SIGNAL(triggered(QAction *)), form, "saveFieldSettings(QAction*)",
                     SLOT(saveFieldSettings(QAction *)));
    // The menu has no parent, so the caller must delete it or give it one.
    return menu.release();
}

void addCommandButtonEntries(QMenu *menu, FglForm *form)
{
    ActionMenu *panel = form->actionPanel();
    QLayout *layout = panel ? panel->layout() : nullptr;
    if (!layout)
        return;
    QPointer<FglForm> owner(form);
    QList<std::pair<QAction *, QPointer<QPushButton>>> entries;
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget, so the cast gives null and they are skipped.
        auto *button = qobject_cast<QPushButton *>(layout->itemAt(i)->widget());
        // isHidden() asks whether the button itself was hidden, so a button counts even if the
        // panel around it is not on screen.
        if (!button || button->isHidden() || isAcceptOrCancelButton(button))
            continue;
        QPointer<QPushButton> target(button);
        // The entry clicks the real button, so it takes the same path as a mouse click, and a
        // button disabled in the meantime does nothing.
        QAction *entry = menu->addAction(button->text(), menu, [target] {
            if (target)
                target->click();
        });
        entries.append({entry, target});
    }
    if (entries.isEmpty())
        return;
    menu->addSeparator();
    // The menu can stay open while the form's state changes, so the entries are matched to their
    // buttons again and again. The plain entry pointers hold because the entries are children of
    // the menu, which is also the receiver of the timer's signal.
    auto refresh = [owner, entries] {
        for (const auto &[entry, button] : entries)
            entry->setEnabled(owner && owner->b_getch_swin && button && button->isEnabled());
    };
    // The first run sets the right state before the menu opens; without it the entries would be
    // enabled until the first tick.
    refresh();
    auto *timer = new QTimer(menu);
    timer->setInterval(buttonEntryRefreshMs);
    QObject::connect(timer, &QTimer::timeout, menu, refresh);
    QObject::connect(menu, &QMenu::aboutToShow, timer, qOverload<>(&QTimer::start));
    QObject::connect(menu, &QMenu::aboutToHide, timer, &QTimer::stop);
}

void addHelpEntries(QMenu *menu, FglForm *form, QWidget *widgetUnderMouse)
{
    QAction *moduleHelp = form->enabledActionForShortcut(QKeySequence(Qt::Key_F1));
    // Field help is offered only if the clicked widget has the focus. The null test comes first
    // because without a focused widget two null pointers would compare equal.
    QAction *fieldHelp = widgetUnderMouse && widgetUnderMouse == form->currentFocus()
                             ? form->enabledActionForShortcut(QKeySequence(Qt::Key_F2))
                             : nullptr;
    if (!moduleHelp && !fieldHelp)
        return;
    menu->addSeparator();
    if (moduleHelp) {
        QPointer<QAction> help(moduleHelp);
        menu->addAction(QObject::tr("Module Help (F1)"), menu, [help] {
            if (help)
                help->trigger();
        });
    }
    if (fieldHelp) {
        QPointer<QAction> help(fieldHelp);
        menu->addAction(QObject::tr("Field Help (F2)"), menu, [help] {
            if (help)
                help->trigger();
        });
    }
}

void showFormMenu(FglForm *form, QContextMenuEvent *event)
{
    // Accepted even when no menu follows, so that Qt does not pass the event on to the form's
    // parent.
    event->accept();
    if (hasOwnContextMenu(form->childAt(event->pos()), form))
        return;
    const QPoint globalPos = event->globalPos();
    // addMenu() takes no ownership, so this pointer keeps the submenu alive while the menu runs
    // and deletes it afterwards.
    std::unique_ptr<QMenu> fields(fieldSettingsMenu(form));
    // A child of the form, which a program end may delete while the menu is open.
    NYX::GuardedModal<QMenu> menu(form);
    if (fields) {
        menu->addMenu(fields.get());
        menu->addSeparator();
    }
    addHardCopyEntries(menu.get(), form);
    addHelpEntries(menu.get(), form, nullptr);
    menu.exec(globalPos);
}

void showCommandMenu(FglForm *form, QObject *sender, const QPoint &pos)
{
    auto *senderWidget = qobject_cast<QWidget *>(sender);
    // A sender that is no widget cannot convert the position, which is then taken as a screen
    // position already.
    const QPoint globalPos = senderWidget ? senderWidget->mapToGlobal(pos) : pos;
    // The standard menus are children of their field, which a program end may delete while the menu is
    // open.
    std::unique_ptr<QMenu> fields;
    QMenu *standard = nullptr;
    if (auto *line = qobject_cast<LineEdit *>(sender))
        standard = line->createStandardContextMenu();
    else if (auto *text = qobject_cast<TextEdit *>(sender))
        standard = text->createStandardContextMenu();
    // Any other sender starts with an empty menu and gets no field settings.
    NYX::GuardedModal<QMenu> menu(NYX::GuardedModal<QMenu>::Adopt{}, standard ? standard : new QMenu);
    if (standard) {
        fields.reset(fieldSettingsMenu(form));
        if (fields) {
            menu->addSeparator();
            menu->addMenu(fields.get());
        }
    }

    const int state = form->currentMode();
    const bool inDialog = state == FglForm::InputState || state == FglForm::ConstructState ||
                          state == FglForm::DisplayArrayState || state == FglForm::InputArrayState;
    RingMenu *ringMenu = form->currentRingMenu();
    QList<QAction *> candidates;
    // In a dialog the candidates come from the action panel, otherwise from the ring menu; with
    // neither the list stays empty.
    if (inDialog) {
        if (ActionMenu *panel = form->actionPanel())
            candidates = panel->actions();
    } else if (ringMenu) {
        candidates = ringMenu->actions();
    }
    for (QAction *candidate : std::as_const(candidates)) {
        // This hides the action itself, so it disappears from every widget that shows it, not just
        // from this menu.
        if (candidate->text().trimmed().toLower() == kExitMenu)
            candidate->setVisible(false);
        if (!ringMenu)
            continue;
        const QList<QPushButton *> options = ringMenu->buttons();
        // A candidate gets in when its text occurs in that of an option not hidden: "Print"
        // matches an option "1 Print". Without a ring menu no candidate gets this far.
        const bool shown =
            std::any_of(options.cbegin(), options.cend(), [candidate](const QPushButton *option) {
                return !option->isHidden() && option->text().contains(candidate->text());
            });
        if (shown)
            menu->addAction(candidate);
    }
    // With no standard menu and no matching option there is nothing to show, and no empty popup
    // opens.
    if (!menu->actions().isEmpty())
        menu.exec(globalPos);
}

} // namespace FormContextMenus
