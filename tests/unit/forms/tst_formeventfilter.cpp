/*
 * Feeds key and mouse events to forms and checks what the form's event filter makes of them: the
 * current field, the text, the calendars opened and the ids queued for the program. Tests build a
 * fresh form from DialogFormFixture or ArrayFormFixture, choose its interaction state, send the
 * events and then read the results. Events go through the widgets with QTest, or straight into
 * eventFilter() where Qt would not deliver them or the return value matters. The flag b_getch_swin
 * says whether the form waits for input, and tests switch it off to play a busy program. Reading
 * the queue with takeQueuedIds() also empties it, so a second reading shows just what was added
 * since.
 */
#include "arrayformfixture.h"
#include "assist/autocomplete/autocompletepopup.h"
#include "dialogformfixture.h"
#include "forms/eventfilter/formeventfilter.h"
#include "forms/statusbar/statusbar.h"
#include "widgets/calendar/popupcalendar.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Finds the calendars through the application's top-level windows, since the form offers no access
// to them here. Hidden ones are left out, so the size of the list is the number the user would
// see.
QList<PopupCalendar *> openCalendars()
{
    QList<PopupCalendar *> open;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *calendar = qobject_cast<PopupCalendar *>(window); calendar && calendar->isVisible())
            open.append(calendar);
    }
    return open;
}

void closeCalendars()
{
    // The loop runs over a finished list of pointers, so deleting a calendar does not disturb the
    // iteration even though it removes a top-level window.
    for (PopupCalendar *calendar : openCalendars())
        delete calendar;
}

// The key presses an object receives.
class KeyRecorder : public QObject
{
public:
    // The recorder only watches the object and does not own it. A QObject that is destroyed drops
    // out as an event filter by itself, so it may live on the stack.
    explicit KeyRecorder(QObject *watched) { watched->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // Returning false passes the event on, so recording a key does not change what the watched
        // object does with it.
        return false;
    }
};

// Builds a left-button event at (2,2) inside the widget. Qt reports the buttons as they stand
// after the event, so a press carries the left button as held and a release carries none.
QMouseEvent leftMouse(QEvent::Type type, QWidget *widget)
{
    return QMouseEvent(type, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
}

} // namespace

// Groups the tests by input: keys, clicks, right-click menus, calendars, and the array behaviour
// at the end. Functions ending in _data supply the rows for the test of the same name.
class TestFormEventFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and data row, also after a failed one. A
    // calendar left open would otherwise be counted by the next row.
    void cleanup() { closeCalendars(); }
    void keysReachingABusyFormAreDropped();
    void tabAndReturnInATextField_data();
    void tabAndReturnInATextField();
    void insertSwitchesTheOverwriteMode_data();
    void insertSwitchesTheOverwriteMode();
    void overwriteModeReplacesTheNextCharacter();
    void fullAutoNextFieldMovesOnAfterALetterOrDigit_data();
    void fullAutoNextFieldMovesOnAfterALetterOrDigit();
    void clickOnAnotherFieldMovesTheCursorThere();
    void clickOnACheckBoxMovesFirstAndTogglesWhenReplayed();
    void rightClickMenuOfAField_data();
    void rightClickMenuOfAField();
    void f9OpensOneCalendarOnTheCurrentDateField_data();
    void f9OpensOneCalendarOnTheCurrentDateField();
    void fieldButtonOfTheOpenCellEditorRunsInInputArray();
    void clickOnAFieldWithoutInputAsksToActivateInput_data();
    void clickOnAFieldWithoutInputAsksToActivateInput();
    void clickOnATableOutsideInputArrayAsksToActivateInput_data();
    void clickOnATableOutsideInputArrayAsksToActivateInput();
    void aVisiblePopupOfNoFieldLeavesTheKeysToTheForm_data();
    void aVisiblePopupOfNoFieldLeavesTheKeysToTheForm();
    void fastRunOfOneVerticalKeyInDisplayArrayArmsTheFieldChange_data();
    void fastRunOfOneVerticalKeyInDisplayArrayArmsTheFieldChange();
    void heldDownOnABusyArrayIsToldOnceWhenTheFormWaitsAgain();
    void releaseOnAColumnWithoutInputKeepsTheCursorOnAnInputCell_data();
    void releaseOnAColumnWithoutInputKeepsTheCursorOnAnInputCell();
};

void TestFormEventFilter::keysReachingABusyFormAreDropped()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(2), FglForm::InputState);
    fixture.registerFieldBlocks();
    // From here on the form is busy, so letters and the Tab must neither change the text nor move
    // the cursor nor queue anything.
    fixture.form.b_getch_swin = false;
    auto *field = qobject_cast<QLineEdit *>(fixture.fields.at(0));
    QTest::keyClicks(field, u"ab"_s);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->text(), QString());
    QCOMPARE(fixture.currentIndex(), 0);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());

    fixture.form.b_getch_swin = true;
    QTest::keyClicks(field, u"ab"_s);
    // The text is "ab" and not "abab": keys typed while the form was busy are dropped, not kept
    // for later.
    QCOMPARE(field->text(), u"ab"_s);
}

// The defaults differ by key: without attributes Tab leaves the field but Return breaks the line.
// Rows where Return should move on therefore switch wantReturns off.
void TestFormEventFilter::tabAndReturnInATextField_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // Index of the field that has the cursor afterwards: 0 is the text field itself, 1 the plain
    // field behind it.
    QTest::addColumn<int>("target");
    QTest::newRow("Tab moves on") << QString() << int(Qt::Key_Tab) << 0 << QString() << 1;
    QTest::newRow("Tab with wantTabs is typed")
        << u"wantTabs=\"1\""_s << int(Qt::Key_Tab) << 0 << u"\t"_s << 0;
    QTest::newRow("Return moves on") << u"wantReturns=\"0\""_s << int(Qt::Key_Return) << 0 << QString() << 1;
    QTest::newRow("Shift+Return breaks the line")
        << u"wantReturns=\"0\""_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << u"\n"_s << 0;
    QTest::newRow("Return with wantReturns breaks the line")
        << QString() << int(Qt::Key_Return) << 0 << u"\n"_s << 0;
}

void TestFormEventFilter::tabAndReturnInATextField()
{
    QFETCH(QString, attributes);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, target);
    FieldSpec textField;
    textField.kind = u"TextEdit"_s;
    textField.widgetAttributes = attributes;
    DialogFormFixture fixture({textField, FieldSpec()}, FglForm::InputState);
    auto *edit = qobject_cast<TextEdit *>(fixture.fields.at(0));
    QVERIFY(edit);
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(fixture.currentIndex(), target);
}

// One plain Insert turns the mode on, so the form must start with it off. With Shift or Control
// the key must leave the mode alone.
void TestFormEventFilter::insertSwitchesTheOverwriteMode_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("Insert") << 0 << true;
    QTest::newRow("Shift+Insert") << int(Qt::ShiftModifier) << false;
    QTest::newRow("Control+Insert") << int(Qt::ControlModifier) << false;
}

void TestFormEventFilter::insertSwitchesTheOverwriteMode()
{
    QFETCH(int, modifiers);
    QFETCH(bool, overwrite);
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), FglForm::InputState);
    QTest::keyClick(fixture.fields.at(0), Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture.form.formStatusBar()->isOverwriteMode(), overwrite);
}

void TestFormEventFilter::overwriteModeReplacesTheNextCharacter()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), FglForm::InputState);
    auto *field = qobject_cast<QLineEdit *>(fixture.fields.at(0));
    field->setText(u"abcd"_s);
    // The cursor stands behind the "a", so X replaces b and Y replaces c. Inserting instead would
    // give "aXYbcd".
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Insert);
    QTest::keyClicks(field, u"XY"_s);
    QCOMPARE(field->text(), u"aXYd"_s);
}

// All rows type into a field of three characters. It takes a full field and a letter or digit as
// the last key to move on: "ab," fills the field but stays, "ab" does not fill it.
void TestFormEventFilter::fullAutoNextFieldMovesOnAfterALetterOrDigit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("target");
    QTest::newRow("third letter") << u"abc"_s << 1;
    QTest::newRow("third digit") << u"123"_s << 1;
    QTest::newRow("third key a comma") << u"ab,"_s << 0;
    QTest::newRow("two letters") << u"ab"_s << 0;
}

void TestFormEventFilter::fullAutoNextFieldMovesOnAfterALetterOrDigit()
{
    QFETCH(QString, typed);
    QFETCH(int, target);
    FieldSpec shortField;
    shortField.sqlType = u"CHAR(3)"_s;
    // autoNext asks for the move once the field is full; the length of 3 comes from the SQL type
    // above.
    shortField.widgetAttributes = u"autoNext=\"1\""_s;
    DialogFormFixture fixture({shortField, FieldSpec()}, FglForm::InputState);
    fixture.registerFieldBlocks();
    QTest::keyClicks(fixture.fields.at(0), typed);
    QCoreApplication::processEvents(); // the move is queued after the key
    QCOMPARE(fixture.currentIndex(), target);
    // A move puts both ids into the queue as one entry, "A0,B1", and not as two. Without a move
    // the queue must stay empty.
    QCOMPARE(fixture.takeQueuedIds(), target == 1 ? QStringList{u"A0,B1"_s} : QStringList());
}

void TestFormEventFilter::clickOnAnotherFieldMovesTheCursorThere()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(4), FglForm::InputState);
    fixture.registerFieldBlocks();
    QTest::mouseClick(fixture.fields.at(2), Qt::LeftButton);
    QCOMPARE(fixture.currentIndex(), 2);
    // The jump from field 0 to field 2 passes through field 1, whose ids B1 and A1 appear on the
    // way, all in a single queue entry.
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"A0,B1,A1,B2"_s});

    // A click on the current field moves nothing.
    QTest::mouseClick(fixture.fields.at(2), Qt::LeftButton);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

// Splits one click into its two effects: the cursor moves at once, while the toggle waits until
// the program has answered the move.
void TestFormEventFilter::clickOnACheckBoxMovesFirstAndTogglesWhenReplayed()
{
    FieldSpec check;
    check.kind = u"CheckBox"_s;
    DialogFormFixture fixture({FieldSpec(), check}, FglForm::InputState);
    fixture.registerFieldBlocks();
    auto *box = qobject_cast<CheckBox *>(fixture.fields.at(1));
    QVERIFY(box);
    // Remembered so that the test can compare against the starting state, whatever it is.
    const Qt::CheckState before = box->checkState();
    // On the indicator, where a click toggles.
    const QPoint indicator(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator);
    QCOMPARE(fixture.currentIndex(), 1);
    // The click itself must not toggle yet, since the program has still to handle the ids of the
    // cursor move.
    QCOMPARE(box->checkState(), before);
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"A0,B1"_s});

    // The program answered: the click is replayed on the field that now has the cursor.
    fixture.form.replayPendingClick();
    QVERIFY(box->checkState() != before);
}

// Entries are compared with their exact labels, so "Copy" in INPUT and "&Copy" in MENU tell the
// two menus apart. An empty string among the entries stands for a separator.
void TestFormEventFilter::rightClickMenuOfAField_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("entries"); // the first entries; empty: no menu
    QTest::newRow("INPUT") << int(FglForm::InputState) << true << QStringList{u"Copy"_s, u"Paste"_s};
    QTest::newRow("MENU, disabled field")
        << int(FglForm::MenuState) << false << QStringList{u"&Copy"_s, QString()};
    QTest::newRow("MENU, enabled field") << int(FglForm::MenuState) << true << QStringList();
}

// Sends a right-button release and collects the first entries of the menu that opens while the
// filter is still handling the event.
void TestFormEventFilter::rightClickMenuOfAField()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(QStringList, entries);
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), state);
    QWidget *field = fixture.fields.at(0);
    field->setEnabled(enabled);
    QStringList shown;
    // The menu is open while eventFilter() below is still running, so the test cannot read it
    // after the call. The timer fires in the menu's event loop, notes the entries and closes it,
    // which lets the call return.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions().mid(0, 2))
                shown.append(action->isSeparator() ? QString() : action->text());
            menu->close();
        }
    });
    closer.start(10);
    // Sent to the filter as the form's widgets deliver it (a disabled widget gets no mouse events itself).
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), field->mapToGlobal(QPointF(2, 2)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    const bool consumed = fixture.form.eventFilter(field, &release);
    // The filter must report the event as consumed exactly when a menu was shown.
    QCOMPARE(consumed, !entries.isEmpty());
    QCOMPARE(shown, entries);
}

void TestFormEventFilter::f9OpensOneCalendarOnTheCurrentDateField_data()
{
    // How the key arrives: "click" is a press with its release, "release" a release alone, and a
    // number is the type of a custom event that carries the key.
    QTest::addColumn<QString>("delivery");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<int>("calendars");
    // Press and release both reach the filter, yet just one calendar may open. The next row shows
    // that the release is enough by itself.
    QTest::newRow("F9 pressed and released") << u"click"_s << int(Qt::Key_F9) << true << 1;
    QTest::newRow("F9 released alone") << u"release"_s << int(Qt::Key_F9) << true << 1;
    QTest::newRow("custom press carrying F9") << u"1400"_s << int(Qt::Key_F9) << true << 1;
    QTest::newRow("custom release carrying F9") << u"1401"_s << int(Qt::Key_F9) << true << 1;
    QTest::newRow("custom press carrying F8") << u"1400"_s << int(Qt::Key_F8) << true << 0;
    QTest::newRow("F9 on a plain field") << u"click"_s << int(Qt::Key_F9) << false << 0;
}

void TestFormEventFilter::f9OpensOneCalendarOnTheCurrentDateField()
{
    QFETCH(QString, delivery);
    QFETCH(int, key);
    QFETCH(bool, dateField);
    QFETCH(int, calendars);
    FieldSpec date;
    date.kind = u"DateEdit"_s;
    date.sqlType = u"DATE"_s;
    DialogFormFixture fixture({dateField ? date : FieldSpec(), FieldSpec()}, FglForm::InputState);
    QWidget *field = fixture.fields.at(0);
    // Makes sure the fixture built the kind of field the row asks for, so that a row expecting no
    // calendar cannot pass on the wrong widget.
    QCOMPARE(qobject_cast<DateEdit *>(field) != nullptr, dateField);

    if (delivery == u"click"_s) {
        QTest::keyClick(field, Qt::Key(key));
    } else if (delivery == u"release"_s) {
        QTest::keyRelease(field, Qt::Key(key));
    } else {
        // A QKeyEvent under a custom type: the filter has to take the key from the event, as its
        // type is not one of Qt's key types.
        QKeyEvent custom(QEvent::Type(delivery.toInt()), key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &custom);
    }
    QCOMPARE(openCalendars().size(), calendars);
    if (calendars) {
        // F9 again while the calendar is open opens no second one.
        QTest::keyClick(field, Qt::Key_F9);
        QCOMPARE(openCalendars().size(), 1);
    }
    // Opening the calendar neither moves the cursor nor tells the program anything.
    QCOMPARE(fixture.currentIndex(), 0);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

// Two date editors lie on the table, but just one is registered as the open cell editor. A click
// on the other one's button must open nothing.
void TestFormEventFilter::fieldButtonOfTheOpenCellEditorRunsInInputArray()
{
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    fixture.form.pushInteractionState(FglForm::InputArrayState);
    const QModelIndex cell = fixture.table->model()->index(0, 1);
    // Both editors are children of the viewport but live on the stack. Being declared after the
    // fixture, they are destroyed before it and leave the viewport's child list, so they are not
    // deleted twice.
    DateEdit open(fixture.table->viewport());
    DateEdit other(fixture.table->viewport());
    for (DateEdit *editor : {&open, &other})
        editor->button()->installEventFilter(&fixture.form);
    // This alone sets the two editors apart; their buttons are watched by the form in the same
    // way.
    fixture.table->setCellEditor(&open, cell);

    QMouseEvent otherRelease = leftMouse(QEvent::MouseButtonRelease, other.button());
    fixture.form.eventFilter(other.button(), &otherRelease);
    QCOMPARE(openCalendars().size(), 0);

    QMouseEvent openRelease = leftMouse(QEvent::MouseButtonRelease, open.button());
    fixture.form.eventFilter(open.button(), &openRelease);
    QCOMPARE(openCalendars().size(), 1);
    closeCalendars(); // before the editors it writes to go
}

// The button event that counts depends on the state: in INPUT and CONSTRUCT it is the press, in
// MENU the release. In MENU a read-only field does not ask, just a disabled one.
void TestFormEventFilter::clickOnAFieldWithoutInputAsksToActivateInput_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<bool>("asks");
    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    const int input = FglForm::InputState;
    const int menu = FglForm::MenuState;
    QTest::newRow("INPUT, press on a disabled field") << input << u"Edit"_s << u"disabled"_s << press << true;
    QTest::newRow("INPUT, press on a read-only field")
        << input << u"Edit"_s << u"read-only"_s << press << true;
    QTest::newRow("INPUT, press on an input field") << input << u"Edit"_s << u"enabled"_s << press << false;
    QTest::newRow("CONSTRUCT, press on a read-only text field")
        << int(FglForm::ConstructState) << u"TextEdit"_s << u"read-only"_s << press << true;
    QTest::newRow("MENU, release on a disabled field")
        << menu << u"Edit"_s << u"disabled"_s << release << true;
    QTest::newRow("MENU, release on a disabled text field")
        << menu << u"TextEdit"_s << u"disabled"_s << release << true;
    QTest::newRow("MENU, release on a read-only field")
        << menu << u"Edit"_s << u"read-only"_s << release << false;
    QTest::newRow("MENU, press on a disabled field") << menu << u"Edit"_s << u"disabled"_s << press << false;
}

void TestFormEventFilter::clickOnAFieldWithoutInputAsksToActivateInput()
{
    QFETCH(int, state);
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(int, mouse);
    QFETCH(bool, asks);
    FieldSpec spec;
    spec.kind = kind;
    DialogFormFixture fixture({FieldSpec(), spec}, state);
    // Registers the activateinput action under the id AI. That id in the queue is the sign that
    // the form asked.
    fixture.form.addFormEvent(DialogFormFixture::event(Fgl::OnAction, u"AI"_s, u"activateinput"_s));
    QWidget *widget = fixture.fields.at(1);
    widget->setEnabled(field != u"disabled"_s);
    // Edit and TextEdit fields have separate classes with their own setReadOnly. The cast that
    // does not fit gives null, and that branch is skipped.
    if (auto *edit = qobject_cast<LineEdit *>(widget))
        edit->setReadOnly(field == u"read-only"_s);
    auto *text = qobject_cast<TextEdit *>(widget);
    if (text)
        text->setReadOnly(field == u"read-only"_s);
    // The mouse lands on a text field's viewport.
    QWidget *watched = text ? text->viewport() : widget;

    QMouseEvent event = leftMouse(QEvent::Type(mouse), watched);
    // Called directly, because Qt delivers no mouse events to a disabled widget and those rows
    // would otherwise test nothing.
    fixture.form.eventFilter(watched, &event);
    QCOMPARE(fixture.takeQueuedIds(), asks ? QStringList{u"AI"_s} : QStringList());
    // The click may ask the program for input, but it must not move the cursor itself.
    QCOMPARE(fixture.currentIndex(), 0);
}

// The press counts in DISPLAY ARRAY and the release in MENU. In INPUT ARRAY the table already
// takes input, so neither of them asks.
void TestFormEventFilter::clickOnATableOutsideInputArrayAsksToActivateInput_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<bool>("asks");
    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    QTest::newRow("DISPLAY ARRAY, press") << int(FglForm::DisplayArrayState) << press << true;
    QTest::newRow("INPUT ARRAY, press") << int(FglForm::InputArrayState) << press << false;
    QTest::newRow("MENU, release") << int(FglForm::MenuState) << release << true;
    QTest::newRow("INPUT ARRAY, release") << int(FglForm::InputArrayState) << release << false;
}

void TestFormEventFilter::clickOnATableOutsideInputArrayAsksToActivateInput()
{
    QFETCH(int, state);
    QFETCH(int, mouse);
    QFETCH(bool, asks);
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    // The array fixture already stands in DISPLAY ARRAY, so just the other states are pushed on
    // top of it.
    if (state != FglForm::DisplayArrayState)
        fixture.form.pushInteractionState(state);
    fixture.form.addFormEvent(ArrayFormFixture::event(Fgl::OnAction, u"AI"_s, u"activateinput"_s));
    QWidget *viewport = fixture.table->viewport();
    QMouseEvent event = leftMouse(QEvent::Type(mouse), viewport);
    fixture.form.eventFilter(viewport, &event);
    QCOMPARE(fixture.takeQueuedIds(), asks ? QStringList{u"AI"_s} : QStringList());
}

void TestFormEventFilter::aVisiblePopupOfNoFieldLeavesTheKeysToTheForm_data()
{
    // A proposal list takes its keys only from its own field (with the focus there, ahead of the form);
    // the keys of any other field are that field's, list or no list.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("popupShown");
    QTest::addColumn<int>("target"); // -1: where the form puts the key is not this test's concern
    QTest::addColumn<QString>("text");
    // The same five keys run with the popup shown and hidden and expect the same result, so the
    // popup must make no difference.
    for (const bool shown : {true, false}) {
        const char *state = shown ? "popup shown" : "popup hidden";
        QTest::addRow("Down, %s", state) << int(Qt::Key_Down) << shown << 1 << QString();
        QTest::addRow("Return, %s", state) << int(Qt::Key_Return) << shown << 1 << QString();
        QTest::addRow("Enter, %s", state) << int(Qt::Key_Enter) << shown << 1 << QString();
        QTest::addRow("Up, %s", state) << int(Qt::Key_Up) << shown << -1 << QString();
        QTest::addRow("Escape, %s", state) << int(Qt::Key_Escape) << shown << -1 << QString();
    }
    QTest::newRow("a letter, popup shown") << int(Qt::Key_A) << true << 0 << u"a"_s;
}

// The popup is created without being tied to a field. A key sent to the first field must then
// bypass it completely, even when it is visible.
void TestFormEventFilter::aVisiblePopupOfNoFieldLeavesTheKeysToTheForm()
{
    QFETCH(int, key);
    QFETCH(bool, popupShown);
    QFETCH(int, target);
    QFETCH(QString, text);
    DialogFormFixture fixture(DialogFormFixture::plainFields(2), FglForm::InputState);
    AutocompletePopup popup;
    KeyRecorder popupKeys(&popup);
    if (popupShown)
        popup.show();
    auto *field = qobject_cast<QLineEdit *>(fixture.fields.at(0));
    QTest::keyClick(field, Qt::Key(key), Qt::NoModifier);
    QCOMPARE(popupKeys.keys, QList<int>());
    // Escape and Return in particular must not close a popup that does not belong to the field.
    QCOMPARE(popup.isVisible(), popupShown);
    if (target >= 0)
        QCOMPARE(fixture.currentIndex(), target);
    QCOMPARE(field->text(), text);
}

// A run needs the same vertical key twice in a row with at most 200 milliseconds between, and it
// counts just in DISPLAY ARRAY. 200 still arms the timer and 201 does not; a change of direction
// or another key in between breaks the run.
void TestFormEventFilter::fastRunOfOneVerticalKeyInDisplayArrayArmsTheFieldChange_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("gap"); // milliseconds between the keys
    QTest::addColumn<bool>("armed");
    const int display = FglForm::DisplayArrayState;
    QTest::newRow("Down twice, fast") << display << QList<int>{Qt::Key_Down, Qt::Key_Down} << 50 << true;
    QTest::newRow("Up twice, just in time") << display << QList<int>{Qt::Key_Up, Qt::Key_Up} << 200 << true;
    QTest::newRow("Down twice, slower") << display << QList<int>{Qt::Key_Down, Qt::Key_Down} << 201 << false;
    QTest::newRow("Up, then Down") << display << QList<int>{Qt::Key_Up, Qt::Key_Down} << 50 << false;
    QTest::newRow("another key between")
        << display << QList<int>{Qt::Key_Down, Qt::Key_X, Qt::Key_Down} << 50 << false;
    // The clock reports 50 milliseconds for this single key too, but without an equal key before
    // it there is no run.
    QTest::newRow("one Down") << display << QList<int>{Qt::Key_Down} << 50 << false;
    QTest::newRow("INPUT ARRAY") << int(FglForm::InputArrayState) << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                 << 50 << false;
}

void TestFormEventFilter::fastRunOfOneVerticalKeyInDisplayArrayArmsTheFieldChange()
{
    QFETCH(int, state);
    QFETCH(QList<int>, keys);
    QFETCH(int, gap);
    QFETCH(bool, armed);
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    if (state != FglForm::DisplayArrayState)
        fixture.form.pushInteractionState(state);
    fixture.form.b_getch_swin = false; // the program works: the keys move nothing
    // Replaces the measured time between keys with the row's value, so the limit is tested to the
    // millisecond without waiting.
    fixture.form.formEventFilter().setRepeatClock([gap] { return qint64(gap); });
    for (const int key : keys)
        QTest::keyPress(fixture.table, Qt::Key(key));
    QCOMPARE(fixture.form.fieldChangeTimer->isActive(), armed);
    // Timer and table go together: while the field change is pending the table defers its row
    // change, and without a run neither is set.
    QCOMPARE(fixture.table->deferredRowChange(), armed);
    if (armed)
        QCOMPARE(fixture.form.fieldChangeTimer->interval(), FormEventFilter::fieldChangeDelayMs);
}

// Follows a held key through a whole cycle: the run while the program is busy, the single report
// once the form waits again, and the reset by a slow key.
void TestFormEventFilter::heldDownOnABusyArrayIsToldOnceWhenTheFormWaitsAgain()
{
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    fixture.placeCursor(2);
    fixture.form.b_getch_swin = false;
    // Captured by reference below, so changing this variable later changes the clock of the
    // running filter.
    qint64 gap = 30;
    fixture.form.formEventFilter().setRepeatClock([&gap] { return gap; });
    // Presses without releases, as a held key sends them. The 30 milliseconds between them are
    // well inside the limit, so the timer is armed from the second press on.
    for (int repeat = 0; repeat < 4; ++repeat)
        QTest::keyPress(fixture.table, Qt::Key_Down);
    QVERIFY(fixture.form.fieldChangeTimer->isActive());
    // As long as the program is busy nothing may be queued, although four keys have arrived.
    QCOMPARE(fixture.takeQueuedIds(), QStringList());

    // The program waits again before the run's time is up: the change is told once, from the row above.
    fixture.form.b_getch_swin = true;
    // Keeps the event loop running until the timer has fired and the form has sent the change. A
    // plain check would fail, as no event would be handled in between.
    QTRY_VERIFY(fixture.form.fieldChangeSent);
    // Four presses lead to one entry, not to four.
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"AR,BR"_s});
    QCOMPARE(fixture.context.getOption(ContextOption::ArrLine), 2);

    // The next run starts with a slow key, which makes the change tellable again.
    fixture.form.b_getch_swin = false;
    // Far above the limit of 200 milliseconds, so the next Down does not continue the old run.
    gap = 1000;
    QTest::keyPress(fixture.table, Qt::Key_Down);
    // The flag must fall again, otherwise the change at the end of a later run would count as
    // already sent. Timer and deferral are off too, since one slow key arms nothing.
    QVERIFY(!fixture.form.fieldChangeSent);
    QVERIFY(!fixture.form.fieldChangeTimer->isActive());
    QVERIFY(!fixture.table->deferredRowChange());
}

// The points hold cells, with x as the row and y as the column: (2, 1) is row 2, column 1.
void TestFormEventFilter::releaseOnAColumnWithoutInputKeepsTheCursorOnAnInputCell_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<QPoint>("mouse"); // row, column of the cell under the mouse
    QTest::addColumn<QPoint>("cursor");
    // Column 0 takes no input; the cursor stands on row 0, column 1.
    QTest::newRow("INPUT ARRAY, another row") << true << QPoint(2, 0) << QPoint(2, 1);
    QTest::newRow("INPUT ARRAY, the cursor's row") << true << QPoint(0, 0) << QPoint(0, 1);
    // The mouse is on a column that takes input, so the filter leaves the cursor where it is. The
    // row checks just that this special handling keeps out.
    QTest::newRow("INPUT ARRAY, a column with input") << true << QPoint(2, 2) << QPoint(0, 1);
    QTest::newRow("DISPLAY ARRAY, another row") << false << QPoint(2, 0) << QPoint(0, 1);
}

void TestFormEventFilter::releaseOnAColumnWithoutInputKeepsTheCursorOnAnInputCell()
{
    QFETCH(bool, input);
    QFETCH(QPoint, mouse);
    QFETCH(QPoint, cursor);
    ArrayFormFixture fixture(input, 0);
    QVERIFY(fixture.table);
    // Checks that column 0 really takes no input; without that the rows would prove nothing.
    QVERIFY(fixture.table->isReadOnlyColumn(0));
    fixture.placeCursor(0, 1);
    // The cell under the mouse is set by hand, because the event below is at (2,2) in the viewport
    // for all rows and cannot tell them apart.
    fixture.table->setMousePos(fixture.table->model()->index(mouse.x(), mouse.y()));
    // The mouse lands on the table's viewport.
    QWidget *viewport = fixture.table->viewport();
    QMouseEvent release = leftMouse(QEvent::MouseButtonRelease, viewport);
    fixture.form.eventFilter(viewport, &release);
    QCOMPARE(fixture.cursor(), cursor);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the test class with its Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFormEventFilter)
#include "tst_formeventfilter.moc"
