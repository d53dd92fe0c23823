// nyx-test: x11
#include "assist/autocomplete/autocompletepopup.h"
#include "assist/search/universalsearch.h"
#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "shell/keyrouting/applicationkeyfilter.h"
#include "shell/keyrouting/inputstatereport.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/fields/lineedit.h"
#include "windows/keyrouting/keyroutedecision.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both numbers go to startedScreenProgram() and name the one program that each test runs.
constexpr int kProgramId = 4;
constexpr int kProgramPid = 400;

// The main window's filter on the application object, as the start-up installs it.
class FilterHost : public QObject
{
public:
    // A true result stops the event before it reaches its target, so what the filter decides here
    // is what the widgets get to see.
    bool eventFilter(QObject *watched, QEvent *event) override { return filter.filter(watched, event); }
    ApplicationKeyFilter filter;
};

// A decision inside an INPUT field with the given changes.
struct Case
{
    // The defaults describe a plain "A" typed into a LineEdit during INPUT. A table row names just
    // the members that differ from this, in the order they are declared, as C++ requires.
    int key = Qt::Key_A;
    int modifiers = 0;
    int state = FglForm::InputState;
    bool inside = true;
    bool action = false;
    bool ringButton = false;
    bool popup = false;
    bool pulldown = false;
    bool search = false;
    QString focusClass = u"LineEdit"_s;
    bool editorAncestor = false;
};

// Copies a table row into the decision under test. Two flags are derived: a pulldown is also an
// open popup, so .pulldown = true sets popupOpen and popupIsFormPulldown, while .popup = true sets
// popupOpen alone.
KeyRouteDecision decisionOf(const Case &c)
{
    KeyRouteDecision d;
    d.key = c.key;
    d.modifiers = c.modifiers;
    d.interactionState = c.state;
    d.focusInsideForm = c.inside;
    d.hasShortcutAction = c.action;
    d.ringMenuButton = c.ringButton;
    d.popupOpen = c.popup || c.pulldown;
    d.popupIsFormPulldown = c.pulldown;
    d.searchVisible = c.search;
    d.focusClassName = c.focusClass;
    d.editorAncestor = c.editorAncestor;
    return d;
}

} // namespace

// Makes Case known to Qt's type system, so that QTest can keep it in a data column and QFETCH can
// take it out again.
Q_DECLARE_METATYPE(Case)

class TestKeyRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routes_data();
    void routes();
    void editorClassesTakeKeysDirectly_data();
    void editorClassesTakeKeysDirectly();

    // Qt Test runs this once before the first test function, while init() and cleanup() run around
    // every single one, the pure decision tests included.
    void initTestCase();
    void init();
    void cleanup();
    void keysTypedIntoABusyInputAreBufferedInOrderAndEchoed();
    void tabWhileBusyWaitsAndMovesAtTheNextWait();
    void autoRepeatedLettersPassButRepeatedDownIsBuffered();
    void releasingAHeldDownRefocusesAndSendsTheMovesOnce();
    void keysWhileBusy_data();
    void keysWhileBusy();
    void keysThatChooseInOpenProposalsSkipTheTypeAhead_data();
    void keysThatChooseInOpenProposalsSkipTheTypeAhead();
    void keysOfAnOpenMenuAreNotBuffered();
    void menuStateKeysAreNeverBuffered();
    void menuCommandKeyTriggersItsActionBeforeAnyShortcut();
    void functionKeyWithAFormActionTriggersItOnce();
    void functionKeyTypedBehindHeldKeysWaitsForThem();
    void lettersTypedWhileTheProgramAnswersAMoveStayWhenTheCursorArrives();
    void keysTypedIntoAnEarlierWindowReachTheCurrentField();
    void keyStateDumpShowsEachProgram();
    void selfTestWithoutProgramsSaysKeysAreDropped();

private:
    LineEdit *field(int index) const;
    void startInput(FglForm::InteractionState state = FglForm::InputState);

    // One filter serves all tests, so its memory of the last key carries over from one test to the
    // next.
    FilterHost m_host;
    std::unique_ptr<ScreenHandler> m_handler;
    // Points to a form of the program in m_handler. It must be cleared together with the handler,
    // as the form does not outlive its program.
    FglForm *m_form = nullptr;
};

// Each row gives a situation, the route number expected from classify(), and whether the key is
// buffered or is a menu command. The rows also fix the order of the checks: where two conditions
// hold together, the smaller number wins.
void TestKeyRouting::routes_data()
{
    QTest::addColumn<Case>("input");
    QTest::addColumn<int>("route");
    QTest::addColumn<bool>("buffers");
    QTest::addColumn<bool>("menuCommand");

    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("letter in input") << Case{} << 6 << true << false;
    QTest::newRow("shifted letter") << Case{.modifiers = shift} << 6 << true << false;
    QTest::newRow("ctrl letter") << Case{.modifiers = ctrl} << 6 << false << false;
    QTest::newRow("alt letter") << Case{.modifiers = int(Qt::AltModifier)} << 6 << false << false;
    QTest::newRow("letter in construct") << Case{.state = FglForm::ConstructState} << 6 << true << false;
    QTest::newRow("letter in input array") << Case{.state = FglForm::InputArrayState} << 6 << true << false;
    // The route is the same as in an INPUT, but the letter is not buffered, since nothing can be
    // typed in this state.
    QTest::newRow("letter in display array")
        << Case{.state = FglForm::DisplayArrayState} << 6 << false << false;
    QTest::newRow("letter outside the form") << Case{.inside = false} << 6 << false << false;
    QTest::newRow("tab is not printable") << Case{.key = Qt::Key_Tab} << 6 << false << false;
    // The key code of Ü is 0xDC and lies within Latin-1, whereas Qt's code for Tab lies far above
    // it.
    QTest::newRow("umlaut is latin-1") << Case{.key = Qt::Key_Udiaeresis} << 6 << true << false;
    QTest::newRow("menu state") << Case{.state = FglForm::MenuState} << 5 << false << true;
    // Route 0 leaves the key to the popup, yet it still counts as a menu command. The two rows
    // that follow show the limits: Escape does not count, nor does a key over some other popup.
    QTest::newRow("menu key over the form's pulldown")
        << Case{.state = FglForm::MenuState, .pulldown = true} << 0 << false << true;
    QTest::newRow("escape over the form's pulldown")
        << Case{.key = Qt::Key_Escape, .state = FglForm::MenuState, .pulldown = true} << 0 << false << false;
    QTest::newRow("other popup in menu")
        << Case{.state = FglForm::MenuState, .popup = true} << 0 << false << false;
    QTest::newRow("search visible") << Case{.search = true} << 1 << false << false;
    // Popup and search are both set, and 0 is expected, not 1: the popup is asked first.
    QTest::newRow("popup before search") << Case{.popup = true, .search = true} << 0 << false << false;
    QTest::newRow("editor class") << Case{.focusClass = u"MarkdownEditor"_s} << 2 << false << false;
    QTest::newRow("inside an editor window") << Case{.editorAncestor = true} << 2 << false << false;
    QTest::newRow("f5 with action") << Case{.key = Qt::Key_F5, .action = true} << 3 << false << false;
    QTest::newRow("f35 with action") << Case{.key = Qt::Key_F35, .action = true} << 3 << false << false;
    QTest::newRow("escape with action") << Case{.key = Qt::Key_Escape, .action = true} << 3 << false << false;
    QTest::newRow("f5 without action") << Case{.key = Qt::Key_F5} << 6 << false << false;
    // The action counts while the focus is inside the form. Outside it, F5 falls through to 6.
    QTest::newRow("f5 with action outside")
        << Case{.key = Qt::Key_F5, .inside = false, .action = true} << 6 << false << false;
    QTest::newRow("f5 action in menu")
        << Case{.key = Qt::Key_F5, .state = FglForm::MenuState, .action = true} << 3 << false << false;
    // Return is no printable letter, but on a ring button it is buffered all the same. With Shift
    // held, as two rows below, it is neither routed to the button nor buffered.
    QTest::newRow("return on ring button")
        << Case{.key = Qt::Key_Return, .ringButton = true} << 4 << true << false;
    QTest::newRow("enter on ring button in menu")
        << Case{.key = Qt::Key_Enter, .state = FglForm::MenuState, .ringButton = true} << 4 << true << false;
    QTest::newRow("shift return on ring button")
        << Case{.key = Qt::Key_Return, .modifiers = shift, .ringButton = true} << 6 << false << false;
    // Both an editor class and a shortcut action apply here. The editor gets the key, so F5 in an
    // editor does not trigger the form's action.
    QTest::newRow("editor before shortcut")
        << Case{.key = Qt::Key_F5, .action = true, .focusClass = u"HtmlEditor"_s} << 2 << false << false;
}

void TestKeyRouting::routes()
{
    QFETCH(Case, input);
    QFETCH(int, route);
    QFETCH(bool, buffers);
    QFETCH(bool, menuCommand);
    const KeyRouteDecision decision = decisionOf(input);
    QCOMPARE(decision.classify(), route);
    // Ties the two answers together: a form shortcut is reported for route 3 and for no other row.
    QCOMPARE(decision.isFormShortcut(), route == 3);
    QCOMPARE(decision.wantsBuffering(), buffers);
    QCOMPARE(decision.isMenuCommandKey(), menuCommand);
}

void TestKeyRouting::editorClassesTakeKeysDirectly_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("direct");
    for (const char *name :
         {"TextEditorWidget", "WebBrowser", "MarkdownEditor", "HtmlEditor", "AiAssistantPanel"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // The remaining names must not match. The comparison takes the whole name with its case, so
    // "webbrowser" fails, and so does "HtmlEditorDialog", which merely begins with a known name.
    QTest::newRow("field") << u"LineEdit"_s << false;
    QTest::newRow("case matters") << u"webbrowser"_s << false;
    QTest::newRow("prefix only") << u"HtmlEditorDialog"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestKeyRouting::editorClassesTakeKeysDirectly()
{
    QFETCH(QString, className);
    QFETCH(bool, direct);
    QCOMPARE(takesKeysDirectly(className), direct);
}

void TestKeyRouting::initTestCase()
{
    // A filter on the application object sees the events of every object in the main thread before
    // the object does, so one installation covers the windows of all tests.
    qApp->installEventFilter(&m_host);
}

void TestKeyRouting::init()
{
    // The order matters: the program has to exist before a window can be opened in it, and the
    // form is current only after that.
    m_handler = startedScreenProgram(kProgramId, kProgramPid);
    openWindowWithFixtureForm(*m_handler, u"w_order"_s, u"f_order"_s, u"typeahead_form.xml"_s);
    m_form = m_handler->currentForm();
    // startInput() puts both fields into the statement, and the tests move between them, so a form
    // with fewer than two would be useless here.
    QVERIFY(m_form && field(0) && field(1));
}

void TestKeyRouting::cleanup()
{
    // The handler may already be gone, as after the self-test case. Otherwise its windows are
    // closed first, while the program behind them still exists.
    if (m_handler)
        m_handler->closeAllWindows();
    m_handler.reset();
    m_form = nullptr;
}

LineEdit *TestKeyRouting::field(int index) const
{
    // value() returns null for an index out of range where at() would assert, which lets init()
    // test for a missing field.
    return m_form->formElements()->findChildren<LineEdit *>().value(index);
}

void TestKeyRouting::startInput(FglForm::InteractionState state)
{
    // ConstructState starts a CONSTRUCT and every other state an INPUT. The check fails here if
    // the statement cannot be armed, but the calling test still continues.
    QVERIFY(armStatementOnFields(*m_handler, state == FglForm::ConstructState ? u"CONSTRUCT"_s : u"INPUT"_s,
                                 {field(0), field(1)}));
}

void TestKeyRouting::keysTypedIntoABusyInputAreBufferedInOrderAndEchoed()
{
    startInput();
    // With this flag off the form is not waiting for input, which is how these tests play a busy
    // program.
    m_form->b_getch_swin = false;
    // Without a 4GL current field the replay keeps everything, so the buffer can be looked at.
    m_form->clearFieldFocus();
    // Keys through the window system, as the user's keyboard delivers them.
    for (char letter : {'a', 'b', 'c'})
        QTest::keyClick(m_form->windowHandle(), letter);
    // This is a reference to the live buffer, not a copy, so the count of 0 at the end is read
    // from the same object after the replay. Three clicks give three entries: the releases are not
    // held.
    const TypeAheadBuffer &held = m_handler->typeAhead().buffer();
    QCOMPARE(held.count(), 3);
    QCOMPARE(held.at(0)->text() + held.at(1)->text() + held.at(2)->text(), u"abc"_s);
    // The held entries do not claim to come from the window system, although the clicks were sent
    // to the native window.
    QVERIFY(!held.at(0)->spontaneous());
    QVERIFY(m_form->userActionPending);
    QCOMPARE(field(0)->text(), QString());

    // The form drops keys while disarmed: only the echo of the replay puts them into the field.
    m_form->setCurrentFocus(field(0));
    // The same replay kept all three keys while there was no current field. Now that one is set,
    // it empties the buffer.
    m_handler->replayKeyboard();
    QCOMPARE(field(0)->text(), u"abc"_s);
    QCOMPARE(held.count(), 0);
}

// The echo stops at the first key that would leave the field. "a" goes straight into the first
// field, while Tab waits and keeps "b" behind it, because "b" belongs to the field that Tab leads
// to.
void TestKeyRouting::tabWhileBusyWaitsAndMovesAtTheNextWait()
{
    startInput();
    m_form->b_getch_swin = false;
    QTest::keyClick(m_form->windowHandle(), Qt::Key_A);
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(m_form->windowHandle(), Qt::Key_B);
    QTRY_COMPARE(field(0)->text(), u"a"_s);
    QTest::qWait(0);
    // Two entries are left, Tab and "b". Were the echo to go on past Tab, "b" would land in the
    // first field.
    QCOMPARE(m_handler->typeAhead().buffer().count(), 2);
    QCOMPARE(field(1)->text(), QString());

    // The program waits for input again: the held Tab moves the cursor, and "b" then reaches the
    // second field.
    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(field(0)->text(), u"a"_s);
    QCOMPARE(field(1)->text(), u"b"_s);
}

// Three presses are sent and two are held: the first "x" and the repeated Down. The repeated "x"
// is not buffered, so a letter held down does not pile up while the program is busy.
void TestKeyRouting::autoRepeatedLettersPassButRepeatedDownIsBuffered()
{
    startInput();
    m_form->b_getch_swin = false;
    m_form->clearFieldFocus();
    // The second argument asks for a press and the last one marks auto-repeat. This first press is
    // an ordinary one.
    QTest::simulateEvent(m_form->windowHandle(), true, Qt::Key_X, Qt::NoModifier, u"x"_s, false);
    QVERIFY(!m_host.filter.lastKeyWasAutoRepeat());
    QTest::simulateEvent(m_form->windowHandle(), true, Qt::Key_X, Qt::NoModifier, u"x"_s, true);
    QTest::simulateEvent(m_form->windowHandle(), true, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QVERIFY(m_host.filter.lastKeyWasAutoRepeat());
    const TypeAheadBuffer &held = m_handler->typeAhead().buffer();
    QCOMPARE(held.count(), 2);
    QCOMPARE(held.at(0)->key(), int(Qt::Key_X));
    QVERIFY(!held.at(0)->isAutoRepeat());
    QCOMPARE(held.at(1)->key(), int(Qt::Key_Down));
    QVERIFY(held.at(1)->isAutoRepeat());
}

void TestKeyRouting::releasingAHeldDownRefocusesAndSendsTheMovesOnce()
{
    startInput();
    // Registers four blocks in the order B0, A0, B1, A1: one before and one after each field, with
    // the field's index in the id.
    for (int i : {0, 1}) {
        for (const auto type : {Fgl::BeforeField, Fgl::AfterField}) {
            Fgl::Event block;
            block.type = type;
            block.id = (type == Fgl::BeforeField ? u"B%1"_s : u"A%1"_s).arg(i);
            block.attribute = field(i)->objectName();
            m_form->addFormEvent(block);
        }
    }
    // The spy is created after the blocks are registered and before the first key, so it counts
    // the replies to the keys alone.
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);

    // The key repeats: the cursor moves on at once, and the blocks it passes wait for the key's end.
    QTest::simulateEvent(m_form->windowHandle(), true, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QTRY_COMPARE(m_form->currentFieldWidget(), static_cast<QWidget *>(field(1)));
    // Lets queued work run first. Without it, a count of 0 could just mean that a reply had not
    // been sent yet.
    QTest::qWait(0);
    QCOMPARE(replies.count(), 0);

    // Let go: the field has the keyboard, and one reply (a batch) lists the blocks passed.
    field(0)->setFocus();
    // The keyboard was put back on the first field just above, so finding it on the second one
    // afterwards shows that the release moved it there.
    QTest::simulateEvent(m_form->windowHandle(), false, Qt::Key_Down, Qt::NoModifier, QString(), false);
    QVERIFY(!m_host.filter.lastKeyWasAutoRepeat());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field(1)));
    QTRY_COMPARE(replies.count(), 1);
    // The first index picks the signal, the second its first argument. Going from field 0 to field
    // 1 leaves one and enters the other, hence A0, B1 and a count of 2. B0 and A1 are not passed.
    const QString reply = replies.at(0).at(0).toString();
    QVERIFY2(reply.contains(u"ID=\"A0\""_s) && reply.contains(u"ID=\"B1\""_s) &&
                 reply.contains(u"MAXCNT=\"2\""_s),
             qPrintable(reply));

    // A second release is no end of a held key.
    QTest::simulateEvent(m_form->windowHandle(), false, Qt::Key_Down, Qt::NoModifier, QString(), false);
    QTest::qWait(0);
    QCOMPARE(replies.count(), 1);
}

// Each row names a key with its modifiers, whether the press must end up in the buffer while the
// program is busy, and whether the search must open.
void TestKeyRouting::keysWhileBusy_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("buffered");
    QTest::addColumn<bool>("search");
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true << false;
    QTest::newRow("Shift+Return passes") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
    QTest::newRow("Ctrl+K opens the search") << int(Qt::Key_K) << int(Qt::ControlModifier) << false << true;
    // One extra modifier makes the difference: with Shift added the keys no longer open the search
    // and are held like other keys.
    QTest::newRow("Ctrl+Shift+K is no search")
        << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << true << false;
    // Neither buffered nor a search: the filter lets this key through even while the program is
    // busy.
    QTest::newRow("Ctrl+W is the navigator's")
        << int(Qt::Key_W) << int(Qt::ControlModifier) << false << false;
}

void TestKeyRouting::keysThatChooseInOpenProposalsSkipTheTypeAhead_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("proposals"); // 0: none shown; 1: shown for the field being typed in; 2: for another
    QTest::addColumn<bool>("buffered");
    QTest::newRow("Down, proposals of the field") << int(Qt::Key_Down) << 1 << false;
    QTest::newRow("Return, proposals of the field") << int(Qt::Key_Return) << 1 << false;
    QTest::newRow("Escape, proposals of the field") << int(Qt::Key_Escape) << 1 << false;
    // A letter does not choose anything in the list, so it is held even when the proposals belong
    // to the field being typed in.
    QTest::newRow("a letter, proposals of the field") << int(Qt::Key_A) << 1 << true;
    QTest::newRow("Down, proposals of another field") << int(Qt::Key_Down) << 2 << true;
    QTest::newRow("Return, proposals of another field") << int(Qt::Key_Return) << 2 << true;
    // The counterpart to the first row: the same key is held once no list is open, so it is the
    // list that makes the exception.
    QTest::newRow("Down, no proposals") << int(Qt::Key_Down) << 0 << true;
}

void TestKeyRouting::keysThatChooseInOpenProposalsSkipTheTypeAhead()
{
    QFETCH(int, key);
    QFETCH(int, proposals);
    QFETCH(bool, buffered);
    startInput();
    m_form->b_getch_swin = false;
    m_form->clearFieldFocus();
    // clearFieldFocus() took away the form's current field, while this sets Qt's keyboard focus.
    // Both are needed: the first keeps keys in the buffer, the second decides which field is being
    // typed in.
    field(0)->setFocus();
    QTRY_VERIFY(field(0)->hasFocus());
    AutocompletePopup list;
    if (proposals > 0) {
        // The keyboard is in the first field, so 1 attaches the list to the field being typed in
        // and 2 to its neighbour. With 0 the list is never shown.
        list.attachToField(proposals == 1 ? field(0) : field(1), u"kunden"_s, m_handler.get());
        list.show();
    }
    QTest::keyClick(m_form->windowHandle(), Qt::Key(key));
    // The replay hands held keys to the field past its filters, where the proposals would never see them;
    // the keys of any other field are type-ahead as ever.
    QCOMPARE(m_handler->typeAhead().buffer().count() > 0, buffered);
}

void TestKeyRouting::keysWhileBusy()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, buffered);
    QFETCH(bool, search);
    startInput();
    m_form->b_getch_swin = false;
    // Without a 4GL current field the replay keeps everything, so the buffer can be looked at.
    m_form->clearFieldFocus();
    QTest::keyClick(m_form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The instance may not exist yet, so it is tested before it is asked for its visibility. A
    // search that was never created counts as closed.
    QCOMPARE(UniversalSearch::instance() && UniversalSearch::instance()->isVisible(), search);
    if (search)
        UniversalSearch::instance()->hide();
    // The presses of the modifier keys themselves are held like any key; only the key itself counts.
    const TypeAheadBuffer &held = m_handler->typeAhead().buffer();
    int keys = 0;
    for (int i = 0; i < held.count(); ++i) {
        if (held.at(i)->key() == key)
            ++keys;
    }
    QCOMPARE(keys, buffered ? 1 : 0);
}

void TestKeyRouting::keysOfAnOpenMenuAreNotBuffered()
{
    // The user opened a menu over a busy INPUT (a context menu, the start menu bar): its keys are its own.
    startInput();
    m_form->b_getch_swin = false;
    // The menu is a local object with the form as parent. It is destroyed at the end of the test
    // and thereby taken off the form, before cleanup() closes the window.
    QMenu menu(m_form);
    menu.addAction(u"Eins"_s);
    QAction *second = menu.addAction(u"Zwei"_s);
    QSignalSpy chosen(&menu, &QMenu::triggered);
    // popup() returns at once, whereas exec() would block here and the keys below would never be
    // sent.
    menu.popup(m_form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The first Down selects "Eins", the second "Zwei", and Return chooses it. A press swallowed
    // by the buffer would make the result differ from the second action.
    QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu.windowHandle(), Qt::Key_Return);
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<QAction *>(), second);
}

void TestKeyRouting::menuStateKeysAreNeverBuffered()
{
    startInput();
    // Switches the running form from INPUT to MENU. The check below makes sure that the state
    // really changed, as otherwise the key would be tested in the wrong one.
    m_handler->setFormOpts(u"MENU"_s, true, 0);
    QCOMPARE(m_form->currentMode(), int(FglForm::MenuState));
    m_form->b_getch_swin = false;
    field(0)->setFocus();
    // The program is busy, which in an INPUT would put this letter into the buffer; in MENU state
    // nothing may be held.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Q);
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
}

void TestKeyRouting::menuCommandKeyTriggersItsActionBeforeAnyShortcut()
{
    startInput();
    // The command list links Ctrl-P to the name "Drucken". The print action is given no shortcut
    // in this test, so the key has to find it through this list.
    m_handler->parseXmlFile(u"<Commands><Shortcut name=\"Drucken\" shortcut=\"Ctrl-P\"/></Commands>"_s);
    auto *print = new Action(u"drucken"_s, u"Drucken"_s, m_form);
    m_form->addAction(print);
    // The counters are captured by reference. They stay valid because the keys that trigger the
    // actions are all sent within this function.
    int printed = 0;
    connect(print, &QAction::triggered, this, [&printed] { ++printed; });
    // A shortcut of the window on the same keys must not take them first.
    auto *other = new QAction(u"other"_s, m_form);
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_form->addAction(other);
    int others = 0;
    connect(other, &QAction::triggered, this, [&others] { ++others; });

    // Outside MENU the command's keys are no menu command.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printed, 0);
    QCOMPARE(others, 1);

    m_handler->setFormOpts(u"MENU"_s, true, 0);
    QCOMPARE(m_form->currentMode(), int(FglForm::MenuState));
    field(0)->setFocus();
    // The same keys as before with the opposite result: print goes from 0 to 1, while the window's
    // own shortcut stays at its 1 from the INPUT.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printed, 1);
    QCOMPARE(others, 1);

    // A disabled command action is passed over; the key is still the menu's.
    print->setEnabled(false);
    // Both counts stay as they are. The key does not fall back to the other action, although that
    // one has the same shortcut and is enabled.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printed, 1);
    QCOMPARE(others, 1);
}

void TestKeyRouting::functionKeyWithAFormActionTriggersItOnce()
{
    startInput();
    auto *action = new QAction(u"f5"_s, m_form);
    action->setShortcut(QKeySequence(Qt::Key_F5));
    m_form->addAction(action);
    int triggered = 0;
    connect(action, &QAction::triggered, this, [&triggered] { ++triggered; });
    // The filter looks for the form's action, and Qt has shortcut handling of its own. A count of
    // 1 shows that the two do not both trigger it.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_F5);
    QCOMPARE(triggered, 1);
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
}

// "a", Tab, "b" and F12 (accept) typed while the program is busy: the accept comes after the keys before
// it, so it carries "b" in the second field instead of leaving it behind.
void TestKeyRouting::functionKeyTypedBehindHeldKeysWaitsForThem()
{
    startInput();
    // A precondition for the rest: without an enabled action on F12 the key would send no accept,
    // and the waiting checked below would prove nothing.
    QVERIFY(m_form->enabledActionForShortcut(QKeySequence(Qt::Key_F12)));
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    // Takes the oldest reply out of the spy, so a second call reads the next one. No reply gives
    // an empty list and any reply other than ACCEPT a marker text; both differ from the expected
    // field values.
    const auto acceptedValues = [&replies]() -> QStringList {
        if (replies.isEmpty())
            return {};
        QDomDocument reply;
        reply.setContent(replies.takeFirst().first().toString());
        if (reply.documentElement().attribute(u"ID"_s) != u"ACCEPT"_s)
            return {u"not an accept"_s};
        QStringList values;
        const QDomNodeList fields = reply.elementsByTagName(u"SV"_s);
        for (int i = 0; i < fields.size(); ++i)
            values.append(fields.at(i).toElement().text());
        return values;
    };

    m_form->b_getch_swin = false;
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_B, Qt::Key_F12})
        QTest::keyClick(m_form->windowHandle(), key);
    QTest::qWait(0);
    // An accept at this point would have gone out before "b" reached its field.
    QVERIFY(replies.isEmpty());
    QCOMPARE(m_handler->typeAhead().buffer().count(), 3); // "a" was echoed; Tab holds "b" and F12

    // The held keys now run in the order typed: Tab moves on, "b" goes into the second field and
    // F12 accepts, so the reply carries "a" and "b".
    m_handler->waitForEvent();
    QCOMPARE(acceptedValues(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);

    // With nothing held, the key acts at once.
    m_handler->waitForEvent();
    // Nothing was typed since the first accept, so the values are the same. What differs is that
    // the reply is there right after the key, with no further wait.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_F12);
    QCOMPARE(acceptedValues(), (QStringList{u"a"_s, u"b"_s}));
}

void TestKeyRouting::lettersTypedWhileTheProgramAnswersAMoveStayWhenTheCursorArrives()
{
    startInput();
    // Gives the first field an AFTER FIELD event, so leaving it needs an answer from the program.
    // The second field gets a value, so that there is something to mark.
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(0)->objectName(), u"11"_s);
    m_handler->setFieldBuffer({field(1)->objectName()}, {u"Meier"_s}, 0);
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    // Tab runs the AFTER FIELD: the program answers it while the user goes on typing into the field
    // entered, whose value is marked when the cursor arrives.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Tab);
    QCOMPARE(replies.size(), 1);
    // Sending the reply has made the form busy: the test does not switch the flag off itself here.
    QVERIFY(!m_form->b_getch_swin);
    QTest::keyClick(m_form->windowHandle(), Qt::Key_O);
    // The letter is added behind the existing value: "Meier" becomes "Meiero".
    QCOMPARE(field(1)->text(), u"Meiero"_s);

    // The cursor arrives officially now. If the value were marked again at this point, the next
    // letter would replace it and leave "n" where "Meieron" is expected.
    m_handler->waitForEvent();
    QTRY_COMPARE(QApplication::focusWidget(), field(1));
    QTest::qWait(0);
    QTest::keyClick(m_form->windowHandle(), Qt::Key_N);
    QCOMPARE(field(1)->text(), u"Meieron"_s);

    // A value the program puts in is marked again when the cursor enters, so typing replaces it.
    m_handler->setFieldBuffer({field(0)->objectName()}, {u"4711"_s}, 0);
    m_handler->setFieldFocus(field(0)->objectName());
    m_handler->waitForEvent();
    QTRY_COMPARE(QApplication::focusWidget(), field(0));
    // The whole value is marked once the cursor is there, so the single 9 replaces 4711 and is not
    // added to it.
    QTRY_VERIFY(field(0)->hasSelectedText());
    QTest::keyClick(m_form->windowHandle(), Qt::Key_9);
    QCOMPARE(field(0)->text(), u"9"_s);
}

void TestKeyRouting::keysTypedIntoAnEarlierWindowReachTheCurrentField()
{
    startInput();
    // Kept under a name of its own, because two forms are open from here on and field() reads from
    // the first one.
    LineEdit *earlier = field(0);
    QTRY_COMPARE(QApplication::focusWidget(), earlier);

    // The program opens its next window and starts an INPUT there, while the keyboard is still in the
    // window it opened first.
    openWindowWithFixtureForm(*m_handler, u"w_next"_s, u"f_next"_s, u"typeahead_form.xml"_s);
    FglForm *next = m_handler->currentForm();
    // The new form has to be a different one, or the keys below would simply stay in the window
    // they were typed into.
    QVERIFY(next && next != m_form);
    QList<LineEdit *> fields = next->formElements()->findChildren<LineEdit *>();
    // The INPUT is set up by hand, because startInput() takes its fields from m_form, the earlier
    // window.
    m_handler->setFormOpts(u"INPUT"_s, true, 0);
    m_handler->getCurrentContext()->addField(fields.at(0));
    next->setCurrentFocus(fields.at(0));
    // Confirms the starting point: the earlier window is still the active one, although the
    // program's current form has changed.
    QCOMPARE(QApplication::activeWindow(), m_form);

    // Sent to the earlier window's handle. The letter has to turn up in the new form's field and
    // leave the old one empty.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_X);
    QCOMPARE(earlier->text(), QString());
    QCOMPARE(fields.at(0)->text(), u"x"_s);
}

void TestKeyRouting::keyStateDumpShowsEachProgram()
{
    startInput();
    m_form->b_getch_swin = false;
    // Puts one Tab straight into the buffer without going through the filter, so the report below
    // must say keybuffer=1.
    m_handler->typeAhead().buffer().append(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    // Runs the watchdog's check by hand before the dump is taken, so that the report has a
    // watchdog line to show.
    m_handler->checkInputWatchdog();
    const QString text = NYX::InputStateReport::dumpInputState();
    QVERIFY2(text.startsWith(u"----- input state -----\nfocusWidget : Edit name='ordref'"_s),
             qPrintable(text));
    QVERIFY(text.contains(u"\nfocus owner : handler "_s));
    // The owner must be found from the focused widget itself. This remark would mean that the
    // active window had been used in its place.
    QVERIFY(!text.contains(u"(via active-window fallback)"_s));
    QVERIFY(text.contains(u"\nhandlers    : 1\n"_s));
    QVERIFY(text.contains(u"form='f_order' armed(b_getch_swin)=NO keybuffer=1 currentField=Edit 'ordref'"_s));
    QVERIFY(text.contains(u"   <== focus here\n"_s));
    QVERIFY(text.contains(u"        watchdog: "_s));
}

void TestKeyRouting::selfTestWithoutProgramsSaysKeysAreDropped()
{
    // Ends the program within the test. cleanup() then finds no handler and skips closing the
    // windows.
    m_handler->closeAllWindows();
    m_handler.reset();
    m_form = nullptr;
    NYX::InputStateReport::selfTestReport();
    const QDir folder(NYX::pendingIncidentDir());
    const QStringList files = folder.entryList({u"selftest_*.log"_s}, QDir::Files);
    // Exactly one log is expected, so the folder must hold none from an earlier run when the test
    // starts.
    QCOMPARE(files.size(), 1);
    QFile file(folder.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The report is read as UTF-8, since the text checked below contains a dash outside ASCII.
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(
        text.startsWith(u"MANUAL SELF-TEST: immediate error reporting check from the running NYX5 client.\n"
                        "----- input state -----\n"_s),
        qPrintable(text));
    QVERIFY(text.contains(u"\nroutes to   : *** NO ScreenHandler — keystrokes are DROPPED ***\n"_s));
    // The owner line and this count have to agree: no handlers are left, so there is nowhere to
    // send a key.
    QVERIFY(text.contains(u"\nhandlers    : 0\n"_s));
    QVERIFY(text.contains(u"----- recent protocol exchanges (newest last) -----\n"_s));
}

QTEST_MAIN(TestKeyRouting)
#include "tst_keyrouting.moc"
