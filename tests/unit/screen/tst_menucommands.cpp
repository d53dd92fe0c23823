/*
 * Drives ScreenHandler with the calls a running program makes for menus, options and key labels,
 * then checks the widgets and event lists left on the current form. With an empty style,
 * createMenu gives a dialog before the first window and a ring menu after it; the words "dialog"
 * and "pulldown" pick those kinds explicitly. Option calls then go to the menu just made, and the
 * end of MENU, sent through setFormOpts or free, takes a dialog down or brings an outer ring menu
 * back. Tests that need a handler build their own, while init and cleanup install and remove the
 * window placement around each test.
 */
#include "forms/fglform.h"
#include "screen/menus/ringmenucommands.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/menucolumnfit.h"
#include "widgets/menu/ringmenu.h"
#include "windows/placement/toplevelplacement.h"
#include "windows/placement/windowplacement.h"

#include "screenprogram.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProgramId = 42;

// Gives a handler whose program has started but has no window yet, so currentForm() is the
// placeholder on which an unstyled menu becomes a dialog.
std::unique_ptr<ScreenHandler> startProgram()
{
    return startedScreenProgram(kProgramId, 4200);
}

// Flattens events to "type id attribute" so that a failed QCOMPARE prints readable text. An option
// "Neu" with id 1 comes out as "4 1 neu", because the event carries the option name in lower case.
QStringList eventsOf(const QList<Fgl::Event> &events)
{
    QStringList list;
    // Id and attribute go through one two-argument arg() call, so a percent sign inside the id is
    // not taken for another placeholder.
    for (const Fgl::Event &event : events)
        list.append(u"%1 %2 %3"_s.arg(int(event.type)).arg(event.id, event.attribute));
    return list;
}

// Lists button captions in the order the dialog holds them, with mnemonic ampersands removed so
// that tests can compare plain option names.
QStringList visibleButtons(const Dialog *dialog)
{
    QStringList texts;
    // isHidden() is true just for an explicit hide. isVisible() would be false for every button as
    // long as the dialog itself is not on screen, and most tests never show it.
    for (const QPushButton *button : dialog->buttons()) {
        if (!button->isHidden())
            texts.append(button->text().remove(u'&'));
    }
    return texts;
}

// The same listing for a ring menu; here too isHidden() keeps the result independent of whether
// the form is shown.
QStringList visibleOptions(const RingMenu *menu)
{
    QStringList texts;
    for (const QPushButton *button : menu->buttons()) {
        if (!button->isHidden())
            texts.append(button->text().remove(u'&'));
    }
    return texts;
}

// Adds a real window, which replaces the placeholder as current form. From then on an unstyled
// createMenu makes a ring menu instead of a dialog.
std::unique_ptr<ScreenHandler> startProgramWithWindow()
{
    auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    return handler;
}

} // namespace

class TestMenuCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The placement is installed by address, so it has to outlive every widget of the test; as a
    // member of the test object it does.
    void init() { WindowPlacement::install(&m_placement); }
    void cleanup();
    void menuBeforeAnyWindowIsADialog();
    void dialogStyleNeedsTheExactWord_data();
    void dialogStyleNeedsTheExactWord();
    void optionsWithoutAnyMenuAreIgnored();
    void nextOptionArmsTheCurrentRingMenu();
    void ringMenuAfterAWindow();
    void functionKeyAccelerator_data();
    void functionKeyAccelerator();
    void nestedMenusComeBackWhenTheInnerOneEnds();
    void ringMenuAndActionPanelTakeTurns();
    void keyLabelsRelabelAndRemovePanelButtons();
    void keyLabelForAnUnknownKeyNeedsAnIconEntry_data();
    void keyLabelForAnUnknownKeyNeedsAnIconEntry();
    void iconForCommandNeverGivesCancelItsShortcut();
    void commandColumnMakesRoomInASubWindow();
    void commandColumnHeightRule();
    void programEndsTheDialogMenu_data();
    void programEndsTheDialogMenu();
    void closingTheFirstDialogMenuChoosesItsExitOption();
    void pulldownTakesTheLastChosenButtonOnce();

private:
    TopLevelPlacement m_placement;
};

// Runs after the test function has returned and its handler is gone, and removes top-level widgets
// the test left, so that the next test starts without them.
void TestMenuCommands::cleanup()
{
    WindowPlacement::install(nullptr);
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    // deleteLater() needs an event loop to act, and none is running here. Sending the deferred
    // deletes by hand makes them happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMenuCommands::menuBeforeAnyWindowIsADialog()
{
    const auto handler = startProgram();
    FglForm *form = handler->currentForm();
    QVERIFY(form);

    handler->createMenu(u"Kunden"_s, u"Bitte w\u00e4hlen"_s, QString(), QString());
    QPointer<Dialog> dialog = form->dialog();
    QVERIFY(dialog);
    // The dialog belongs to the form, and the form's dialog() must turn null when it dies, which
    // the end of this test checks.
    QCOMPARE(dialog->parentWidget(), form);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    handler->createMenuButton(1, u"Neu"_s, u"Neuer Kunde"_s, {u"3005"_s});
    handler->createMenuButton(2, u"Suchen"_s, QString(), {});
    // An action is an option without a visible button: "Ende" is missing from the captions below,
    // yet its event "4 3 ende" is registered like the others.
    handler->createMenuAction(3, u"Ende"_s);
    QCOMPARE(visibleButtons(dialog), (QStringList{u"Neu"_s, u"Suchen"_s}));

    const QStringList expected{u"4 1 neu"_s, u"4 2 suchen"_s, u"4 3 ende"_s};
    // The full list is compared for the menu's own events, order included. The context events are
    // checked for containment, since they may hold more than this menu's.
    QCOMPARE(eventsOf(form->dialogEvents), expected);
    for (const QString &event : expected)
        QVERIFY2(eventsOf(form->currentContextEvents()).contains(event), qPrintable(event));

    handler->hideOption(u"Suchen"_s);
    QCOMPARE(visibleButtons(dialog), QStringList{u"Neu"_s});
    handler->showOption(u"Suchen"_s);
    QCOMPARE(visibleButtons(dialog), (QStringList{u"Neu"_s, u"Suchen"_s}));

    // The dialog going away hands the focus back; the controller survives it.
    delete dialog.data();
    // The form must not keep a dangling pointer. The button call after it has no assertion of its
    // own; it passes by not crashing when there is no dialog to take the option.
    QVERIFY(!form->dialog());
    handler->createMenuButton(4, u"Weiter"_s, QString(), {});
}

void TestMenuCommands::dialogStyleNeedsTheExactWord_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("pulldown");

    QTest::newRow("dialog") << u"dialog"_s << true << false;
    // The style is compared with case, so "Dialog" is an unknown word and falls through to the
    // ring menu, as the nested menu test also relies on.
    QTest::newRow("capital D") << u"Dialog"_s << false << false;
    // The same empty style makes a dialog before the first window. Here a window exists, so
    // neither a dialog nor a pulldown is expected.
    QTest::newRow("empty after a window") << QString() << false << false;
    QTest::newRow("pulldown") << u"pulldown"_s << false << true;
}

void TestMenuCommands::dialogStyleNeedsTheExactWord()
{
    QFETCH(QString, style);
    QFETCH(bool, dialog);
    QFETCH(bool, pulldown);

    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    // Guards the premise: on the placeholder an empty style would give a dialog and the third row
    // would fail for the wrong reason.
    QVERIFY(form && !form->isPlaceholder);

    handler->createMenu(u"Kunden"_s, QString(), style, QString());
    QCOMPARE(form->dialog() != nullptr, dialog);
    QCOMPARE(form->pulldown() != nullptr, pulldown);

    // The options go to the menu that was made.
    handler->createMenuButton(1, u"Eins"_s, u"Erste"_s, {});
    handler->createMenuAction(2, u"Zwei"_s);
    const QStringList options{u"4 1 eins"_s, u"4 2 zwei"_s};
    // Each kind of menu has its own event list. For the rows with neither kind both lists stay
    // empty, because the options went to a ring menu and its menuEvents.
    QCOMPARE(eventsOf(form->dialogEvents), dialog ? options : QStringList());
    QCOMPARE(eventsOf(form->pulldownEvents), pulldown ? options : QStringList());
}

void TestMenuCommands::optionsWithoutAnyMenuAreIgnored()
{
    // This handler never started a program. The calls have nothing to act on and are checked just
    // by getting through them.
    ScreenHandler withoutWindow;
    withoutWindow.createMenu(u"Kunden"_s, QString(), u"dialog"_s, QString());
    withoutWindow.createMenuButton(1, u"Neu"_s, QString(), {});
    withoutWindow.hideOption(u"neu"_s);
    withoutWindow.showOption(u"neu"_s);

    // The second case has a window but no menu: options are dropped and must not leave events
    // behind on the form.
    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    handler->hideOption(u"neu"_s);
    handler->nextOption(u" neu "_s, 0);
    handler->createMenuAction(1, u"Neu"_s);
    QVERIFY(handler->currentForm()->dialogEvents.isEmpty());
}

void TestMenuCommands::nextOptionArmsTheCurrentRingMenu()
{
    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    auto *outer = new RingMenu(u"Haupt"_s, form, QString(), form);
    auto *inner = new RingMenu(u"Kunden"_s, form, QString(), form);
    // The menus are put into the list directly, without createMenu. The one appended last counts
    // as the current one, so the order of these two lines decides which menu is armed.
    form->ringMenus.append(outer);
    form->ringMenus.append(inner);

    // The name arrives with blanks around it and is stored trimmed, with its case kept.
    handler->nextOption(u" Suchen "_s, 3);
    QCOMPARE(inner->armedOption, u"Suchen"_s);
    QVERIFY(outer->armedOption.isEmpty());
}

// Follows a ring menu from creation through hiding and showing options to the end of its MENU.
void TestMenuCommands::ringMenuAfterAWindow()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    // The second argument is not the style, so its text does not influence the kind of menu; the
    // third one is empty and the window makes it a ring menu.
    handler->createMenu(u"Kunden"_s, u"ignored"_s, QString(), QString());
    QVERIFY(!form->dialog());
    RingMenu *menu = form->currentRingMenu();
    QVERIFY(menu);
    QVERIFY(form->isAncestorOf(menu));
    QCOMPARE(menu->title(), u"Kunden"_s);

    // Two function keys are given, but the accelerator takes the first: 3005 becomes F6 and 3010
    // is passed over.
    handler->createMenuButton(1, u"Neu"_s, u"Neuer Kunde"_s, {u"3005"_s, u"3010"_s});
    handler->createMenuButton(2, u"Suchen"_s, QString(), {});
    // 27 is Escape, which is no function key, so this option ends up without an accelerator name.
    handler->createMenuButton(3, u"Ende"_s, QString(), {u"27"_s});
    handler->createMenuAction(4, u"Intern"_s);
    QCOMPARE(visibleOptions(menu), (QStringList{u"Neu"_s, u"Suchen"_s, u"Ende"_s}));
    const QStringList expected{u"4 1 neu"_s, u"4 2 suchen"_s, u"4 3 ende"_s, u"4 4 intern"_s};
    QCOMPARE(eventsOf(form->menuEvents), expected);
    for (const QString &event : expected)
        QVERIFY2(eventsOf(form->currentContextEvents()).contains(event), qPrintable(event));
    QCOMPARE(menu->getAction(u"neu"_s)->acceleratorName3(), u"F6"_s);
    QVERIFY(menu->getAction(u"ende"_s)->acceleratorName3().isEmpty());

    handler->hideOption(u"Suchen"_s);
    QCOMPARE(visibleOptions(menu), (QStringList{u"Neu"_s, u"Ende"_s}));
    // "Intern" was made by createMenuAction and starts hidden; showing it by name gives it a
    // visible button at its place in creation order.
    handler->showOption(u"Intern"_s);
    QCOMPARE(visibleOptions(menu), (QStringList{u"Neu"_s, u"Ende"_s, u"Intern"_s}));
    // _ALL_ stands for every option and is accepted in either case. Showing all does not restore
    // the earlier state: it also reveals "Suchen", hidden by name before, and "Intern".
    handler->hideOption(u"_ALL_"_s);
    QCOMPARE(visibleOptions(menu), QStringList());
    handler->showOption(u"_all_"_s);
    QCOMPARE(visibleOptions(menu), (QStringList{u"Neu"_s, u"Suchen"_s, u"Ende"_s, u"Intern"_s}));

    // The MENU's end leaves the only ring menu on the form and forgets its events.
    handler->setFormOpts(u"MENU"_s, false, 0);
    QCOMPARE(form->currentRingMenu(), menu);
    QVERIFY(form->menuEvents.isEmpty());
}

// Function keys count from 3000 for F1, so the number is code - 3000 + 1: 3005 gives F6. The rows
// cover which key wins and what is skipped.
void TestMenuCommands::functionKeyAccelerator_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("accelerator");

    QTest::newRow("F6 then F11") << QStringList{u"3005"_s, u"3010"_s} << u"F6"_s;
    QTest::newRow("escape") << QStringList{u"27"_s} << QString();
    // Keys that are no function keys are skipped rather than ending the search, and blanks around
    // a code are tolerated.
    QTest::newRow("escape then F1, blanks") << QStringList{u"27"_s, u" 3000 "_s} << u"F1"_s;
    // 102 is the character code of the letter f, which must not be mistaken for a function key.
    QTest::newRow("a letter f") << QStringList{u"102"_s} << QString();
    QTest::newRow("none") << QStringList() << QString();
}

void TestMenuCommands::functionKeyAccelerator()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, accelerator);
    QCOMPARE(RingMenuCommands::functionKeyAccelerator(keys), accelerator);
}

void TestMenuCommands::nestedMenusComeBackWhenTheInnerOneEnds()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    handler->createMenu(u"Haupt"_s, QString(), QString(), QString());
    // QPointer is needed for both menus, since the inner one is deleted during the test and its
    // end is detected by the pointer turning null.
    QPointer<RingMenu> outer = form->currentRingMenu();
    handler->createMenu(u"Kunden"_s, QString(), u"Dialog"_s, QString());
    QPointer<RingMenu> inner = form->currentRingMenu();
    QVERIFY(outer && inner && outer != inner);
    QVERIFY(!form->dialog());
    // While the inner menu runs, the outer one is taken out of the form's widget tree but stays in
    // ringMenus, from where it returns.
    QVERIFY(!form->isAncestorOf(outer));
    QVERIFY(form->isAncestorOf(inner));

    handler->setFormOpts(u"MENU"_s, false, 0);
    QCOMPARE(form->currentRingMenu(), outer.data());
    QVERIFY(form->isAncestorOf(outer));
    QCOMPARE(form->ringMenus.size(), 1);
    // The inner menu is deleted later, not at once, so the deferred deletes must be sent before
    // the pointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(inner.isNull());
}

// Ring menu and action panel share the form, and at most one of them is shown and enabled;
// setMenuEnabled switches between the two.
void TestMenuCommands::ringMenuAndActionPanelTakeTurns()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    handler->createMenu(u"Kunden"_s, QString(), QString(), QString());
    RingMenu *menu = form->currentRingMenu();
    handler->setMenuEnabled(true);
    QVERIFY(handler->isMenuEnabled() && form->isRingMenuEnabled());
    QVERIFY(menu->isEnabled() && !menu->isHidden());

    // A panel attached while the ring menu is on comes hidden.
    auto *panel = new ActionMenu(QString(), QString());
    form->setActionMenu(panel);
    QVERIFY(panel->isHidden() && !panel->isEnabled());
    QVERIFY(form->isAncestorOf(panel));

    // Turning the ring menu off is what brings the panel up; no separate call shows it.
    handler->setMenuEnabled(false);
    QVERIFY(!panel->isHidden() && panel->isEnabled());
    QVERIFY(menu->isHidden() && !menu->isEnabled());
    handler->setMenuEnabled(true);
    QVERIFY(panel->isHidden() && !panel->isEnabled());

    // INPUT's panel replaces the old one and hides the ring menu.
    QPointer<ActionMenu> old = panel;
    // No setMenuEnabled(false) comes before this: creating the panel switches the ring menu off by
    // itself, although it was just enabled.
    handler->createActionMenu();
    QVERIFY(form->actionPanel() && form->actionPanel() != panel);
    QVERIFY(menu->isHidden());
    QVERIFY(!form->actionPanel()->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
}

// Takes one key through its life: the first label makes the action, the second its button, a third
// changes the text in place, and a blank one removes the button again.
void TestMenuCommands::keyLabelsRelabelAndRemovePanelButtons()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();

    // The first label makes the key's action (the built-in icons know f5), not yet a button.
    handler->setKeyLabel(u"f5"_s, u" Drucken "_s);
    QVERIFY(form->actionPanel());
    // The action is stored under the key's code, not its label name: f5 is 3000 + 5 - 1 = 3004.
    Action *print = form->formActions().findAction(u"3004"_s);
    QVERIFY(print);
    QCOMPARE(print->text(), u"Drucken"_s);
    QCOMPARE(print->acceleratorName(), u"f5"_s);
    QVERIFY(!form->actionPanel()->buttonForAction(u"3004"_s));

    // A label for an action without a button gives it one; the ampersand shows as typed.
    handler->setKeyLabel(u"f5"_s, u"Kopf & Fuß"_s);
    QVERIFY(print->isVisible() && print->isEnabled());
    QCOMPARE(print->defaultView(), u"yes"_s);
    QPushButton *button = form->actionPanel()->buttonForAction(u"3004"_s);
    QVERIFY(button);
    // A single ampersand in a button's text would mark a mnemonic and vanish, so it is doubled to
    // be displayed as typed.
    QCOMPARE(button->text(), u"Kopf && Fuß"_s);

    handler->setKeyLabel(u"f5"_s, u"A&B"_s);
    // Relabelling keeps the same button object, so pointers to it stay valid, and the tool tip
    // still names the key.
    QCOMPARE(form->actionPanel()->buttonForAction(u"3004"_s), button);
    QCOMPARE(button->text(), u"A&&B"_s);
    QCOMPARE(button->toolTip(), u"f5"_s);

    // No text: the button goes, the action is hidden and disabled.
    handler->setKeyLabel(u"f5"_s, u"  "_s);
    QVERIFY(!form->actionPanel()->buttonForAction(u"3004"_s));
    // The action itself survives with its button gone, which is why the pointer taken earlier can
    // still be used here.
    QVERIFY(!print->isVisible() && !print->isEnabled());
    QCOMPARE(print->defaultView(), u"no"_s);
}

void TestMenuCommands::keyLabelForAnUnknownKeyNeedsAnIconEntry_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("made");

    QTest::newRow("f7 has an icon entry") << u"f7"_s << u"3006"_s << true;
    // The name has no key code to translate to, so it is looked up as it stands, and without an
    // icon entry no action is made.
    QTest::newRow("a name without entry") << u"zurueck"_s << u"zurueck"_s << false;
}

void TestMenuCommands::keyLabelForAnUnknownKeyNeedsAnIconEntry()
{
    QFETCH(QString, label);
    QFETCH(QString, code);
    QFETCH(bool, made);

    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    const qsizetype before = form->formActions().actions().size();
    handler->setKeyLabel(label, u"Weiter"_s);
    QCOMPARE(form->formActions().findAction(code) != nullptr, made);
    // Counting the actions also catches one made under an unexpected name, which the lookup by
    // code would miss.
    QCOMPARE(form->formActions().actions().size(), before + (made ? 1 : 0));
    QVERIFY(form->actionPanel()->buttons().isEmpty());

    // Without a window key labels are ignored.
    ScreenHandler withoutWindow;
    withoutWindow.setKeyLabel(label, u"Weiter"_s);
}

void TestMenuCommands::iconForCommandNeverGivesCancelItsShortcut()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    // Removes the commands already loaded, so that the icons and shortcuts below are the ones that
    // decide the result.
    handler->clearmenuCommands();
    handler->parseXmlFile(u"<Commands>"
                          "<Icon name=\"cancel\" text=\"Abbruch\" icon=\"keines.png\"/>"
                          "<Icon name=\"Drucken\" text=\"Drucken\" icon=\"\"/>"
                          "<Shortcut name=\"cancel\" shortcut=\"Ctrl-Q\"/>"
                          "<Shortcut name=\"Abbruch\" shortcut=\"Ctrl-B\"/>"
                          "<Shortcut name=\"Drucken\" shortcut=\"Ctrl-P\"/>"
                          "</Commands>"_s);
    handler->setIconForCommand(u"cancel"_s);
    handler->setIconForCommand(u"Drucken"_s);
    // A command without an icon entry is ignored; the lookup further down confirms that no action
    // was made for it.
    handler->setIconForCommand(u"unbekannt"_s);

    Action *cancel = form->formActions().findAction(u"cancel"_s);
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), u"Abbruch"_s);
    // The Ctrl-Q entry for "cancel" is deliberately absent here. The second accelerator comes from
    // the shortcut listed under the action's text, "Abbruch", which is Ctrl-B.
    QVERIFY(cancel->acceleratorName().isEmpty());
    QCOMPARE(cancel->acceleratorName2(), u"Ctrl-B"_s);
    QCOMPARE(cancel->image(), u"keines.png"_s);
    // Actions are found by the lower-case name, though the command was given as "Drucken". The
    // lookup by key sequence below returns the name in its configured case.
    Action *print = form->formActions().findAction(u"drucken"_s);
    QVERIFY(print);
    QCOMPARE(print->acceleratorName(), u"Ctrl-P"_s);
    QVERIFY(!form->formActions().findAction(u"unbekannt"_s));
    QCOMPARE(handler->commandForKeySequence(QKeySequence(u"Ctrl+P"_s)), u"Drucken"_s);
}

void TestMenuCommands::commandColumnMakesRoomInASubWindow()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    QMdiArea area;
    area.resize(800, 300);
    QMdiSubWindow *subWindow = area.addSubWindow(form);
    // Starts lower than ten options need, so the height checked later can come about just by the
    // column forcing the sub-window to grow.
    subWindow->resize(400, 200);
    form->setInContainer(true);

    handler->createMenu(u"Kunden"_s, QString(), QString(), QString());
    for (int id = 1; id <= 10; ++id)
        handler->createMenuButton(id, u"Option %1"_s.arg(id), QString(), {});
    RingMenu *menu = form->currentRingMenu();
    // The rule's height, or the menu's own when its buttons are taller.
    const int rule = MenuColumnFit::baseHeight + 10 * MenuColumnFit::heightPerButton;
    // With a base of 75 and 36 per button, ten options give 435; a style with tall buttons can
    // need more, hence the maximum.
    const int wanted = qMax(rule, menu->sizeHint().height());
    QCOMPARE(menu->minimumHeight(), wanted);
    // The difference can be zero, as an embedded sub-window may report the same rectangle for
    // both; the default frame height is then expected instead.
    const int frame = subWindow->frameGeometry().height() - subWindow->geometry().height();
    const int expected =
        wanted + MenuColumnFit::ringMenuAllowance + (frame > 0 ? frame : MenuColumnFit::defaultFrameHeight);
    QCOMPARE(subWindow->minimumHeight(), expected);
    QCOMPARE(subWindow->height(), expected);

    // Hidden options need no room.
    handler->hideOption(u"_ALL_"_s);
    // With no visible option the per-button share drops to nothing and the base height remains,
    // unless the menu's own size hint is larger.
    QCOMPARE(menu->minimumHeight(), qMax(MenuColumnFit::baseHeight, menu->sizeHint().height()));
    QVERIFY(menu->minimumHeight() < wanted);
    // The area is declared after the handler and so is destroyed first. The form is detached
    // before that, or it would be deleted as a child of the sub-window.
    subWindow->setWidget(nullptr);
    form->setParent(nullptr);
}

void TestMenuCommands::commandColumnHeightRule()
{
    QWidget column;
    QList<QPushButton *> buttons;
    for (int i = 0; i < 11; ++i)
        buttons.append(new QPushButton(&column));
    // Ten of the eleven buttons count, giving 75 + 360 = 435. The others are not hidden even
    // though the column was never shown.
    buttons.last()->hide();
    QCOMPARE(MenuColumnFit::minimumHeight(&column, buttons), 75 + 36 * 10);
    QCOMPARE(MenuColumnFit::minimumHeight(&column, {}), 75);
}

void TestMenuCommands::programEndsTheDialogMenu_data()
{
    QTest::addColumn<bool>("free");
    QTest::newRow("end of MENU") << false;
    QTest::newRow("FREE MENU") << true;
}

void TestMenuCommands::programEndsTheDialogMenu()
{
    QFETCH(bool, free);
    const auto handler = startProgram();
    FglForm *form = handler->currentForm();
    // The statement is announced before the menu is created, so the form is already in its MENU
    // state when the dialog appears.
    handler->setFormOpts(u"MENU"_s, true, 0);
    handler->createMenu(u"Kunden"_s, QString(), QString(), QString());
    handler->createMenuButton(1, u"Neu"_s, QString(), {});
    QPointer<Dialog> dialog = form->dialog();
    QVERIFY(dialog);
    dialog->show();

    // A close the user asks for would be refused in a MENU; the program's close is not.
    if (free)
        handler->free(u"MENU"_s);
    else
        handler->setFormOpts(u"MENU"_s, false, 0);
    // The form lets go of the dialog at once, while the object itself may be deleted later; hence
    // the retrying check on the pointer.
    QVERIFY(!form->dialog());
    QTRY_VERIFY(dialog.isNull());
}

// A MENU before any window: its start arrives before the dialog exists (as the protocol side sends it).
// The user's close (Escape, the close button) still chooses the menu's exit option, and the end of the MENU
// leaves the placeholder without the statement.
void TestMenuCommands::closingTheFirstDialogMenuChoosesItsExitOption()
{
    const auto handler = startProgram();
    FglForm *form = handler->currentForm();
    // Remembered so that the end of MENU can be checked to restore the mode the placeholder had
    // before.
    const int stateBefore = form->currentMode();
    handler->setFormOpts(u"MENU"_s, true, 0);
    handler->createMenu(u"Kunden"_s, QString(), QString(), QString());
    handler->createMenuButton(1, u"Suchen"_s, QString(), {});
    handler->createMenuButton(2, u"Ende"_s, QString(), {u"27"_s});
    QCOMPARE(form->currentMode(), int(FglForm::MenuState));
    QPointer<Dialog> dialog = form->dialog();
    QVERIFY(dialog);
    // The spy must be connected before the close, or the reply would be missed.
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);
    handler->waitForEvent();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // close() returns false because the dialog refuses the event: the user's close is turned into
    // a choice, not into the end of the menu.
    QVERIFY(!dialog->close());
    QTRY_COMPARE(replies.size(), 1);
    // The reply must carry id 2, the option "Ende" that was given the Escape key, and not the
    // first option.
    QVERIFY2(replies.first().first().toString().contains(u"ID=\"2\""_s),
             qPrintable(replies.first().first().toString()));
    // The dialog stays up until the program itself ends the MENU, which the next call does.
    QVERIFY(dialog->isVisible());

    handler->setFormOpts(u"MENU"_s, false, 0);
    QVERIFY(!form->dialog());
    QCOMPARE(form->currentMode(), stateBefore);
}

// The button chosen last is handed to the next pulldown as its anchor and forgotten by the
// handler, so a later pulldown cannot open at a stale place.
void TestMenuCommands::pulldownTakesTheLastChosenButtonOnce()
{
    const auto handler = startProgramWithWindow();
    FglForm *form = handler->currentForm();
    QPushButton chosen;
    handler->setPulldownAnchor(&chosen);
    handler->createMenu(u"Mehr"_s, QString(), u"pulldown"_s, QString());
    QVERIFY(form->pulldown());
    QCOMPARE(form->pulldown()->anchor(), &chosen);
    QVERIFY(!handler->pulldownAnchor());

    handler->free(u"MENU"_s);
    handler->createMenu(u"Noch mehr"_s, QString(), u"pulldown"_s, QString());
    QVERIFY(form->pulldown());
    // No button was chosen since the first pulldown used up its own, so this one has no anchor.
    QVERIFY(!form->pulldown()->anchor());

    // The next wait forgets a button chosen before it.
    handler->setPulldownAnchor(&chosen);
    handler->waitForEvent();
    QVERIFY(!handler->pulldownAnchor());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here for the test to link.
QTEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
