/*
 * Exercises a form on its own, without a running program: its stack of interaction states with one
 * event list per state, its properties, the placing of layouts and menus, focus, the settings key
 * and the status bar. Layouts are short XML strings, which documentFrom parses and setFormLayout
 * turns into widgets; the tests then reach the fields through fieldWidgets in layout order. State
 * is mostly set through the form's methods and read back at once. Where Qt defers work, as with
 * deleted widgets or a call from another thread, the test has to run the pending events itself.
 */
#include "core/settings/localsettings.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "support/xmldocument.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/fields/lineedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"

#include <QDomDocument>
#include <QLabel>
#include <QLayout>
#include <QMovie>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

// The field id doubles as the grid row, so fields 0 and 1 would stand in rows 0 and 1 and not
// cover each other in a shared grid.
QString editField(const QString &colName, int fieldId)
{
    return QStringLiteral(
               R"(<FormField colName="%1" fieldId="%2"><Edit width="5" posX="0" posY="%2" gridWidth="5"/></FormField>)")
        .arg(colName)
        .arg(fieldId);
}

// Reads the form name on a thread of its own while the test thread does what it is told.
class NameReader : public QThread
{
public:
    // The form is borrowed, not owned, and must outlive the thread. The tests declare the form
    // first, so the reader is destroyed before it.
    NameReader(QObject *form, int timeoutMs)
        : m_form(form)
        , m_timeoutMs(timeoutMs)
    {
    }
    // Written on the worker thread without a lock, so it may be read only after the thread has
    // finished.
    QString result;

protected:
    void run() override { result = FglForm::readFormName(m_form, m_timeoutMs); }

private:
    QObject *m_form;
    int m_timeoutMs;
};

} // namespace

// Every test, and every data row, builds a form of its own, so states, focus and layouts do not
// carry over. The local setting for the start menu is kept outside the form and has to be cleaned
// up by its test.
class TestFglForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFormState();
    void pushAndRetireStates();
    void placeholderByName_data();
    void placeholderByName();
    void propertyDefaults();
    void startMenuPositionFromLocalSettings_data();
    void startMenuPositionFromLocalSettings();
    void propertyWrites();
    void checkStateEnabling_data();
    void checkStateEnabling();
    void setCurrentFocusSelectsFolderPage();
    void setCurrentFocusNullAndPendingFocus();
    void layoutPlacement();
    void layoutAfterMenuStandsLeftOfIt();
    void layoutWidgetsReachStatusBar();
    void settingsKey_data();
    void settingsKey();
    void tabHosted();
    void readFormNameFromWorker();
    void readFormNameIsBounded();
    void messageWithIconReusesLabels();
    void helpButtonFollowsF1Action();
    void progressSlots();
};

void TestFglForm::newFormState()
{
    FglForm form(QStringLiteral("w_kunde"));
    QCOMPARE(form.objectName(), QStringLiteral("FGLFORM"));
    QCOMPARE(form.accessibleName(), QStringLiteral("FGLFORM"));
    QCOMPARE(form.windowName, QStringLiteral("w_kunde"));
    QCOMPARE(form.currentMode(), 0);
    QVERIFY(!form.isInInput() && !form.isInConstruct() && !form.isInDisplayArray() && !form.isInInputArray());
    QCOMPARE(form.currentRingMenu(), nullptr);
    // The bottom state already has its own empty list, so lists and states are paired from the
    // start.
    QCOMPARE(form.contextEvents().size(), 1);
    QVERIFY(form.contextEvents().first().isEmpty());
    QCOMPARE(form.formElements(), nullptr);
    QVERIFY(qobject_cast<StatusBar *>(form.statusBar()));
    // isHidden() is asked because isVisible() would be false for any child of a form that has not
    // been shown.
    QVERIFY(form.helpButton()->isHidden());
}

void TestFglForm::pushAndRetireStates()
{
    FglForm form(QStringLiteral("w"));
    form.mIsSortAllowed = false; // as an ON KEY for 3028 leaves it
    form.pushInteractionState(FglForm::ConstructState);
    QVERIFY(form.isInConstruct());
    QVERIFY(form.mIsSortAllowed);
    QCOMPARE(form.contextEvents().size(), 2);
    QVERIFY(form.contextEvents().last().isEmpty());

    // Marks the list of the outer CONSTRUCT, so that it can be told from that of the inner one
    // after the retiring below.
    Fgl::Event event;
    event.id = QStringLiteral("7");
    form.currentContextEvents().append(event);
    form.pushInteractionState(FglForm::MenuState);
    form.pushInteractionState(FglForm::ConstructState);
    form.pushInteractionState(FglForm::InputState);
    // From the bottom up: no state, CONSTRUCT, MENU, CONSTRUCT, INPUT. The value 3 is there twice
    // on purpose, at index 1 and index 3.
    QCOMPARE(form.interactionStates(), (QList<int>{0, 3, 1, 3, 2}));

    // The innermost CONSTRUCT goes with its list; the outer one keeps its registered event.
    form.retireState(FglForm::ConstructState);
    // The search runs from the top, so the 3 at index 3 goes and the one at index 1 stays,
    // although INPUT lies above the removed entry. Five lists become four.
    QCOMPARE(form.interactionStates(), (QList<int>{0, 3, 1, 2}));
    QCOMPARE(form.contextEvents().size(), 4);
    QCOMPARE(form.contextEvents().at(1).size(), 1);
    // The top entry was not the one retired, so the current mode is unchanged.
    QVERIFY(form.isInInput());

    form.retireState(FglForm::InputArrayState); // not on the stack
    form.retireState(FglForm::NoState);         // the bottom entry stays
    QCOMPARE(form.interactionStates(), (QList<int>{0, 3, 1, 2}));
    // List i belongs to state i. A retireState that finds nothing to remove must leave both sides
    // alone, or later registrations would land under the wrong statement.
    QCOMPARE(form.contextEvents().size(), form.interactionStates().size());
}

// The flag is derived from the constructor's name, and the comparison respects case.
void TestFglForm::placeholderByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("placeholder") << "dummy_korvel" << true;
    QTest::newRow("case differs") << "Dummy_Korvel" << false;
    QTest::newRow("ordinary") << "w_master" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFglForm::placeholderByName()
{
    QFETCH(QString, name);
    QFETCH(bool, placeholder);
    FglForm form(name);
    QCOMPARE(form.isPlaceholder, placeholder);
}

void TestFglForm::propertyDefaults()
{
    FglForm form(QStringLiteral("w"));
    QCOMPARE(form.property("windowType").toString(), QString());
    QCOMPARE(form.property("sizable").toString(), QString());
    QCOMPARE(form.property("defaultStatusBar").toBool(), false);
    QCOMPARE(form.property("ringMenuPosition").toString(), QStringLiteral("right"));
    QCOMPARE(form.property("actionPanelPosition").toString(), QStringLiteral("right"));
    QCOMPARE(form.property("toolBarPosition").toString(), QStringLiteral("top"));
    // An undeclared property would give an invalid QVariant, so this proves the property exists
    // without fixing its value.
    QVERIFY(form.property("startMenuShortcut").isValid());
    QCOMPARE(form.property("position").toString(), QString());
}

// An absent key and a stored "-1" both mean the default "tree"; another value is handed back with
// its case kept.
void TestFglForm::startMenuPositionFromLocalSettings_data()
{
    QTest::addColumn<QString>("stored"); // empty: key absent
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QString() << "tree";
    QTest::newRow("minus one") << "-1"
                               << "tree";
    QTest::newRow("stored") << "Menu"
                            << "Menu";
}

void TestFglForm::startMenuPositionFromLocalSettings()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    if (stored.isEmpty())
        NYX::removeLocalSetting(QString(), QStringLiteral("startMenuPosition"));
    else
        NYX::writeLocalSetting(QString(), QStringLiteral("startMenuPosition"), stored);

    // The setting is in place before the form is built, so the test holds whether the form reads
    // it on construction or on request.
    FglForm form(QStringLiteral("w"));
    QCOMPARE(form.startMenuPosition(), expected);
    // The store outlives the form, so the value is removed to keep it from other tests.
    NYX::removeLocalSetting(QString(), QStringLiteral("startMenuPosition"));
}

void TestFglForm::propertyWrites()
{
    FglForm form(QStringLiteral("w"));
    // setProperty returns true only for a declared property that can be written, so this checks
    // the declaration as well. The position is stored in lower case, unlike that of the tool bar
    // below.
    QVERIFY(form.setProperty("ringMenuPosition", QStringLiteral("None")));
    QCOMPARE(form.ringMenuPosition(), QStringLiteral("none"));
    QVERIFY(form.setProperty("actionPanelPosition", QStringLiteral("LEFT")));
    QCOMPARE(form.actionPanelPosition(), QStringLiteral("left"));
    QVERIFY(form.setProperty("toolBarPosition", QStringLiteral("Bottom")));
    QCOMPARE(form.toolBarPosition(), QStringLiteral("Bottom")); // kept as written
    // The property shares its name with QWidget::windowType(). The write is accepted, but the
    // property still reads empty and the window flags stay as they were.
    QVERIFY(form.setProperty("windowType", QStringLiteral("modal")));
    QCOMPARE(form.property("windowType").toString(), QString());
    QCOMPARE(form.windowType(), Qt::Window); // the widget's own window type is untouched
}

// The states are 0 for none, 1 for MENU and 2 for INPUT. With both positions at "right", exactly
// one of the two is enabled: the ring menu in MENU, the panel otherwise.
void TestFglForm::checkStateEnabling_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("ringMenuPosition");
    QTest::addColumn<QString>("actionPanelPosition");
    QTest::addColumn<bool>("ringEnabled");
    QTest::addColumn<bool>("panelEnabled");

    QTest::newRow("menu") << 1 << "right"
                          << "right" << true << false;
    QTest::newRow("input") << 2 << "right"
                           << "right" << false << true;
    QTest::newRow("none state") << 0 << "right"
                                << "right" << false << true;
    // The ring menu's position decides the panel too: "none" for the panel alone does not disable it.
    QTest::newRow("input, panel none") << 2 << "right"
                                       << "none" << false << true;
    // Mixed case works because the setter stores the position in lower case. In MENU the panel is
    // off anyway, so with the ring menu gone both are disabled.
    QTest::newRow("ring none, menu") << 1 << "None"
                                     << "right" << false << false;
    QTest::newRow("ring none, input") << 2 << "None"
                                      << "right" << false << true;
    // Compare the two rows above with "input": one position at "none" leaves the panel enabled,
    // and it takes both to disable it.
    QTest::newRow("both none, input") << 2 << "none"
                                      << "none" << false << false;
}

void TestFglForm::checkStateEnabling()
{
    QFETCH(int, state);
    QFETCH(QString, ringMenuPosition);
    QFETCH(QString, actionPanelPosition);
    QFETCH(bool, ringEnabled);
    QFETCH(bool, panelEnabled);

    FglForm form(QStringLiteral("w"));
    auto *ringMenu = new RingMenu(&form);
    auto *panel = new ActionMenu(QString(), QString(), &form);
    // Both start as the opposite of what is expected, so checkState has to change them. In the row
    // "menu" the ring menu starts disabled and the panel enabled.
    ringMenu->setEnabled(!ringEnabled);
    panel->setEnabled(!panelEnabled);
    form.ringMenus.append(ringMenu);
    form.setActionPanel(panel);
    form.setRingMenuPosition(ringMenuPosition);
    form.setActionPanelPosition(actionPanelPosition);
    // State 0 is already the bottom entry of a new form, so pushing it would only stack a second
    // one.
    if (state != 0)
        form.pushInteractionState(state);

    form.checkState();
    QCOMPARE(ringMenu->isEnabled(), ringEnabled);
    QCOMPARE(panel->isEnabled(), panelEnabled);
}

void TestFglForm::setCurrentFocusSelectsFolderPage()
{
    FglForm form(QStringLiteral("w"));
    // A static label has no object name; the last step of this test depends on that.
    const QString label = QStringLiteral(R"(<Label text="Feld" posX="6" posY="0" gridWidth="4"/>)");
    form.setFormLayout(
        documentFrom(QStringLiteral("<Form><Folder><Page text=\"a\"><Grid>%1</Grid></Page><Page "
                                    "text=\"b\"><Grid>%2</Grid></Page></Folder></Form>")
                         .arg(editField("eins", 0) + label, editField("zwei", 1) + label)));
    auto *folder = form.formElements()->findChild<QTabWidget *>();
    QVERIFY(folder);
    QCOMPARE(folder->currentIndex(), 0);
    // fieldWidgets follows the order of the layout across pages, so index 1 is the field on page
    // "b".
    auto *zwei = qobject_cast<QWidget *>(form.fieldWidgets.at(1).data());
    auto *eins = qobject_cast<QWidget *>(form.fieldWidgets.at(0).data());

    Context context;
    form.setContext(&context);
    form.setCurrentFocus(zwei);
    // Focusing a field on a page that is not showing has to bring that page to the front, or the
    // user would type into a hidden field. The context is told of the widget too.
    QCOMPARE(folder->currentIndex(), 1);
    QCOMPARE(form.currentFocus(), zwei);
    QCOMPARE(context.lastFocus(), zwei);

    form.setCurrentFocus(eins);
    QCOMPARE(folder->currentIndex(), 0);

    // Without an object name it matches the first page holding any unnamed widget (the static labels).
    folder->setCurrentIndex(1);
    // It has no parent and is not part of the form: the page is looked up by object name, not by
    // parentage, so even this widget selects one.
    QWidget unnamed;
    form.setCurrentFocus(&unnamed);
    QCOMPARE(folder->currentIndex(), 0);
}

void TestFglForm::setCurrentFocusNullAndPendingFocus()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(
        documentFrom(QStringLiteral("<Form><Folder><Page text=\"a\"><Grid>%1</Grid></Page><Page "
                                    "text=\"b\"><Grid>%2</Grid></Page></Folder></Form>")
                         .arg(editField("eins", 0), editField("zwei", 1))));
    auto *folder = form.formElements()->findChild<QTabWidget *>();
    auto *eins = qobject_cast<QWidget *>(form.fieldWidgets.at(0).data());
    auto *zwei = qobject_cast<QWidget *>(form.fieldWidgets.at(1).data());

    form.setPendingFocus(zwei);
    form.setCurrentFocus(zwei);
    // A pending focus survives while the focus goes to that very widget; moving to another one, as
    // below, discards it.
    QCOMPARE(form.pendingFocus(), zwei); // the same widget keeps it
    form.setCurrentFocus(eins);
    QCOMPARE(form.pendingFocus(), nullptr);

    form.setPendingFocus(eins);
    // Page "b" is selected first, so that the check at the end can show that a null focus leaves
    // the page alone while it clears both current and pending focus.
    folder->setCurrentIndex(1);
    form.setCurrentFocus(nullptr);
    QCOMPARE(form.currentFocus(), nullptr);
    QCOMPARE(form.pendingFocus(), nullptr);
    QCOMPARE(folder->currentIndex(), 1);
}

void TestFglForm::layoutPlacement()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(QStringLiteral("<Form><Grid>%1</Grid></Form>").arg(editField("a", 0))));
    QVERIFY(!form.hasTable);
    QScrollArea *scroll = form.formScrollArea();
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), form.formElements());
    // With a resizable content widget the form is fitted to the width of the area, so there is no
    // horizontal bar.
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(form.formElements()->objectName(), QStringLiteral("viewport"));

    // The next layout replaces the first; a table is placed without a scroll area.
    QPointer<QScrollArea> oldScroll = scroll;
    // QPointer turns null when its object is destroyed, which lets the test see the old widgets
    // go.
    QPointer<QObject> oldField = form.fieldWidgets.at(0);
    form.setFormLayout(documentFrom(
        R"(<Form><Grid><Table tabName="s_t" pageSize="2"><TableColumn colName="x" fieldId="0"><Edit width="4"/></TableColumn></Table></Grid></Form>)"));
    QVERIFY(form.hasTable);
    QCOMPARE(form.formScrollArea(), nullptr);
    QVERIFY(form.formElements());
    QCOMPARE(form.fieldWidgets.size(), 1);
    QVERIFY(form.fieldWidgets.at(0) != oldField);
    // Widgets released with deleteLater() live until their DeferredDelete event is handled. No
    // event loop is running here, so the events are sent by hand; the null receiver means for all
    // objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!oldScroll);
    QVERIFY(!oldField);

    // A table under a ":" label is never built: the layout goes into a scroll area after all.
    form.setFormLayout(documentFrom(
        R"(<Form><Grid><Label text=":"><Table tabName="s_u" pageSize="1"><TableColumn colName="x" fieldId="0"><Edit width="4"/></TableColumn></Table></Label>)"
        R"(<FormField colName="a" fieldId="0"><Edit width="5" posX="0" posY="0" gridWidth="5"/></FormField></Grid></Form>)"));
    // hasTable follows what was built, not what the XML contains, and it has to fall back from the
    // true of the previous layout. The one field left is "a"; the column of the skipped table adds
    // none.
    QVERIFY(!form.hasTable);
    QVERIFY(form.formScrollArea());
    QCOMPARE(form.formScrollArea()->widget(), form.formElements());
    QCOMPARE(form.fieldWidgets.size(), 1);
}

void TestFglForm::layoutAfterMenuStandsLeftOfIt()
{
    // DISPLAY FORM after a MENU: the layout goes before the ring menu and the action panel in the
    // content row, with a scroll area and with a table alike.
    FglForm form(QStringLiteral("w"));
    // Both menus are created without a parent; handing them over is what puts them into the form.
    form.setMenu(new RingMenu);
    form.setActionMenu(new ActionMenu(QString(), QString()));
    // The content row is the first item of the parent's layout and is itself a layout. A smaller
    // index in it means further to the left.
    const auto rowIndexOf = [&form](QWidget *widget) {
        QLayout *row = widget->parentWidget()->layout()->itemAt(0)->layout();
        return row->indexOf(widget);
    };
    form.setFormLayout(documentFrom(QStringLiteral("<Form><Grid>%1</Grid></Form>").arg(editField("a", 0))));
    QVERIFY(rowIndexOf(form.formScrollArea()) < rowIndexOf(form.currentRingMenu()));
    QVERIFY(rowIndexOf(form.formScrollArea()) < rowIndexOf(form.actionPanel()));

    form.setFormLayout(documentFrom(
        R"(<Form><Grid><Table tabName="s_t" pageSize="2"><TableColumn colName="x" fieldId="0"><Edit width="4"/></TableColumn></Table></Grid></Form>)"));
    // A table layout has no scroll area, so the form elements stand in the row themselves.
    QVERIFY(rowIndexOf(form.formElements()) < rowIndexOf(form.currentRingMenu()));
}

void TestFglForm::layoutWidgetsReachStatusBar()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(QStringLiteral("<Form><Grid>%1</Grid></Form>").arg(editField("a", 0))));
    auto *edit = qobject_cast<LineEdit *>(form.fieldWidgets.at(0).data());
    QVERIFY(edit);
    // Emitted on the field's behalf: what is tested is the connection that setFormLayout makes
    // from the field to the status bar, which wraps the text in bold markup.
    Q_EMIT edit->error(QStringLiteral("Falscher Wert"));
    QCOMPARE(form.formStatusBar()->messageLabel()->text(), QStringLiteral("<strong> Falscher Wert</strong>"));
}

// In a container the key is the context id, with spaces turned into underscores, then "--" and the
// form name: "FIBU 01" and "kunde" give "FIBU_01--kunde". With no usable context the separator
// goes too, leaving "kunde".
void TestFglForm::settingsKey_data()
{
    QTest::addColumn<bool>("inContainer");
    QTest::addColumn<QString>("contextId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("container") << true << "FIBU 01"
                               << "FIBU_01--kunde";
    QTest::newRow("container without context") << true << ""
                                               << "kunde";
    QTest::newRow("corrupt context") << true << "0x0.7f"
                                     << "kunde";
    // Outside a container the context id is ignored even though it is set.
    QTest::newRow("free window") << false << "FIBU 01"
                                 << "kunde";
}

void TestFglForm::settingsKey()
{
    QFETCH(bool, inContainer);
    QFETCH(QString, contextId);
    QFETCH(QString, expected);
    FglForm form(QStringLiteral("w"));
    // The name is trimmed when it is set, so the blanks cannot get into the settings key.
    form.setFormName(QStringLiteral("  kunde "));
    QCOMPARE(form.formName(), QStringLiteral("kunde"));
    form.setInContainer(inContainer);
    form.setContainerContextId(contextId);
    QCOMPARE(form.settingsKey(), expected);
}

void TestFglForm::tabHosted()
{
    FglForm form(QStringLiteral("w"));
    // The top margin keeps room for the header bar. The pointer is fetched once, so switching has
    // to change this layout in place instead of building a new one.
    QLayout *frameLayout = form.centralWidget()->layout();
    QCOMPARE(frameLayout->contentsMargins().top(), FglForm::headerBarHeight);
    form.setTabHosted(true);
    QVERIFY(form.isTabHosted());
    QCOMPARE(frameLayout->contentsMargins().top(), 0);
    form.setTabHosted(false);
    QCOMPARE(frameLayout->contentsMargins().top(), FglForm::headerBarHeight);
}

void TestFglForm::readFormNameFromWorker()
{
    FglForm form(QStringLiteral("w"));
    form.setFormName(QStringLiteral("kunde"));
    NameReader reader(&form, 5000);
    reader.start();
    // The macro keeps processing events while it polls, and that lets the form's thread answer the
    // worker. A blocking wait() here would leave the request unserved.
    QTRY_VERIFY(reader.isFinished());
    QCOMPARE(reader.result, QStringLiteral("kunde"));
    // The form's thread cannot wait for itself to serve a request, so here the name has to be read
    // directly.
    QCOMPARE(FglForm::readFormName(&form), QStringLiteral("kunde")); // on the form's own thread
    QCOMPARE(FglForm::readFormName(nullptr), QString());
}

void TestFglForm::readFormNameIsBounded()
{
    FglForm form(QStringLiteral("w"));
    form.setFormName(QStringLiteral("kunde"));
    // The worker may wait 50 ms for an answer. The 10000 ms below merely keep the test from
    // hanging, and wait() runs no events, so the request stays unserved.
    NameReader reader(&form, 50);
    reader.start();
    // The GUI thread does not serve the call: the worker gives up on its own.
    QVERIFY(reader.wait(10000));
    QCOMPARE(reader.result, QString());
    // By now run() has returned, so the posted call must not touch anything that lived on the
    // worker's stack.
    QCoreApplication::processEvents(); // the late call still runs harmlessly
}

void TestFglForm::messageWithIconReusesLabels()
{
    FglForm form(QStringLiteral("w"));
    QVERIFY(!form.isWaitingForServer());
    // The status bar may hold labels of its own, so the test counts the difference and not the
    // total.
    const int before = form.statusBar()->findChildren<QLabel *>().size();

    form.setMessageWithIcon(QStringLiteral("Waiting for Server."), QStringLiteral(":pics/progressbar.gif"));
    QVERIFY(form.isWaitingForServer());
    const int after = form.statusBar()->findChildren<QLabel *>().size();
    QCOMPARE(after, before + 2);

    form.closeMessageWithIcon();
    QVERIFY(!form.isWaitingForServer());
    for (int i = 0; i < 3; ++i)
        form.setMessageWithIcon(QStringLiteral("still waiting"), QStringLiteral(":pics/progressbar.gif"));
    QVERIFY(form.isWaitingForServer()); // any text holding the word, whatever its case
    // Three more messages add neither a label nor a second movie: the two labels from the first
    // message are used again, even after closing.
    QCOMPARE(form.statusBar()->findChildren<QLabel *>().size(), after);
    QCOMPARE(form.statusBar()->findChildren<QMovie *>().size(), 1);

    // A text without the word ends the waiting state, with no call to closeMessageWithIcon.
    form.setMessageWithIcon(QStringLiteral("Fertig"), QString());
    QVERIFY(!form.isWaitingForServer());
}

void TestFglForm::helpButtonFollowsF1Action()
{
    FglForm form(QStringLiteral("w"));
    auto *other = new QAction(&form);
    other->setShortcut(QKeySequence(Qt::Key_F2));
    form.addAction(other);
    QVERIFY(form.helpButton()->isHidden());

    auto *help = new QAction(&form);
    // F1 is deliberately the second shortcut: QAction::shortcut() returns just the first, here F5,
    // so the form has to look through the whole list.
    help->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F1)});
    QSignalSpy triggered(help, &QAction::triggered);
    form.addAction(help);
    QVERIFY(!form.helpButton()->isHidden());
    form.helpButton()->click();
    QCOMPARE(triggered.size(), 1);

    // The action changes after it was added, so the form has to follow its changes and not just
    // look at it in addAction.
    help->setEnabled(false);
    QVERIFY(form.helpButton()->isHidden());
    // click() works on a hidden button too, so the unchanged count shows that a disabled action is
    // not triggered.
    form.helpButton()->click();
    QCOMPARE(triggered.size(), 1);
}

void TestFglForm::progressSlots()
{
    FglForm form(QStringLiteral("w"));
    // A child widget counts as visible only while its window is shown, so the form is shown before
    // the progress display is checked.
    form.show();
    StatusBar *bar = form.formStatusBar();
    form.showStatusProgress(QStringLiteral("Lade"));
    QVERIFY(bar->isProgressVisible());
    QCOMPARE(bar->progressLabel()->text(), QStringLiteral("Lade"));
    form.updateStatusProgress(30, QStringLiteral("30"));
    QCOMPARE(bar->progressBar()->value(), 30);
    form.hideStatusProgress();
    QVERIFY(!bar->isProgressVisible());

    // Another status bar is left alone.
    form.setStatusBar(new QStatusBar);
    form.showStatusProgress(QStringLiteral("x"));
    // A plain QStatusBar is not the form's own kind, so the accessor gives null and the progress
    // slots have to cope with that.
    QCOMPARE(form.formStatusBar(), nullptr);
}

QTEST_MAIN(TestFglForm)
#include "tst_fglform.moc"
