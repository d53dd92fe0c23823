// nyx-test: x11
#include "core/incident/incidentreporter.h"
#include "documents/editor/texteditorwidget.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "protocol/dispatch/exchangefolder.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/screenhandler.h"
#include "screen/typeahead/inputwatchdog.h"
#include "screen/typeahead/typeaheadreplay.h"
#include "support/stderrcapture.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Plays key presses into a ScreenHandler whose form is not armed and checks which take effect at
// once, which stay in the buffer, and how they come out once waitForEvent() arms the form. init()
// builds the shared state: an INPUT over two fields, armed once and then made busy by clearing
// b_getch_swin. The timing tests use m_now as the clock and move it by hand, so limits of seconds
// or minutes pass without real waiting. Results are read from field texts, the buffer count, the
// collected toasts and the incident files on disk.
constexpr int kProgramId = 9;
constexpr int kProgramPid = 900;

// One key press as the key filter copies it into the buffer.
struct Key
{
    // Plain values instead of a QKeyEvent, so that a QList<Key> can be copied into test data rows;
    // type() and hold() build the event.
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Keys without a character, such as Tab in these tests, leave the text empty.
Key keyPress(int key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return Key{key, text, modifiers};
}

// One call of the watchdog's toast sink, kept so that tests can check text, type and duration
// afterwards.
struct Toast
{
    QString text;
    int type;
    int durationMs;
};

// The underscore after the kind matters: without it "inputfreeze" would also match the
// "inputfreezefollowup" files. A directory that does not exist gives an empty list.
QStringList incidentFiles(const QString &kind)
{
    return QDir(NYX::pendingIncidentDir()).entryList({kind + u"_*.log"_s}, QDir::Files, QDir::Name);
}

// Takes the last file in name order. The result is empty both when there is no such report and
// when it cannot be opened, so tests for absence use incidentFiles() or expect an empty text.
QString readIncident(const QString &kind)
{
    const QStringList files = incidentFiles(kind);
    if (files.isEmpty())
        return QString();
    QFile file(NYX::pendingIncidentDir() + u'/' + files.last());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Lets a list of keys be a test data column for addColumn() and QFETCH. The macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Key>)

// Keys typed while the program is busy: echo, hold and replay in order, and the watchdog that frees a
// wedged keyboard.
class TestTypeAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the keys or modes of the one before.
    void init();
    void cleanup();

    void lettersTypedIntoABusyInputAreEchoedAtOnce();
    void tabHoldsTheRestUntilTheFormIsArmed();
    void keysThatWaitForTheProgram_data();
    void keysThatWaitForTheProgram();
    void noCurrentFieldKeepsTheKeys();
    void inputArrayEchoesIntoTheCellAndMovesRowsOnceArmed();
    void autoNextFieldFilledByTypeAheadPassesTheRestOn_data();
    void autoNextFieldFilledByTypeAheadPassesTheRestOn();
    void overwriteModeAppliesToTypeAhead_data();
    void overwriteModeAppliesToTypeAhead();

    void wedgedKeyboardWarnsThenRecoversAndReportsOnlyTheKeyCount();
    void actionWithoutKeysRecoversOnlyAfterTheLongerLimit();
    void armingAfterTheWarningTellsTheUserInputIsBack();
    void followUpVerdictDependsOnHowSoonTheUserActs_data();
    void followUpVerdictDependsOnHowSoonTheUserActs();
    void loadingBarShowsOnlyAfterAShortWaitAndGoesWhenArmed();
    void anOpenTextEditorIsNoWedgedKeyboard();

private:
    LineEdit *field(int index) const;
    // Appends one key and replays at once, then the next, as if the user typed them one by one.
    // Which keys stay in the buffer is decided key by key.
    void type(const QList<Key> &keys);
    // Keys the key filter buffered without a replay yet (all of them reach an armed form at once).
    void hold(const QList<Key> &keys);
    static QList<Key> letters(const QString &text);
    void advance(qint64 ms) { m_now += ms; }
    // Ticks the watchdog until it has held the keyboard for elapsed ms (first tick notes the start).
    void holdFor(qint64 elapsedMs);

    std::unique_ptr<ScreenHandler> m_handler;
    FglForm *m_form = nullptr;
    // Time in milliseconds as the watchdog reads it, and the loading bar where a test sets its
    // clock. init() does not reset it, so it runs on from test to test; only differences count.
    qint64 m_now = 1'000'000;
    // Filled by the sink set in init(), in the order the toasts are raised.
    QList<Toast> m_toasts;
};

void TestTypeAhead::init()
{
    // Reports left by an earlier test would break the checks that none was filed, and
    // readIncident() could pick up an old one.
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    m_toasts.clear();
    m_handler = startedScreenProgram(kProgramId, kProgramPid);
    openWindowWithFixtureForm(*m_handler, u"w_order"_s, u"f_order"_s, u"typeahead_form.xml"_s);
    m_form = m_handler->currentForm();
    QVERIFY(m_form);
    // The tests use both fields without a null check, so a fixture without them has to fail here.
    QVERIFY(field(0) && field(1));
    // The statement must really have been armed once: the tests cover a program that is busy in
    // the middle of an INPUT, not a form that never had one.
    QVERIFY(armStatementOnFields(*m_handler, u"INPUT"_s, {field(0), field(1)}));
    QVERIFY(m_form->b_getch_swin);

    InputWatchdog &watchdog = m_handler->inputWatchdog();
    // The lambdas capture this. The watchdog belongs to the handler, which cleanup() destroys
    // while the test object still lives.
    watchdog.setClock([this] { return m_now; });
    watchdog.setToastSink([this](const QString &text, int type, int ms) {
        m_toasts.append({text, type, ms});
    });
    // The program is busy from here on.
    m_form->b_getch_swin = false;
}

void TestTypeAhead::cleanup()
{
    // The windows are closed while the handler still exists; m_form is cleared last so that it
    // does not keep pointing at a form of the old handler.
    m_handler->closeAllWindows();
    m_handler.reset();
    m_form = nullptr;
}

LineEdit *TestTypeAhead::field(int index) const
{
    // value() returns null for an index past the end, which is what the check in init() relies on.
    return m_form->formElements()->findChildren<LineEdit *>().value(index);
}

void TestTypeAhead::type(const QList<Key> &keys)
{
    for (const Key &key : keys) {
        m_handler->typeAhead().buffer().append(QKeyEvent(QEvent::KeyPress, key.key, key.modifiers, key.text));
        m_handler->replayKeyboard();
    }
}

void TestTypeAhead::hold(const QList<Key> &keys)
{
    for (const Key &key : keys)
        m_handler->typeAhead().buffer().append(QKeyEvent(QEvent::KeyPress, key.key, key.modifiers, key.text));
}

QList<Key> TestTypeAhead::letters(const QString &text)
{
    QList<Key> keys;
    for (const QChar c : text) {
        // Qt's codes for A to Z and 0 to 9 are consecutive, so 'x' gives Key_A + 23 = Key_X and
        // '4' gives Key_0 + 4. This holds only for plain ASCII letters and digits; the text keeps
        // the case as given.
        const int code =
            c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : Qt::Key_0 + (c.unicode() - u'0');
        keys.append(keyPress(code, QString(c)));
    }
    return keys;
}

void TestTypeAhead::holdFor(qint64 elapsedMs)
{
    m_handler->checkInputWatchdog();
    advance(elapsedMs);
    // There is no tick in between, so holdFor(10000) passes the warning limit and the recovery
    // limit in a single check.
    m_handler->checkInputWatchdog();
}

void TestTypeAhead::lettersTypedIntoABusyInputAreEchoedAtOnce()
{
    type({keyPress(Qt::Key_A, u"a"_s), keyPress(Qt::Key_B, u"b"_s), keyPress(Qt::Key_C, u"c"_s)});
    QCOMPARE(field(0)->text(), u"abc"_s);
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    // Echoing must not arm the form: the program has still not asked for input.
    QVERIFY(!m_form->b_getch_swin);
}

void TestTypeAhead::tabHoldsTheRestUntilTheFormIsArmed()
{
    type({keyPress(Qt::Key_A, u"a"_s), keyPress(Qt::Key_Tab), keyPress(Qt::Key_B, u"b"_s)});
    QCOMPARE(field(0)->text(), u"a"_s);
    // The b alone could be echoed, but the Tab before it has not moved the focus yet, so it would
    // land in the wrong field. It therefore waits behind the Tab.
    QCOMPARE(field(1)->text(), QString());
    const TypeAheadBuffer &held = m_handler->typeAhead().buffer();
    QCOMPARE(held.count(), 2);
    QCOMPARE(held.at(0)->key(), int(Qt::Key_Tab));
    QCOMPARE(held.at(1)->key(), int(Qt::Key_B));

    // Arming replays the buffer in order: Tab moves to the second field first, then b goes in
    // there.
    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(m_form->currentFieldWidget(), field(1));
    QCOMPARE(field(0)->text(), u"a"_s);
    QCOMPARE(field(1)->text(), u"b"_s);
}

void TestTypeAhead::keysThatWaitForTheProgram_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // Passed as an int and turned back into Qt::KeyboardModifiers in the test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("waits");
    QTest::newRow("letter") << int(Qt::Key_A) << u"a"_s << 0 << false;
    QTest::newRow("shifted letter") << int(Qt::Key_A) << u"A"_s << int(Qt::ShiftModifier) << false;
    // The key code lies outside A to Z, yet the key is ordinary text and must be echoed.
    QTest::newRow("umlaut") << int(Qt::Key_Adiaeresis) << u"ä"_s << 0 << false;
    // The keypad modifier, like Shift, does not make a key with text wait.
    QTest::newRow("digit on keypad") << int(Qt::Key_5) << u"5"_s << int(Qt::KeypadModifier) << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << u"\x1b"_s << 0 << true;
    QTest::newRow("return") << int(Qt::Key_Return) << u"\r"_s << 0 << true;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << QString() << int(Qt::ShiftModifier) << true;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << QString() << 0 << true;
    QTest::newRow("f35") << int(Qt::Key_F35) << QString() << 0 << true;
    QTest::newRow("ctrl letter") << int(Qt::Key_C) << u"\x03"_s << int(Qt::ControlModifier) << true;
    // The text is a printable x, so only the modifier tells this key from typing; having text is
    // not enough to be echoed.
    QTest::newRow("alt letter") << int(Qt::Key_X) << u"x"_s << int(Qt::AltModifier) << true;
    QTest::newRow("no text (left)") << int(Qt::Key_Left) << QString() << 0 << true;
}

void TestTypeAhead::keysThatWaitForTheProgram()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(bool, waits);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // The rule is checked on its own first, then through the replay below, so a failure shows
    // which of the two is wrong.
    QCOMPARE(TypeAheadReplay::waitsForProgram(event), waits);

    type({keyPress(key, text, Qt::KeyboardModifiers(modifiers)), keyPress(Qt::Key_Z, u"z"_s)});
    // A key that waits keeps itself and everything after it; an echoed one lets the next through.
    QCOMPARE(m_handler->typeAhead().buffer().count(), waits ? 2 : 0);
    // An echoed letter row ends as "az"; behind a waiting key the z never reaches the field.
    QCOMPARE(field(0)->text().endsWith(u'z'), !waits);
}

void TestTypeAhead::noCurrentFieldKeepsTheKeys()
{
    // With no current field an echo has no target. The letter must stay in the buffer and not be
    // lost or put into the first field.
    m_form->clearFieldFocus();
    type({keyPress(Qt::Key_A, u"a"_s)});
    QCOMPARE(m_handler->typeAhead().buffer().count(), 1);
    QCOMPARE(field(0)->text(), QString());
}

void TestTypeAhead::inputArrayEchoesIntoTheCellAndMovesRowsOnceArmed()
{
    // The new window becomes the current one, so this test works on the local form; m_form still
    // points at the order form.
    openWindowWithFixtureForm(*m_handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    FglForm *form = m_handler->currentForm();
    // The INPUT of the order form holds the first dialog context.
    startInputArray(*m_handler, 3, 3, 1);
    m_handler->setScreenRecordEnabled(u"s_cust.*"_s, true, true);
    for (int row = 0; row < 3; ++row)
        m_handler->setArrayBuffer(row, u"s_cust.*"_s, {QString(), u"name"_s, u"city"_s});
    auto *table = form->findChild<TableView *>(u"s_cust"_s);
    QVERIFY(table && table->tableModel());
    m_handler->waitForEvent();
    QVERIFY(form->b_getch_swin);
    // Arming puts the cursor on the first cell, whose text was left empty above, so the digits
    // typed next are all it will hold.
    QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
    form->b_getch_swin = false;

    // Busy: the digits land in the open cell at once (and in the row); Down and what follows wait.
    type({keyPress(Qt::Key_1, u"1"_s), keyPress(Qt::Key_2, u"2"_s), keyPress(Qt::Key_Down),
          keyPress(Qt::Key_7, u"7"_s)});
    QCOMPARE(table->model()->index(0, 0).data().toString(), u"12"_s);
    QCOMPARE(m_handler->typeAhead().buffer().count(), 2);
    QCOMPARE(table->currentIndex().row(), 0);

    // Armed: Down moves to the next row and the last digit goes into its cell.
    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(table->currentIndex(), table->model()->index(1, 0));
    QCOMPARE(table->model()->index(1, 0).data().toString(), u"7"_s);
    // Leaving the row must keep what was echoed into it while the program was busy.
    QCOMPARE(table->model()->index(0, 0).data().toString(), u"12"_s);
}

void TestTypeAhead::autoNextFieldFilledByTypeAheadPassesTheRestOn_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("armedFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("firstWhileBusy");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // While busy the full field's move waits for the program, and so do the keys after it.
    QTest::newRow("CHAR(3), typed while busy")
        << 3 << false << u"abcxyz"_s << u"abc"_s << u"abc"_s << u"xyz"_s;
    QTest::newRow("CHAR(1), typed while busy") << 1 << false << u"ab"_s << u"a"_s << u"a"_s << u"b"_s;
    // Everything buffered reaches an armed form in one replay: the move comes between the keys.
    QTest::newRow("CHAR(3), replayed armed") << 3 << true << u"abcxyz"_s << QString() << u"abc"_s << u"xyz"_s;
    // Five digits for a length of three: 123 fills the first field and 45 goes on to the second.
    QTest::newRow("digits, replayed armed") << 3 << true << u"12345"_s << QString() << u"123"_s << u"45"_s;
}

void TestTypeAhead::autoNextFieldFilledByTypeAheadPassesTheRestOn()
{
    QFETCH(int, maxLength);
    QFETCH(bool, armedFirst);
    QFETCH(QString, typed);
    QFETCH(QString, firstWhileBusy);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Both settings are needed: the move is triggered when the text reaches the maximum length.
    field(0)->autoNext = true;
    field(0)->setMaxLength(maxLength);

    // hold() does not replay, so the first replay happens inside waitForEvent() with the form
    // already armed. type() replays while the form is still busy.
    if (armedFirst) {
        hold(letters(typed));
    } else {
        type(letters(typed));
        QCOMPARE(field(0)->text(), firstWhileBusy);
        QCOMPARE(field(1)->text(), QString());
        QCOMPARE(m_form->currentFieldWidget(), field(0));
        // The held move and the keys typed after the field filled up.
        QCOMPARE(m_handler->typeAhead().buffer().count(), 1 + typed.size() - firstWhileBusy.size());
        QVERIFY(m_handler->typeAhead().buffer().firstIsHeldMove());
    }

    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(field(0)->text(), first);
    QCOMPARE(field(1)->text(), second);
    QCOMPARE(m_form->currentFieldWidget(), field(1));
    // No second move follows once the event loop runs.
    QCoreApplication::processEvents();
    // A move left in the event queue would take the focus away from the second field only now,
    // after the checks above had passed.
    QCOMPARE(m_form->currentFieldWidget(), field(1));
    QCOMPARE(field(1)->text(), second);
}

void TestTypeAhead::overwriteModeAppliesToTypeAhead_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("autoNext");
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<QString>("whileBusy");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("cursor"); // in the first field, -1 when the cursor moved on
    // Starting before "abc", x and y replace a and b, which leaves "xyc" with the cursor at 2.
    QTest::newRow("overwrite on, echoed")
        << true << false << letters(u"xy"_s) << u"xyc"_s << u"xyc"_s << QString() << 2;
    QTest::newRow("insert mode, echoed")
        << false << false << letters(u"xy"_s) << u"xyabc"_s << u"xyabc"_s << QString() << 2;
    // Insert waits for the program; once armed it switches the mode before the letter after it.
    QTest::newRow("Insert typed ahead")
        << false << false << QList<Key>{keyPress(Qt::Key_Insert), keyPress(Qt::Key_X, u"x"_s)} << u"abc"_s
        << u"xbc"_s << QString() << 1;
    // The last character replaced fills the auto-next field.
    QTest::newRow("overwrite fills auto-next")
        << true << true << letters(u"xyzq"_s) << u"xyz"_s << u"xyz"_s << u"q"_s << -1;
}

void TestTypeAhead::overwriteModeAppliesToTypeAhead()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, autoNext);
    QFETCH(QList<Key>, keys);
    QFETCH(QString, whileBusy);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, cursor);
    StatusBar *status = m_form->formStatusBar();
    QVERIFY(status);
    // The mode is changed by a toggle, so it is switched only when it differs from the one wanted.
    if (status->isOverwriteMode() != overwrite)
        status->toggleOverwriteMode();
    // Three with auto-next, so that the third replaced character fills the field; otherwise ten,
    // so that insert mode has room for "xyabc".
    field(0)->setMaxLength(3 + (autoNext ? 0 : 7));
    field(0)->autoNext = autoNext;
    field(0)->setText(u"abc"_s);
    // The cursor must stand before the a; at the end of the text there would be nothing to
    // overwrite.
    field(0)->setCursorPosition(0);

    type(keys);
    QCOMPARE(field(0)->text(), whileBusy);
    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QCOMPARE(field(0)->text(), first);
    QCOMPARE(field(1)->text(), second);
    if (cursor >= 0)
        QCOMPARE(field(0)->cursorPosition(), cursor);
    else
        QCOMPARE(m_form->currentFieldWidget(), field(1));
}

void TestTypeAhead::wedgedKeyboardWarnsThenRecoversAndReportsOnlyTheKeyCount()
{
    // Has to exist before the recovery, because it is to catch the line the watchdog writes to
    // stderr.
    StderrCapture capture;
    // The Tab comes first and blocks the two letters behind it, which gives the three held keys
    // the report must count.
    type({keyPress(Qt::Key_Tab), keyPress(Qt::Key_S, u"s"_s), keyPress(Qt::Key_X, u"x"_s)});
    QCOMPARE(m_handler->typeAhead().buffer().count(), 3);

    holdFor(2999);
    QVERIFY(m_toasts.isEmpty());
    // 2999 + 1 = 3000 ms: the warning comes exactly at the limit, not one tick before it.
    advance(1);
    m_handler->checkInputWatchdog();
    QCOMPARE(m_toasts.size(), 1);
    QCOMPARE(m_toasts.at(0).text, u"Bitte warten Sie mit der weiteren Eingabe"_s);
    QCOMPARE(m_toasts.at(0).type, 2);
    QCOMPARE(m_toasts.at(0).durationMs, 8000);
    QVERIFY(incidentFiles(u"inputfreeze"_s).isEmpty());

    // 3000 + 6999 = 9999 ms, one short of recovery: no report yet and the form still disarmed.
    advance(6999);
    m_handler->checkInputWatchdog();
    QVERIFY(incidentFiles(u"inputfreeze"_s).isEmpty());
    QVERIFY(m_form->b_getch_swin == false);

    // At 10000 ms the watchdog recovers. The time is counted from the first tick, not from the
    // warning, as the "stuck 10000 ms" in the report shows.
    advance(1);
    m_handler->checkInputWatchdog();
    const QString report = readIncident(u"inputfreeze"_s);
    QVERIFY2(report.startsWith(u"NYX5 INPUT WATCHDOG INCIDENT\n"_s), qPrintable(report));
    QVERIFY(report.contains(u"\nform         : f_order\n"_s));
    QVERIFY(report.contains(u"\nstate        : 2\n"_s));
    QVERIFY(report.contains(u"\nb_getch_swin : false (stuck 10000 ms)\n"_s));
    QVERIFY(report.contains(u"\npid/p_pid    : 9/900\n"_s));
    QVERIFY(report.contains(u"\nkeybuffer    : 3 keys held\n"_s));
    QVERIFY(report.contains(u"\naction       : auto-recovered (cleared buffer + re-armed b_getch_swin)\n"_s));
    QVERIFY(report.contains(u"----- recent protocol exchanges (newest last) -----\n"_s));
    // Held keys may be private input: no key names, codes or text.
    QVERIFY(!report.contains(u"Tab"_s));
    QVERIFY(!report.contains(u"keys held ["_s));
    QVERIFY(capture.text().contains(
        "[INPUT-WATCHDOG] recovered wedged keyboard (stuck 10000 ms, 3 keys held)\n"));

    // Recovery discards the held keys instead of replaying them, then arms the form.
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    QVERIFY(m_form->b_getch_swin);
    QCOMPARE(m_toasts.size(), 2);
    QCOMPARE(m_toasts.at(1).text, u"Eingabe wiederhergestellt"_s);
    QCOMPARE(m_toasts.at(1).type, 0);
    QCOMPARE(m_toasts.at(1).durationMs, 2500);
    // Must be reset, so that a later hold can warn again.
    QVERIFY(!m_handler->inputWatchdog().waitToastShown());
}

void TestTypeAhead::actionWithoutKeysRecoversOnlyAfterTheLongerLimit()
{
    // Stands for an action the user sent without typing ahead. The buffer stays empty, and the
    // limit is then 60000 ms instead of 10000.
    m_form->menuCommandSent = true;
    holdFor(59999);
    QVERIFY(m_toasts.isEmpty());
    QVERIFY(!m_form->b_getch_swin);
    advance(1);
    m_handler->checkInputWatchdog();
    QVERIFY(m_form->b_getch_swin);
    QVERIFY(readIncident(u"inputfreeze"_s).contains(u"\nkeybuffer    : 0 keys held\n"_s));
    // Only the recovery toast: without held keys there was no request to wait, although the 3000
    // ms limit was long past.
    QCOMPARE(m_toasts.size(), 1);
    QCOMPARE(m_toasts.at(0).text, u"Eingabe wiederhergestellt"_s);
}

void TestTypeAhead::armingAfterTheWarningTellsTheUserInputIsBack()
{
    type({keyPress(Qt::Key_Tab)});
    // Between the limits: 4000 ms is past the warning at 3000 and short of the recovery at 10000.
    holdFor(4000);
    QCOMPARE(m_toasts.size(), 1);
    m_handler->waitForEvent();
    QCOMPARE(m_handler->typeAhead().buffer().count(), 0);
    m_handler->checkInputWatchdog();
    QCOMPARE(m_toasts.size(), 2);
    QCOMPARE(m_toasts.at(1).text, u"Eingabe wiederhergestellt"_s);
    QCOMPARE(m_handler->inputWatchdog().verdict(), u"armed - 4GL is waiting for input (normal)"_s);
    // The program came back by itself, so nothing was recovered and no report may be filed.
    QVERIFY(incidentFiles(u"inputfreeze"_s).isEmpty());
}

void TestTypeAhead::followUpVerdictDependsOnHowSoonTheUserActs_data()
{
    // Milliseconds from the recovery to the next event the user sends.
    QTest::addColumn<qint64>("after");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("5 s: slow program")
        << qint64(5000)
        << u"4GL answered shortly after recovery -> SLOW OP (server latency), not a "
           "client hang"_s;
    QTest::newRow("20 s: fresh action or hang")
        << qint64(20000) << u"no prompt 4GL answer -> a fresh user action or a true hang"_s;
    // An empty verdict means that no follow-up is filed. The three rows place one limit between 5
    // and 20 seconds and another between 20 seconds and 11 minutes.
    QTest::newRow("11 min: nothing") << qint64(11 * 60 * 1000) << QString();
}

void TestTypeAhead::followUpVerdictDependsOnHowSoonTheUserActs()
{
    QFETCH(qint64, after);
    QFETCH(QString, verdict);
    type({keyPress(Qt::Key_Tab)});
    // Brings the watchdog to its recovery, which opens the time window for the follow-up.
    holdFor(10000);
    QVERIFY(m_form->b_getch_swin);

    advance(after);
    Fgl::Event accept;
    accept.id = u"ACCEPT"_s;
    // Put straight into the queue and handed on by processResponse(), so that the event is
    // processed exactly at the time set by advance().
    m_form->eventQueue.append(accept);
    m_handler->processResponse();
    const QString report = readIncident(u"inputfreezefollowup"_s);
    if (verdict.isEmpty()) {
        QVERIFY(report.isEmpty());
        return;
    }
    QVERIFY2(report.startsWith(u"NYX5 INPUT WATCHDOG FOLLOW-UP\n"_s), qPrintable(report));
    QVERIFY(report.contains(u"\nform           : f_order\n"_s));
    QVERIFY(report.contains(u"\norig_stuck_ms  : 10000\n"_s));
    QVERIFY(report.contains(u"\nansweredAfterMs: %1\n"_s.arg(after)));
    QVERIFY(report.contains(u"\nverdict        : "_s + verdict + u'\n'));

    // The window closes with the first event: a second one files nothing more.
    m_form->b_getch_swin = true;
    m_form->eventQueue.append(accept);
    m_handler->processResponse();
    QCOMPARE(incidentFiles(u"inputfreezefollowup"_s).size(), 1);
}

void TestTypeAhead::loadingBarShowsOnlyAfterAShortWaitAndGoesWhenArmed()
{
    LoadingBar &bar = m_handler->loadingBar();
    // The loading bar has a clock of its own; both must read m_now, or advance() would not move
    // the bar's waiting time.
    bar.setClock([this] { return m_now; });
    StatusBar *status = m_form->formStatusBar();
    QVERIFY(status);
    type({keyPress(Qt::Key_Tab)});
    // The first check only notes the start of the wait; the time until the bar shows is measured
    // from here.
    m_handler->checkLoadingBar();
    advance(LoadingBar::showAfterMs - 1);
    m_handler->checkLoadingBar();
    QVERIFY(!bar.isShown());
    QVERIFY(!status->isProgressVisible());
    advance(1);
    m_handler->checkLoadingBar();
    QVERIFY(bar.isShown());
    QVERIFY(status->isProgressVisible());

    m_handler->waitForEvent();
    // The check after arming is expected to take the bar away again, both in its own state and in
    // the status bar.
    m_handler->checkLoadingBar();
    QVERIFY(!bar.isShown());
    QVERIFY(!status->isProgressVisible());
}

void TestTypeAhead::anOpenTextEditorIsNoWedgedKeyboard()
{
    // The user chose a menu command, and the program answered by opening a text editor, waiting for
    // its close answer: the window stays disarmed as long as the editor is open.
    QFile file(ExchangeFolder::filePath(u"notiz.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Notiz");
    file.close();
    // Set up before the editor opens, so that any answer sent too early would be counted as well.
    QSignalSpy sent(m_handler.get(), &ScreenHandler::fglFormResponse);
    // Without the open editor this flag would lead to a recovery after 60000 ms, as in the test
    // for an action without keys.
    m_form->menuCommandSent = true;
    m_handler->createTextEditor(u"notiz.txt"_s, QString(), 0, false, false);
    QWidget *editor = m_handler->textEditor();
    QVERIFY(editor);
    QCOMPARE(editor, static_cast<QWidget *>(m_handler->auxiliaryWindows().textEditor()));
    QTRY_VERIFY(editor->isVisible());

    LoadingBar &bar = m_handler->loadingBar();
    bar.setClock([this] { return m_now; });
    // The clock advances after the checks, so the last of the 40 ticks sees 39 * 2000 = 78000 ms,
    // well past the longest limit.
    for (int tick = 0; tick < 40; ++tick) {
        m_handler->checkInputWatchdog();
        m_handler->checkLoadingBar();
        advance(2000);
    }
    QCOMPARE(m_handler->inputWatchdog().verdict(), u"text editor / PDF is open"_s);
    QVERIFY(incidentFiles(u"inputfreeze"_s).isEmpty());
    QVERIFY(!m_form->b_getch_swin);
    QVERIFY(m_toasts.isEmpty());
    QVERIFY(!bar.isShown());
    QVERIFY(!m_form->formStatusBar()->isProgressVisible());
    QVERIFY(sent.isEmpty());

    // Closed, the editor gives the program its answer.
    editor->close();
    // Exactly one answer: a second would be taken as the reply to something the program has not
    // asked yet.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), TextEditorWidget::closeReply());

    // When the program closes all its windows, a text editor still open goes with them.
    m_handler->createTextEditor(u"notiz.txt"_s, QString(), 0, false, false);
    // A QPointer turns null when the widget is destroyed, so the test can tell a deleted editor
    // from one that is only hidden.
    QPointer<QWidget> second = m_handler->textEditor();
    QVERIFY(second);
    m_handler->closeAllWindows();
    QVERIFY(!m_handler->textEditor());
    // The handler must drop its pointer at once, but the widget may be deleted later from the
    // event loop, so this check waits for it.
    QTRY_VERIFY(second.isNull());
}

// Sets up the application and runs the private slots. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
