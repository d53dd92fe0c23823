/*
 * Follows the commands of a form from their definition to the widgets that offer them, and from a
 * click back to the event for the program. FormActions keeps the commands, and checkActions() asks
 * a FormActionHost for the state, the registered events and the widgets; from these it enables
 * commands, settles accelerators, adds panel buttons and updates the tool bar. Changes to the host
 * show only after the next checkActions(). The earlier tests use TestForm as the host, while
 * several later ones run a real FglForm or ScreenHandler and look at signals and queued events.
 * Helpers that need no form are called directly.
 */
#include "formevents.h"
#include "forms/actions/acceleratorarbitration.h"
#include "forms/actions/formactionhost.h"
#include "forms/actions/formactions.h"
#include "forms/actions/formtoolbar.h"
#include "forms/actions/guiactions.h"
#include "forms/actions/toolbartrigger.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "support/fixturefiles.h"
#include "widgets/actions/action.h"
#include "widgets/actions/actions.h"
#include "widgets/actions/toolbar.h"
#include "widgets/menu/ringmenu.h"
#include "windows/lifecycle/formlifecyclemanager.h"

#include <QButtonGroup>
#include <QDomDocument>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Shortcuts = QList<QKeySequence>;

QDomDocument fixture(const char *name)
{
    return fixtureDocument(QStringLiteral("styles/") + QLatin1String(name));
}

// The default id suits tests that only need a command to be registered. A test that reads the
// event queue passes its own id, since that is what it finds there.
Fgl::Event registered(Fgl::EventType type, const QString &attribute, const QString &id = QStringLiteral("7"))
{
    Fgl::Event event;
    event.type = type;
    event.attribute = attribute;
    event.id = id;
    return event;
}

// A form window as the action logic sees it, with the widgets a test gives it.
class TestForm : public QMainWindow, public FormActionHost
{
    Q_OBJECT

public:
    // SLOT() names the slot as text, so renaming onTriggered() breaks the connection at run time
    // and not when compiling. FormActions is the first member and is therefore constructed before
    // the state, events and lists below.
    TestForm()
        : actions(this, this, SLOT(onTriggered()))
    {
    }

    FormActions actions;
    int state = FormState::None;
    // False makes currentEvents() return null, which is a different case from an empty list of
    // events.
    bool eventsPresent = true;
    QList<Fgl::Event> events;
    QList<QAction *> ringOptions;
    bool dialog = false;
    QList<QAction *> dialogButtons;
    QList<QAction *> pulldownOptions;
    // Counts the calls, so a test can tell one repaint from none or several.
    int pulldownRepaints = 0;
    bool panel = true;
    QList<Action *> panelButtons;
    // Null means that the form has no tool bar. Tests set it themselves after creating one.
    ToolBar *bar = nullptr;
    QStringList iconRequests;
    // One entry per call of the slot, so a command connected twice would show up as two entries
    // for one trigger.
    QList<QObject *> triggeredBy;

    int interactionState() const override { return state; }
    const QList<Fgl::Event> *currentEvents() const override { return eventsPresent ? &events : nullptr; }
    QList<QAction *> ringMenuOptions() const override { return ringOptions; }
    bool hasDialog() const override { return dialog; }
    QList<QAction *> dialogActions() const override { return dialogButtons; }
    QList<QAction *> pulldownActions() const override { return pulldownOptions; }
    void repaintPulldown() override { ++pulldownRepaints; }
    bool hasActionPanel() const override { return panel; }
    // Null means that the command has no panel button yet. Together with addActionPanelButton()
    // this lets a second checkActions() find what the first one added.
    QAction *actionPanelAction(const QString &name) const override
    {
        for (Action *action : panelButtons) {
            if (action->name() == name)
                return action;
        }
        return nullptr;
    }
    void addActionPanelButton(Action *action) override { panelButtons.append(action); }
    ToolBar *formToolBar() const override { return bar; }
    void setIconForCommand(const QString &command) override { iconRequests << command; }

public Q_SLOTS:
    // sender() is valid only while a slot runs because of a signal, so the object has to be
    // recorded here.
    void onTriggered() { triggeredBy.append(sender()); }
};

// Returns what addFormAction() returns, which is the older action if the name is already taken.
// Callers must go on with this result and not with the one created here.
Action *addAction(TestForm &form, const QString &name, const QString &firstAccelerator)
{
    auto *action = new Action(name, name, &form);
    if (!firstAccelerator.isEmpty())
        action->setAcceleratorName(firstAccelerator);
    return form.actions.addFormAction(action);
}

// The form operations the client-side commands reach by name, each call logged as "name(argument)".
class NavigationTarget : public QObject
{
    Q_OBJECT

public:
    // Filled in the order of the calls, so the list shows which operation ran, with which argument
    // and how often.
    QStringList calls;

public Q_SLOTS:
    // arg() writes the bool as a number, so true is logged as 1 and the expected entry reads
    // nextfield(1). The slots are looked up by name, which makes their names and parameter types
    // part of what is tested.
    void nextfield(bool change) { calls << QStringLiteral("nextfield(%1)").arg(change); }
    void prevfield(bool sendEvent) { calls << QStringLiteral("prevfield(%1)").arg(sendEvent); }
    void nextrow(bool sendEvent) { calls << QStringLiteral("nextrow(%1)").arg(sendEvent); }
    void prevrow(bool sendEvent) { calls << QStringLiteral("prevrow(%1)").arg(sendEvent); }
    void firstrow() { calls << QStringLiteral("firstrow()"); }
    void lastrow() { calls << QStringLiteral("lastrow()"); }
    void nexttab() { calls << QStringLiteral("nexttab()"); }
    void prevtab() { calls << QStringLiteral("prevtab()"); }
    void insertRowAction() { calls << QStringLiteral("insertRowAction()"); }
    void deleteRowAction() { calls << QStringLiteral("deleteRowAction()"); }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// then runs once per row. The names in QFETCH must match the column names.
class TestToolBarActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addFormActionAddsDisabledAndConnected();
    void addFormActionMergesIntoExisting();
    void initActionsAddsTheDefaults();
    void initActionsRefreshesDocumentActions();
    void setActionsAddsActionDefaults();
    void guiActionsFollowTheState_data();
    void guiActionsFollowTheState();
    void laterEnabledActionKeepsTheKey();
    void onlyTheFirstAcceleratorComesBack();
    void conflictsCompareKeyCodes_data();
    void conflictsCompareKeyCodes();
    void registeredCommandsGetPanelButtons_data();
    void registeredCommandsGetPanelButtons();
    void toolBarOfAWindowNotShownYetCounts_data();
    void toolBarOfAWindowNotShownYetCounts();
    void ringMenuOptionsEnableTheirCommands();
    void menuStateEnablesOnlyTabsAndToolBarFollowsOptions();
    void toolBarItemsFollowFormActions();
    void toolBarAreas_data();
    void toolBarAreas();
    void toolBarIsPlacedAndConnected();
    void guiActionEffects_data();
    void guiActionEffects();
    void triggeredActionEvents_data();
    void triggeredActionEvents();
    void textsForDiagnostics();
    void clientCommandsRunFormOperations_data();
    void clientCommandsRunFormOperations();
    void clientCommandsOnTheForm_data();
    void clientCommandsOnTheForm();
    void programCommandAnchorsTheNextPulldown();
    void masterMenuRefusesCloseWhileModulesRun_data();
    void masterMenuRefusesCloseWhileModulesRun();
    void toolBarItemsStandForRingMenuOptions();
    void toolBarItemsOnTheForm();
    void toolBarItemsFireLikeFormActions();
};

void TestToolBarActions::addFormActionAddsDisabledAndConnected()
{
    TestForm form;
    auto *action = new Action(QStringLiteral("druck"), QStringLiteral("Drucken"), &form);
    // Enabled on purpose beforehand, so that the check after adding shows that addFormAction()
    // switches the action off.
    action->setEnabled(true);
    QCOMPARE(form.actions.addFormAction(action), action);
    QVERIFY(!action->isEnabled());
    QCOMPARE(form.actions.actions(), QList<Action *>({action}));
    // trigger() does nothing on a disabled action, so it has to be enabled again before the
    // connection can be tested.
    action->setEnabled(true);
    action->trigger();
    QCOMPARE(form.triggeredBy, QList<QObject *>({action}));
}

void TestToolBarActions::addFormActionMergesIntoExisting()
{
    TestForm form;
    auto *existing = new Action(QStringLiteral("druck"), QStringLiteral("Drucken"), &form);
    existing->setImage(QStringLiteral("drucken.svg"));
    existing->setAcceleratorName(QStringLiteral("Ctrl+P"));
    // Set to a value other than the default, so the merge can be seen to overwrite it.
    existing->setDefaultView(QStringLiteral("no"));
    form.actions.addFormAction(existing);

    auto *update = new Action(QStringLiteral("druck"), QStringLiteral("Liste drucken"), &form);
    update->setAcceleratorName3(QStringLiteral("F9"));
    // The action already in the list stays and takes over the new values. The result is the old
    // pointer, and the test does not touch the update afterwards.
    QCOMPARE(form.actions.addFormAction(update), existing);
    QCOMPARE(form.actions.actions().size(), 1);
    QCOMPARE(existing->text(), QStringLiteral("Liste drucken"));
    QCOMPARE(existing->toolTip(), QStringLiteral("Liste drucken"));
    // The update names no image and no first accelerator, and such empty values do not erase what
    // is there. The default view is different: the update was never given one, yet its auto
    // replaces no.
    QCOMPARE(existing->image(), QStringLiteral("drucken.svg"));
    QCOMPARE(existing->defaultView(), QStringLiteral("auto"));
    // The old first accelerator and the new third one stand side by side, in the order of their
    // places.
    QCOMPARE(existing->shortcuts(),
             Shortcuts({QKeySequence(QStringLiteral("Ctrl+P")), QKeySequence(Qt::Key_F9)}));

    // Only one connection: triggering reaches the form once.
    existing->setEnabled(true);
    existing->trigger();
    QCOMPARE(form.triggeredBy.size(), 1);
}

void TestToolBarActions::initActionsAddsTheDefaults()
{
    TestForm form;
    form.actions.initActions(form);
    QStringList names;
    for (Action *action : form.actions.actions())
        names << action->name();
    // The order counts too, since actions() lists the commands in the order in which they were
    // added.
    QCOMPARE(names, QStringList({"accept", "cancel", "nextrow", "prevrow", "nextfield", "prevfield", "insert",
                                 "delete"}));
    // Icons are requested for four of the eight commands; the row and field navigation gets none.
    QCOMPARE(form.iconRequests, QStringList({"accept", "cancel", "insert", "delete"}));
    QCOMPARE(form.actions.findAction(QStringLiteral("accept"))->text(), QStringLiteral("Accept"));
    // The default key goes into the second accelerator and not the first.
    QCOMPARE(form.actions.findAction(QStringLiteral("accept"))->acceleratorName2(), QStringLiteral("F12"));
    QCOMPARE(form.actions.findAction(QStringLiteral("cancel"))->acceleratorName2(), QStringLiteral("Escape"));
    QCOMPARE(form.actions.findAction(QStringLiteral("insert"))->acceleratorName2(), QStringLiteral("F3"));
    QCOMPARE(form.actions.findAction(QStringLiteral("delete"))->acceleratorName2(), QStringLiteral("F4"));
    QVERIFY(form.actions.findAction(QStringLiteral("nextrow"))->acceleratorName2().isEmpty());

    // Repeated at the next statement: still eight commands, no stray children left behind.
    const int children = form.findChildren<Action *>().size();
    // The second run merges into the existing commands. No event loop runs in between, so a
    // leftover object waiting for deleteLater() would still be counted among the children.
    form.actions.initActions(form);
    QCOMPARE(form.actions.actions().size(), 8);
    QCOMPARE(form.findChildren<Action *>().size(), children);
}

void TestToolBarActions::initActionsRefreshesDocumentActions()
{
    TestForm form;
    // The document has to be read before initActions(), so that the defaults meet commands that
    // already exist.
    form.actions.setActions(documentFromText(QStringLiteral(
        "<List><ActionDefault name=\"accept\" text=\"Fertig\" defaultView=\"no\" image=\"ja.svg\"/>"
        "<ActionDefault name=\"insert\" text=\"Neu\" acceleratorName2=\"Ctrl+I\"/></List>")));
    form.actions.initActions(form);

    Action *accept = form.actions.findAction(QStringLiteral("accept"));
    // The default wins for text and view: Fertig becomes Accept and no becomes auto. It brings no
    // image of its own, so ja.svg from the document survives, and F12 fills the second accelerator
    // that the document left empty.
    QCOMPARE(accept->text(), QStringLiteral("Accept"));
    QCOMPARE(accept->defaultView(), QStringLiteral("auto"));
    QCOMPARE(accept->image(), QStringLiteral("ja.svg"));
    QCOMPARE(accept->acceleratorName2(), QStringLiteral("F12"));

    // The document's second accelerator stays: F3 reaches only an insert that did not exist yet.
    Action *insert = form.actions.findAction(QStringLiteral("insert"));
    QCOMPARE(insert->text(), QStringLiteral("Insert"));
    QCOMPARE(insert->acceleratorName2(), QStringLiteral("Ctrl+I"));
}

void TestToolBarActions::setActionsAddsActionDefaults()
{
    TestForm form;
    // Goes straight into the definitions and adds no command to the form, which the list of names
    // below confirms.
    form.actions.definitions()->parseFile(documentFromText(
        QStringLiteral("<IconList><Icon text=\"Drucken\" icon=\"drucken.svg\"/></IconList>")));
    form.actions.setActions(fixture("actions.4ad"));
    QStringList names;
    for (Action *action : form.actions.actions())
        names << action->name();
    // The icon entry is a definition only; the ActionDefault commands reach the form in document order.
    QCOMPARE(names, QStringList({"druck", "3004", "speichern"}));
    // The one icon entry parsed first and the three commands from the fixture.
    QCOMPARE(form.actions.definitions()->actions().size(), 4);
}

// Each row names the commands that the state alone enables, without help from the program. The
// command druck is in no row, because it would need a registration.
void TestToolBarActions::guiActionsFollowTheState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("enabled");
    // Shared by input and construct, which enable the same commands: field navigation but no row
    // commands.
    const QStringList input = {"accept", "cancel", "editcopy", "nextfield", "prevfield", "nexttab"};
    QTest::newRow("no statement") << FormState::None << false << QStringList();
    // Without a statement a dialog still enables editcopy, and nothing else.
    QTest::newRow("no statement, dialog") << FormState::None << true << QStringList({"editcopy"});
    QTest::newRow("menu") << FormState::Menu << false << QStringList({"nexttab"});
    QTest::newRow("input") << FormState::Input << false << input;
    QTest::newRow("construct") << FormState::Construct << false << input;
    // Rows can be moved through but not changed: insert, append and delete are missing, and so is
    // the field navigation. The input array below has all of them.
    QTest::newRow("display array") << FormState::DisplayArray << false
                                   << QStringList(
                                          {"accept", "cancel", "nextrow", "firstrow", "editcopy", "nexttab"});
    QTest::newRow("input array") << FormState::InputArray << false
                                 << QStringList({"accept", "cancel", "nextrow", "firstrow", "insert",
                                                 "append", "delete", "editcopy", "nextfield", "prevfield",
                                                 "nexttab"});
}

void TestToolBarActions::guiActionsFollowTheState()
{
    QFETCH(int, state);
    QFETCH(bool, dialog);
    QFETCH(QStringList, enabled);
    TestForm form;
    const QStringList names = {"accept", "cancel",   "nextrow",   "firstrow",  "insert",  "append",
                               "delete", "editcopy", "nextfield", "prevfield", "nexttab", "druck"};
    for (const QString &name : names)
        addAction(form, name, QString());
    form.state = state;
    form.dialog = dialog;
    // Without an event list no command can count as registered, so what is enabled comes from the
    // state and the dialog only.
    form.eventsPresent = false;
    form.actions.checkActions(form);
    QStringList actual;
    for (Action *action : form.actions.actions()) {
        if (action->isEnabled())
            actual << action->name();
    }
    // Both lists are sorted because the rows do not follow the order in which the commands were
    // added. QFETCH makes a local copy, so sorting does not alter the test data.
    std::sort(actual.begin(), actual.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(actual, enabled);
}

void TestToolBarActions::laterEnabledActionKeepsTheKey()
{
    TestForm form;
    form.state = FormState::Input;
    // The order of these two calls decides the outcome: both commands want F12, and the one added
    // later gets it.
    Action *earlier = addAction(form, QStringLiteral("speichern"), QStringLiteral("F12"));
    Action *later = addAction(form, QStringLiteral("fertig"), QStringLiteral("F12"));
    // These names are program commands, so the input state alone would not enable them; each needs
    // its own registration.
    form.events = {registered(Fgl::OnAction, QStringLiteral("speichern")),
                   registered(Fgl::OnAction, QStringLiteral("fertig"))};

    form.actions.checkActions(form);
    QVERIFY(earlier->isEnabled() && later->isEnabled());
    QCOMPARE(later->shortcuts(), Shortcuts({QKeySequence(Qt::Key_F12)}));
    // The earlier command stays enabled and can still be clicked. It loses only the key.
    QVERIFY(!earlier->isAcceleratorInUse(1));
    QVERIFY(earlier->shortcuts().isEmpty());

    // The later one leaves the dialog: the earlier gets its key back at the next check.
    form.events.removeLast();
    // Without its registration the later command is disabled, and a disabled command no longer
    // claims its key, so F12 returns to the earlier one.
    form.actions.checkActions(form);
    QVERIFY(!later->isEnabled());
    QCOMPARE(earlier->shortcuts(), Shortcuts({QKeySequence(Qt::Key_F12)}));

    // Both back: the later one wins again.
    form.events.append(registered(Fgl::OnAction, QStringLiteral("fertig")));
    form.actions.checkActions(form);
    QCOMPARE(later->shortcuts(), Shortcuts({QKeySequence(Qt::Key_F12)}));
    QVERIFY(earlier->shortcuts().isEmpty());
}

// Calls settleAcceleratorConflicts() directly on actions without a form. They are enabled from the
// start, as a new QAction is, and the order in the list decides who wins.
void TestToolBarActions::onlyTheFirstAcceleratorComesBack()
{
    Action earlier(QStringLiteral("a"), QStringLiteral("A"));
    earlier.setAcceleratorName(QStringLiteral("Ctrl+A"));
    earlier.setAcceleratorName2(QStringLiteral("F5"));
    Action later(QStringLiteral("b"), QStringLiteral("B"));
    // This first accelerator is the same key as the second one of the earlier action, so only that
    // second one can be lost.
    later.setAcceleratorName(QStringLiteral("F5"));
    const QList<Action *> actions = {&earlier, &later};

    settleAcceleratorConflicts(actions);
    QVERIFY(earlier.isAcceleratorInUse(1));
    QVERIFY(!earlier.isAcceleratorInUse(2));
    QCOMPARE(earlier.shortcuts(), Shortcuts({QKeySequence(QStringLiteral("Ctrl+A"))}));

    later.setEnabled(false);
    settleAcceleratorConflicts(actions);
    // F5 is free again because its new owner is disabled, but a pass gives back first accelerators
    // only. The second one returns when it is set anew, as in the next step.
    QCOMPARE(earlier.shortcuts(), Shortcuts({QKeySequence(QStringLiteral("Ctrl+A"))}));
    earlier.setAcceleratorName2(QStringLiteral("F5"));
    QCOMPARE(earlier.shortcuts(),
             Shortcuts({QKeySequence(QStringLiteral("Ctrl+A")), QKeySequence(Qt::Key_F5)}));

    // An action that lost its first accelerator no longer takes keys from others: the oldest keeps F8.
    Action oldest(QStringLiteral("c"), QStringLiteral("C"));
    oldest.setAcceleratorName(QStringLiteral("F8"));
    Action loser(QStringLiteral("d"), QStringLiteral("D"));
    loser.setAcceleratorName(QStringLiteral("F7"));
    loser.setAcceleratorName2(QStringLiteral("F8"));
    Action newest(QStringLiteral("e"), QStringLiteral("E"));
    newest.setAcceleratorName(QStringLiteral("F7"));
    // The newest action takes F7 from the loser. Having lost its first accelerator, the loser
    // makes no claim to F8, which stays with the oldest, and is left with no key itself.
    settleAcceleratorConflicts({&oldest, &loser, &newest});
    QCOMPARE(oldest.shortcuts(), Shortcuts({QKeySequence(Qt::Key_F8)}));
    QVERIFY(loser.shortcuts().isEmpty());
    QCOMPARE(newest.shortcuts(), Shortcuts({QKeySequence(Qt::Key_F7)}));
}

// The comparison works on the key that a text stands for, so two spellings of one key conflict.
void TestToolBarActions::conflictsCompareKeyCodes_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("same function key, other case") << "F12"
                                                   << "f12" << true;
    QTest::newRow("escape by name") << "Escape"
                                    << "ESCAPE" << true;
    QTest::newRow("escape short and long") << "Escape"
                                           << "Esc" << true;
    // A minus between modifier and key is read like a plus.
    QTest::newRow("minus for plus") << "Ctrl-S"
                                    << "Ctrl+S" << true;
    QTest::newRow("different keys") << "F12"
                                    << "F11" << false;
    // Two empty texts do not conflict. Otherwise any two commands without an accelerator would
    // take something from each other.
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestToolBarActions::conflictsCompareKeyCodes()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, conflict);
    QCOMPARE(acceleratorsConflict(first, second), conflict);
}

// In these rows yes gives a button with or without a tool-bar item, no gives none, and auto gives
// one only if the tool bar does not offer the command already.
void TestToolBarActions::registeredCommandsGetPanelButtons_data()
{
    QTest::addColumn<QString>("defaultView");
    QTest::addColumn<bool>("toolBarItem");
    QTest::addColumn<bool>("button");
    QTest::newRow("yes") << "yes" << false << true;
    QTest::newRow("yes beside a tool-bar item") << "yes" << true << true;
    QTest::newRow("auto") << "auto" << false << true;
    QTest::newRow("auto beside a tool-bar item") << "auto" << true << false;
    QTest::newRow("no") << "no" << false << false;
}

void TestToolBarActions::registeredCommandsGetPanelButtons()
{
    QFETCH(QString, defaultView);
    QFETCH(bool, toolBarItem);
    QFETCH(bool, button);
    TestForm form;
    form.state = FormState::DisplayArray;
    // The event names the key by its code while the command is called F5. The command is enabled
    // all the same, so the two are matched by key and not by text.
    form.events = {registered(Fgl::OnKey, QStringLiteral("3004"))};
    Action *search = addAction(form, QStringLiteral("F5"), QString());
    search->setDefaultView(defaultView);
    Action *unregistered = addAction(form, QStringLiteral("druck"), QString());
    if (toolBarItem) {
        // The item in this fixture is called 3004, not F5, so finding the command on the tool bar
        // also needs the match by key.
        form.bar = createFormToolBar(&form, fixture("toolbar.4tb"), &form, SLOT(onTriggered()));
        placeFormToolBar(&form, form.bar, QStringLiteral("top"));
        form.show();
    }

    form.actions.checkActions(form);
    QVERIFY(search->isEnabled());
    // Not registered, so it stays disabled, and the comparison below shows that it gets no panel
    // button either.
    QVERIFY(!unregistered->isEnabled());
    QCOMPARE(form.panelButtons, button ? QList<Action *>({search}) : QList<Action *>());
    // A command already on the panel gets no second button.
    form.actions.checkActions(form);
    QCOMPARE(form.panelButtons.size(), button ? 1 : 0);
}

void TestToolBarActions::toolBarOfAWindowNotShownYetCounts_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("button");
    const QString shown = QStringLiteral("<ToolBar><ToolBarItem name=\"F5\" text=\"Suchen\"/></ToolBar>");
    const QString hidden =
        QStringLiteral("<ToolBar hidden=\"1\"><ToolBarItem name=\"F5\" text=\"Suchen\"/></ToolBar>");
    // Only a tool bar that will appear with its window replaces the button. One without a place,
    // or one that its document hides, leaves the command to the panel.
    QTest::newRow("placed tool bar") << "top" << shown << false;
    QTest::newRow("position none") << "none" << shown << true;
    QTest::newRow("hidden by its document") << "top" << hidden << true;
}

// The first statement of a new window is armed before the window is shown: a tool bar that the window
// will show already takes the "auto" command off the action panel.
void TestToolBarActions::toolBarOfAWindowNotShownYetCounts()
{
    QFETCH(QString, position);
    QFETCH(QString, document);
    QFETCH(bool, button);
    TestForm form;
    form.state = FormState::Input;
    form.events = {registered(Fgl::OnKey, QStringLiteral("3004"))};
    Action *search = addAction(form, QStringLiteral("F5"), QString());
    form.bar = createFormToolBar(&form, documentFromText(document), &form, SLOT(onTriggered()));
    placeFormToolBar(&form, form.bar, position);
    // In a window that is not shown, isVisible() is false for child widgets too. It therefore
    // cannot tell a placed tool bar from a hidden one here.
    QVERIFY(!form.isVisible());

    form.actions.checkActions(form);
    QVERIFY(search->isEnabled());
    QCOMPARE(form.panelButtons, button ? QList<Action *>({search}) : QList<Action *>());
}

void TestToolBarActions::ringMenuOptionsEnableTheirCommands()
{
    TestForm form;
    form.state = FormState::Menu;
    Action *print = addAction(form, QStringLiteral("drucken"), QString());
    print->setImage(QStringLiteral("drucken.svg"));
    Action *list = addAction(form, QStringLiteral("liste"), QString());
    list->setImage(QStringLiteral("liste.png"));
    addAction(form, QStringLiteral("ende"), QString());

    // Owns the buttons created below and, through them, their options; they are deleted with it at
    // the end of the test.
    QWidget menu;
    auto *printButton = new QPushButton(QStringLiteral("&Drucken"), &menu);
    auto *printOption = new Action(QStringLiteral("drucken"), QStringLiteral("Drucken"), printButton);
    auto *listButton = new QPushButton(QStringLiteral("&Liste"), &menu);
    auto *listOption = new Action(QStringLiteral("liste"), QStringLiteral("Liste"), listButton);
    // A plain QAction that only has a text. It does not enable the command of that name, as the
    // check below shows.
    QAction plain(QStringLiteral("ende"));
    form.ringOptions = {printOption, listOption, &plain};

    form.actions.checkActions(form);
    QVERIFY(print->isEnabled());
    QVERIFY(list->isEnabled());
    QVERIFY(!form.actions.findAction(QStringLiteral("ende"))->isEnabled());
    // The option had no image of its own and takes over that of the form command with the same
    // name.
    QCOMPARE(printOption->image(), QStringLiteral("drucken.svg"));
    // The button is styled and given an icon for the SVG image. The PNG image further down reaches
    // its option too, but that button keeps an empty style sheet.
    QCOMPARE(printButton->styleSheet(), QStringLiteral("QPushButton { padding-left: 2px; }"));
    QVERIFY(!printButton->icon().isNull());
    QCOMPARE(listOption->image(), QStringLiteral("liste.png"));
    QVERIFY(listButton->styleSheet().isEmpty());

    // Pulldown options get the icon and the pulldown repaints.
    auto *pulldownOption = new Action(QStringLiteral("drucken"), QStringLiteral("Drucken"), &menu);
    // The ring menu is emptied, so only the pulldown option can keep the command enabled in the
    // next check.
    form.ringOptions.clear();
    form.pulldownOptions = {pulldownOption};
    form.actions.checkActions(form);
    QVERIFY(print->isEnabled());
    // One repaint in total: the first check, which had no pulldown options, asked for none.
    QCOMPARE(form.pulldownRepaints, 1);
}

void TestToolBarActions::menuStateEnablesOnlyTabsAndToolBarFollowsOptions()
{
    TestForm form;
    form.state = FormState::Menu;
    // The registration is there to show that it has no effect in the menu state: neither the
    // command nor its tool-bar item is enabled.
    form.events = {registered(Fgl::OnAction, QStringLiteral("druck"))};
    addAction(form, QStringLiteral("druck"), QString());
    addAction(form, QStringLiteral("nexttab"), QString());
    form.bar = createFormToolBar(&form, fixture("toolbar.4tb"), &form, SLOT(onTriggered()));
    // Has the right text but is a plain QAction, so it does not enable the tool-bar item druck.
    QAction notAnAction(QStringLiteral("druck"));
    // Enables the item called 3004, which stands for the same key.
    Action option(QStringLiteral("F5"), QStringLiteral("Suchen"));
    form.ringOptions = {&notAnAction, &option};

    form.actions.checkActions(form);
    QVERIFY(!form.actions.findAction(QStringLiteral("druck"))->isEnabled());
    QVERIFY(form.actions.findAction(QStringLiteral("nexttab"))->isEnabled());
    QVERIFY(!form.bar->item(QStringLiteral("druck"))->isEnabled());
    QVERIFY(form.bar->item(QStringLiteral("3004"))->isEnabled());
    QVERIFY(!form.bar->item(QStringLiteral("accept"))->isEnabled());

    // The options are still in the list, but outside the menu state they no longer enable a
    // tool-bar item.
    form.state = FormState::None;
    form.actions.checkActions(form);
    QVERIFY(!form.bar->item(QStringLiteral("3004"))->isEnabled());
}

void TestToolBarActions::toolBarItemsFollowFormActions()
{
    TestForm form;
    form.state = FormState::Input;
    form.events = {registered(Fgl::OnAction, QStringLiteral("druck"))};
    // Creates the accept command, which the input state then enables. The tool-bar item accept
    // depends on it.
    form.actions.initActions(form);
    addAction(form, QStringLiteral("druck"), QString());
    form.bar = createFormToolBar(&form, fixture("toolbar.4tb"), &form, SLOT(onTriggered()));

    form.actions.checkActions(form);
    QVERIFY(form.bar->item(QStringLiteral("druck"))->isEnabled());
    QVERIFY(form.bar->item(QStringLiteral("accept"))->isEnabled());
    // The form has no command for this key, so its item stays disabled.
    QVERIFY(!form.bar->item(QStringLiteral("3004"))->isEnabled());

    form.bar->item(QStringLiteral("druck"))->trigger();
    // The sender is the tool-bar item itself and not the form command of the same name.
    QCOMPARE(form.triggeredBy, QList<QObject *>({form.bar->item(QStringLiteral("druck"))}));
}

void TestToolBarActions::toolBarAreas_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("area");
    QTest::newRow("left") << "left" << int(Qt::LeftToolBarArea);
    QTest::newRow("right") << "right" << int(Qt::RightToolBarArea);
    QTest::newRow("top") << "top" << int(Qt::TopToolBarArea);
    QTest::newRow("bottom") << "bottom" << int(Qt::BottomToolBarArea);
    // Position names are compared exactly. An unknown one, or an empty one, falls back to the top,
    // while none means no area at all.
    QTest::newRow("capital letter") << "Left" << int(Qt::TopToolBarArea);
    QTest::newRow("empty") << "" << int(Qt::TopToolBarArea);
    QTest::newRow("none") << "none" << int(Qt::NoToolBarArea);
}

void TestToolBarActions::toolBarAreas()
{
    QFETCH(QString, position);
    QFETCH(int, area);
    const std::optional<Qt::ToolBarArea> result = toolBarAreaFor(position);
    // An empty result is shown as NoToolBarArea, so that one integer column can also describe the
    // case without an area.
    QCOMPARE(result ? int(*result) : int(Qt::NoToolBarArea), area);
}

void TestToolBarActions::toolBarIsPlacedAndConnected()
{
    TestForm form;
    ToolBar *bar = createFormToolBar(&form, fixture("toolbar.4tb"), &form, SLOT(onTriggered()));
    placeFormToolBar(&form, bar, QStringLiteral("none"));
    // From here on isVisible() depends on the tool bar itself, since a child of a hidden window is
    // never visible.
    form.show();
    QVERIFY(!bar->isVisible());

    placeFormToolBar(&form, bar, QStringLiteral("left"));
    QVERIFY(bar->isVisible());
    QCOMPARE(form.toolBarArea(bar), Qt::LeftToolBarArea);
    placeFormToolBar(&form, bar, QStringLiteral("bottom"));
    QCOMPARE(form.toolBarArea(bar), Qt::BottomToolBarArea);

    // Moving the tool bar keeps the single connection of each item.
    Action *item = bar->items().first();
    // No checkActions() runs in this test, so the item is enabled by hand; a disabled one would
    // ignore the trigger.
    item->setEnabled(true);
    item->trigger();
    // The tool bar was placed three times before this. A connection added with each placement
    // would give more than one call.
    QCOMPARE(form.triggeredBy.size(), 1);

    // A tool bar its document hid stays hidden in any area.
    ToolBar *hidden = createFormToolBar(
        &form, documentFromText(QStringLiteral("<ToolBar hidden=\"1\"><ToolBarItem name=\"a\"/></ToolBar>")),
        &form, SLOT(onTriggered()));
    placeFormToolBar(&form, hidden, QStringLiteral("top"));
    QVERIFY(!hidden->isVisible());
}

// The two flags say whether the program has registered the command and whether closing is refused
// at the moment.
void TestToolBarActions::guiActionEffects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registeredByProgram");
    QTest::addColumn<bool>("closeRefused");
    QTest::addColumn<int>("effect");
    QTest::newRow("accept") << "accept" << false << false << int(GuiActionEffect::Accept);
    // A registration takes the command away from the client, which would otherwise run accept
    // itself.
    QTest::newRow("accept the program handles")
        << "accept" << true << false << int(GuiActionEffect::ProgramHandles);
    QTest::newRow("cancel") << "cancel" << false << false << int(GuiActionEffect::RequestClose);
    // Both flags are set, and the refusal comes first: the program does not get the command
    // although it registered it.
    QTest::newRow("ende refused on master form")
        << "ende" << true << true << int(GuiActionEffect::CloseRefused);
    QTest::newRow("abbruch") << "abbruch" << false << false << int(GuiActionEffect::RequestClose);
    // The capital letter makes this an ordinary name that is left to the program.
    QTest::newRow("close names are exact")
        << "Cancel" << false << false << int(GuiActionEffect::NotGuiAction);
    QTest::newRow("append") << "append" << false << false << int(GuiActionEffect::InsertRow);
    // The refusal is set but has no effect, because the command does not close anything.
    QTest::newRow("remove") << "remove" << false << true << int(GuiActionEffect::DeleteRow);
    QTest::newRow("editcopy") << "editcopy" << false << false << int(GuiActionEffect::CopySelection);
    // Ignored differs from NotGuiAction: the client knows the command and does nothing, whereas
    // druck in the last row is not the client's business.
    QTest::newRow("editpaste") << "editpaste" << false << false << int(GuiActionEffect::Ignored);
    QTest::newRow("nextrow") << "nextrow" << false << false << int(GuiActionEffect::NextRow);
    QTest::newRow("prevtab") << "prevtab" << false << false << int(GuiActionEffect::PrevTab);
    QTest::newRow("program command") << "druck" << false << false << int(GuiActionEffect::NotGuiAction);
}

void TestToolBarActions::guiActionEffects()
{
    QFETCH(QString, name);
    QFETCH(bool, registeredByProgram);
    QFETCH(bool, closeRefused);
    QFETCH(int, effect);
    // A BeforeField event with the same attribute is present in every row. It must not count as a
    // registration; only the ON ACTION event added below does.
    QList<Fgl::Event> events = {registered(Fgl::BeforeField, name)};
    if (registeredByProgram)
        events.append(registered(Fgl::OnAction, name));
    QCOMPARE(int(guiActionEffect(name, &events, closeRefused)), effect);
}

void TestToolBarActions::triggeredActionEvents_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("onKeyAttribute");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    // A matching ON KEY event is preferred, and its name is compared without regard to case.
    QTest::newRow("on key by name, other case")
        << "druck"
        << "DRUCK" << FormState::Input << int(Fgl::OnKey) << "kunde.name";
    // No name matches here, but f5 and 3004 are the same key. The field stays empty in the display
    // array state.
    QTest::newRow("on key by key code") << "f5"
                                        << "3004" << FormState::DisplayArray << int(Fgl::OnKey) << "";
    // The key code does not belong to druck, so the command goes out as an ON ACTION event.
    QTest::newRow("on action") << "druck"
                               << "3004" << FormState::Construct << int(Fgl::OnAction) << "kunde.name";
    QTest::newRow("menu has no field") << "druck"
                                       << "" << FormState::Menu << int(Fgl::OnAction) << "";
}

void TestToolBarActions::triggeredActionEvents()
{
    QFETCH(QString, action);
    QFETCH(QString, onKeyAttribute);
    QFETCH(int, state);
    QFETCH(int, type);
    QFETCH(QString, field);
    // The unrelated first entry makes sure that the search goes on past events that do not fit.
    const QList<Fgl::Event> events = {registered(Fgl::OnAction, QStringLiteral("x")),
                                      registered(Fgl::OnKey, onKeyAttribute)};
    const Fgl::Event event = triggeredActionEvent(action, &events, state, QStringLiteral("kunde.name"));
    QCOMPARE(int(event.type), type);
    // The event carries the command as it was triggered, druck, and not the registered spelling
    // DRUCK.
    QCOMPARE(event.attribute, action);
    QCOMPARE(event.field, field);
    // The id stays empty although the registered events have one, so a caller cannot expect to
    // find it here.
    QVERIFY(event.id.isEmpty());
    // Without an event list there is nothing to match, and the result is an ON ACTION event.
    QCOMPARE(int(triggeredActionEvent(action, nullptr, state, QString()).type), int(Fgl::OnAction));
}

void TestToolBarActions::textsForDiagnostics()
{
    const QList<Fgl::Event> events = {registered(Fgl::OnKey, QStringLiteral("3004")),
                                      registered(Fgl::AfterField, QStringLiteral("a"))};
    // The line is compared in full, including the line break at the end. Here handlersInContext is
    // the length of the list, 2, and not the number of events that fit the command.
    QCOMPARE(noHandlerTraceLine(QStringLiteral("10:00:00.000"), QStringLiteral("cancel"),
                                QStringLiteral("w_kunde"), 3, &events, 2),
             QStringLiteral("10:00:00.000 FglForm::handleGuiAction no 4GL handler for 'cancel' on w_kunde "
                            "contextDepth=3 handlersInContext=2 state=2\n"));
    // A missing list is reported as -1, which keeps it apart from a list without entries.
    QVERIFY(
        noHandlerTraceLine(QString(), QString(), QString(), 0, nullptr, 0).contains("handlersInContext=-1"));

    QPushButton stale;
    const QString text = actionSenderErrorText(QStringLiteral("kunde"), &stale);
    // Only the beginning is compared, so whatever follows the blank line may change without
    // breaking the test.
    QVERIFY(text.startsWith(QStringLiteral("Form:           kunde\nSender class:   QPushButton\n"
                                           "Sender object:  (unnamed)\n\n")));
    QVERIFY(actionSenderErrorText(QStringLiteral("kunde"), nullptr).contains("Sender class:   (null)"));
}

void TestToolBarActions::clientCommandsRunFormOperations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("insert") << "insert" << QStringList{"insertRowAction()"};
    QTest::newRow("append") << "append" << QStringList{"insertRowAction()"};
    QTest::newRow("delete") << "delete" << QStringList{"deleteRowAction()"};
    QTest::newRow("remove") << "remove" << QStringList{"deleteRowAction()"};
    QTest::newRow("nextfield") << "nextfield" << QStringList{"nextfield(1)"};
    QTest::newRow("prevfield") << "prevfield" << QStringList{"prevfield(1)"};
    QTest::newRow("nextrow") << "nextrow" << QStringList{"nextrow(1)"};
    QTest::newRow("prevrow") << "prevrow" << QStringList{"prevrow(1)"};
    QTest::newRow("firstrow") << "firstrow" << QStringList{"firstrow()"};
    QTest::newRow("lastrow") << "lastrow" << QStringList{"lastrow()"};
    QTest::newRow("nexttab") << "nexttab" << QStringList{"nexttab()"};
    QTest::newRow("prevtab") << "prevtab" << QStringList{"prevtab()"};
    // An empty list means that no form operation runs. For such rows runFormCommand() has to
    // return false.
    QTest::newRow("accept is no form operation") << "accept" << QStringList{};
    QTest::newRow("nextpage does nothing") << "nextpage" << QStringList{};
}

void TestToolBarActions::clientCommandsRunFormOperations()
{
    QFETCH(QString, name);
    QFETCH(QStringList, calls);
    NavigationTarget target;
    // Null stands for a program that registered nothing, so the client's own effect is chosen.
    const GuiActionEffect effect = guiActionEffect(name, nullptr, false);
    QCOMPARE(runFormCommand(&target, effect), !calls.isEmpty());
    QCOMPARE(target.calls, calls);

    // The program window offers the operation under that name.
    if (!calls.isEmpty()) {
        // Turns the log entry into a slot signature, for example nextfield(1) into
        // nextfield(bool), the form indexOfSlot() expects. This changes the fetched copy in place,
        // so it has to come after the comparison with target.calls.
        const QByteArray signature =
            calls.first().replace(QStringLiteral("(1)"), QStringLiteral("(bool)")).toLatin1();
        // The commands reach the form by name, so a renamed slot would still compile. This check
        // makes it fail here.
        QVERIFY2(FglForm::staticMetaObject.indexOfSlot(signature.constData()) >= 0, signature.constData());
    }

    // A form that lacks the operation is warned about, never a crash.
    if (!calls.isEmpty()) {
        QObject bare;
        // Has to be announced before the call. The test also fails if the warning does not appear,
        // so this checks the message as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not offered by QObject$")));
        QVERIFY(!runFormCommand(&bare, effect));
    }
}

// The column handled tells whether the client dealt with the command. An ignored one counts as
// handled too, whereas a program command or a registered accept does not.
void TestToolBarActions::clientCommandsOnTheForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("accepts");
    QTest::newRow("accept runs the form's accept") << "accept" << false << true << 1;
    QTest::newRow("accept the program handles") << "accept" << true << false << 0;
    QTest::newRow("ignored command") << "editpaste" << false << true << 0;
    QTest::newRow("editcopy without a field") << "editcopy" << false << true << 0;
    QTest::newRow("program command") << "druck" << false << false << 0;
    QTest::newRow("registered program command") << "druck" << true << false << 0;
}

void TestToolBarActions::clientCommandsOnTheForm()
{
    QFETCH(QString, name);
    QFETCH(bool, registered);
    QFETCH(bool, handled);
    QFETCH(int, accepts);
    FglForm form(QStringLiteral("w_actions"));
    form.pushInteractionState(FglForm::InputState);
    // The local variable hides the helper function of the same name, which is why the call needs
    // the leading colons.
    if (registered)
        form.addFormEvent(::registered(Fgl::OnAction, name));
    // The spy records only signals sent after its creation, so it has to exist before the command
    // runs.
    QSignalSpy accepted(&form, &FglForm::accepted);
    Action action(name, name);
    QCOMPARE(form.handleGuiAction(&action), handled);
    QCOMPARE(accepted.size(), accepts);
    // The form's accept goes out as the ACCEPT event; nothing else is queued here.
    QCOMPARE(queuedEventIds(form), accepts ? QStringList{"ACCEPT"} : QStringList{});
}

void TestToolBarActions::programCommandAnchorsTheNextPulldown()
{
    ScreenHandler handler;
    handler.createWindow(QStringLiteral("w_anchor"));
    FglForm *form = handler.currentForm();
    QVERIFY(form);
    form->pushInteractionState(FglForm::InputState);
    form->addFormEvent(registered(Fgl::OnAction, QStringLiteral("druck"), QStringLiteral("4")));

    QPushButton button(QStringLiteral("Druck"));
    // The button is the parent of the action, and it is the button that the handler later reports
    // as the anchor.
    auto *action = new Action(QStringLiteral("druck"), QStringLiteral("Druck"), &button);
    connect(action, &QAction::triggered, form, &FglForm::actionTriggered);
    action->trigger();
    QCOMPARE(handler.pulldownAnchor(), &button);
    QVERIFY(form->menuCommandSent);
    // Taking the anchor also clears it, so it serves one pulldown only; pulldownAnchor() above
    // merely reads it.
    QCOMPARE(handler.takePulldownAnchor(), &button);
    QVERIFY(!handler.pulldownAnchor());

    // A command the client runs itself anchors nothing.
    form->menuCommandSent = false;
    // Not registered by the program, so the form runs it itself and leaves both the anchor and the
    // flag alone.
    auto *accept = new Action(QStringLiteral("accept"), QStringLiteral("OK"), &button);
    connect(accept, &QAction::triggered, form, &FglForm::actionTriggered);
    accept->trigger();
    QVERIFY(!handler.pulldownAnchor());
    QVERIFY(!form->menuCommandSent);
}

void TestToolBarActions::masterMenuRefusesCloseWhileModulesRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("ende") << "ende";
    QTest::newRow("abbruch") << "abbruch";
}

void TestToolBarActions::masterMenuRefusesCloseWhileModulesRun()
{
    QFETCH(QString, name);
    ScreenHandler master;
    master.setProgramName(QStringLiteral("nyx_master"));
    master.createWindow(QStringLiteral("w_master"));
    FglForm *menuForm = master.currentForm();
    // Held by a pointer so that the test can end the module in the middle, while the master goes
    // on.
    auto module = std::make_unique<ScreenHandler>();
    module->setProgramName(QStringLiteral("kunden"));
    module->createWindow(QStringLiteral("w_kunden"));
    module->currentForm()->setTabHosted(true);
    // The manager is shared by all forms, so this spy sees the requests of the master and of the
    // module alike.
    QSignalSpy closeRequests(FormLifecycleManager::instance(), &FormLifecycleManager::formCloseRequested);

    // While the module form is open, the close is refused on the master menu: no close request.
    Action close(name, name);
    // The command counts as handled even though the close is refused, so it does not go on to the
    // program.
    QVERIFY(menuForm->handleGuiAction(&close));
    QCOMPARE(closeRequests.size(), 0);
    // A module form itself may close.
    Action moduleClose(name, name);
    QVERIFY(module->currentForm()->handleGuiAction(&moduleClose));
    QCOMPARE(closeRequests.size(), 1);

    // Once the modules are gone the master menu's close goes to the close protocol.
    module.reset();
    // Drops the module's own request, so that the next count covers the master menu alone.
    closeRequests.clear();
    QVERIFY(menuForm->handleGuiAction(&close));
    QCOMPARE(closeRequests.size(), 1);
    // The signal carries the form to be closed, which shows that the request belongs to the menu
    // form.
    QCOMPARE(closeRequests.first().first().value<FglForm *>(), menuForm);
}

void TestToolBarActions::toolBarItemsStandForRingMenuOptions()
{
    // Declared before its child buttons on purpose of lifetime: locals are destroyed in reverse
    // order, so the buttons leave their parent before it could delete them.
    QWidget menu;
    QButtonGroup group;
    QPushButton neu(QStringLiteral("&Neu"), &menu);
    QPushButton suchen(QStringLiteral("Suchen"), &menu);
    QPushButton zweimal(QStringLiteral("&&Neu"), &menu);
    // Begins with the text of another button. It must not be found for Neu, because whole texts
    // are compared.
    QPushButton neuKunde(QStringLiteral("&Neu Kunde"), &menu);
    // Reads the same as the first button but is in no group and so has no id. It must not add an
    // entry to the result.
    QPushButton outside(QStringLiteral("&Neu"), &menu);
    // The numbers given here are the option ids that come back as text, such as 3 for Neu.
    group.addButton(&neu, 3);
    group.addButton(&suchen, 5);
    group.addButton(&zweimal, 8);
    group.addButton(&neuKunde, 9);
    const QList<QPushButton *> buttons = {&neu, &suchen, &zweimal, &neuKunde, &outside};

    QAction byText(QStringLiteral("Neu"));
    QCOMPARE(ringMenuOptionIdsForToolBarItem(buttons, &byText), QStringList{"3"});
    QAction byName(QStringLiteral("Suche starten"));
    // The text fits no button, so the object name has to make the match.
    byName.setObjectName(QStringLiteral("Suchen"));
    QCOMPARE(ringMenuOptionIdsForToolBarItem(buttons, &byName), QStringList{"5"});
    // Only one leading "&" is removed: "&&Neu" reads "&Neu".
    QAction ampersand(QStringLiteral("&Neu"));
    QCOMPARE(ringMenuOptionIdsForToolBarItem(buttons, &ampersand), QStringList{"8"});
    // Differs from Neu only in case and finds nothing.
    QAction none(QStringLiteral("neu"));
    QVERIFY(ringMenuOptionIdsForToolBarItem(buttons, &none).isEmpty());
    QVERIFY(ringMenuOptionIdsForToolBarItem(buttons, nullptr).isEmpty());
}

void TestToolBarActions::toolBarItemsOnTheForm()
{
    FglForm form(QStringLiteral("w_toolbar"));
    form.b_getch_swin = true;
    QSignalSpy accepted(&form, &FglForm::accepted);
    // Plain QActions are enough here: the form's slot goes by the object name for accept and by
    // the text for Suchen.
    QAction accept(QStringLiteral("OK"));
    accept.setObjectName(QStringLiteral("accept"));
    connect(&accept, &QAction::triggered, &form, &FglForm::toolBarActionTriggered);
    QAction suchen(QStringLiteral("Suchen"));
    connect(&suchen, &QAction::triggered, &form, &FglForm::toolBarActionTriggered);

    // Without a ring menu: accept runs the form's accept, other items do nothing.
    accept.trigger();
    suchen.trigger();
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(queuedEventIds(form), QStringList{"ACCEPT"});
    // Emptied so that the next comparison sees only what the ring menu adds.
    form.eventQueue.clear();

    // With an enabled ring menu the items stand for its options, and nothing else happens.
    auto *menu = new RingMenu(QStringLiteral("Kunden"), &form, QString(), &form);
    // The id 2 is what later appears in the queue when the item with the same text is triggered.
    menu->createButton(2, QStringLiteral("Suchen"), QString());
    form.ringMenus.append(menu);
    menu->setEnabled(true);
    suchen.trigger();
    // The menu has no option for accept. Since it is enabled, the form's own accept does not run
    // either, so the count stays at 1 and the queue holds only the option.
    accept.trigger();
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(queuedEventIds(form), QStringList{"2"});
    QCOMPARE(int(form.eventQueue.first().type), int(Fgl::BeforeField));

    // A disabled menu hands the items back to the form.
    menu->setEnabled(false);
    // The count goes from 1 to 2: with the menu disabled, accept reaches the form again.
    accept.trigger();
    QCOMPARE(accepted.size(), 2);
}

void TestToolBarActions::toolBarItemsFireLikeFormActions()
{
    FglForm form(QStringLiteral("w_items"));
    form.setToolBar(documentFromText(
        QStringLiteral("<ToolBar><ToolBarItem name=\"druck\" text=\"Drucken\"/><ToolBarSeparator/>"
                       "<ToolBarItem name=\"accept\" text=\"OK\"/></ToolBar>")));
    QVERIFY(form.toolBar());
    // Gives the form a command for the druck item to follow. The document contains none for
    // accept.
    form.setActions(documentFromText(QStringLiteral(
        "<ActionDefaultList><ActionDefault name=\"druck\" text=\"Drucken\"/></ActionDefaultList>")));
    form.pushInteractionState(FglForm::InputState);
    form.addFormEvent(registered(Fgl::OnAction, QStringLiteral("druck"), QStringLiteral("6")));
    form.b_getch_swin = true;
    // Has to come after the state and the registration, since both decide whether druck is
    // enabled.
    form.checkActions();
    Action *druck = form.toolBar()->item(QStringLiteral("druck"));
    Action *accept = form.toolBar()->item(QStringLiteral("accept"));
    QVERIFY(druck && accept);
    // Enabled with the form's command of that name, which the program registered.
    QVERIFY(druck->isEnabled());

    // The program's command goes out as its ON ACTION event; accept runs the form's accept.
    QSignalSpy accepted(&form, &FglForm::accepted);
    druck->trigger();
    // The queued event has the id of the registration, 6, which tells the program which of its
    // handlers to run.
    QCOMPARE(queuedEventIds(form), QStringList{"6"});
    QVERIFY(form.menuCommandSent);
    // Enabled by hand, so the trigger works whatever checkActions() decided for this item.
    accept->setEnabled(true);
    accept->trigger();
    QCOMPARE(accepted.size(), 1);
}

QTEST_MAIN(TestToolBarActions)

#include "tst_toolbaractions.moc"
