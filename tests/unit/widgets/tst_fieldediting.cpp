/*
 * Exercises the line edit, the text edit and the check box through paste, drop, typing, focus
 * changes, wheel events and trace output. Most tests are data-driven: a row names a server locale
 * and an SQL type, the field is set up from them, text arrives by one route, and the result is
 * compared with what the byte or character limit lets through. The server locale, the clipboard
 * and the trace switch are shared by the whole process, so they are set before the fields that
 * depend on them. Drops and overwrite keys are handed straight to the handlers, while pastes and
 * typed keys go through key events.
 */
#include "core/serverinfo/clientfilenames.h"
#include "core/text/serverlocale.h"
#include "support/stderrcapture.h"
#include "typing.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>

namespace {

// The locale decides how CHAR(n) is counted. Under the UTF-8 one a field counts bytes, so "ä"
// costs two; under the 8859-1 one it counts characters. The same text can therefore fill a field
// in one row and leave room in the next.
const QString kUtf8Locale = QStringLiteral("de_DE.utf8");
const QString kLatin1Locale = QStringLiteral("de_DE.8859-1");

// Goes through the key handler rather than the paste slot. The text comes from the global
// clipboard, so a test has to fill that first.
void pressPasteKey(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// A CHAR field as a form builds it.
void makeCharField(LineEdit *edit, const QString &sqlType)
{
    // The width is 10 whatever the type says. A CHAR(5) field that stops at five therefore shows
    // that the type sets the limit, not the width.
    edit->width = 10;
    edit->setSqlType(sqlType);
}

// Mimics the form's auto-next rule: for a letter or digit, asks before the key is handled whether it
// fills the field, and counts the moves it would queue.
class AutoNextFilter : public QObject
{
public:
    int keys = 0;
    // Number of the first key that would fill the field, counted from 1; -1 as long as there was
    // none.
    int movedAtKey = -1;

protected:
    // An event filter runs before the widget handles the key, so the edit still holds the text
    // without it. Returning false lets the key go on to the edit. The cast is unchecked, so the
    // filter may only be installed on a LineEdit or a class derived from it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *edit = static_cast<LineEdit *>(watched);
        const QString text = static_cast<QKeyEvent *>(event)->text();
        ++keys;
        // A selection rules the move out, because the key would replace it instead of adding to
        // the text. The test on movedAtKey keeps the first hit: with CHAR(3) and "abcd", key 3
        // finds "ab" and is recorded, and key 4 finds the field full but no longer changes the
        // number.
        if (!text.isEmpty() && text.at(0).isLetterOrNumber() && edit->isFullAfterKey(false) &&
            !edit->hasSelectedText() && movedAtKey < 0)
            movedAtKey = keys;
        return false;
    }
};

} // namespace

// Drops reach a widget only during a real drag; the tests hand the events to the handlers directly.
class DropLineEdit : public LineEdit
{
public:
    using LineEdit::dropEvent;
};

// Qt sends both pastes and drops of a text edit through insertFromMimeData, which is protected.
// The using-declaration makes it callable from a test.
class DropTextEdit : public TextEdit
{
public:
    using TextEdit::insertFromMimeData;
};

// A screen-array table as a cell editor sees it: it offers pasted text to the table first.
class PastingTable : public QTableView
{
    Q_OBJECT

public:
    // The answer the table gives to the next offer: true means it has used the text itself, false
    // leaves the text to the field.
    bool take = false;
    QStringList offered;

    // Has to stay invokable under this name and signature. The class exists only in this test, so
    // the field can reach the method only by name through the meta-object.
    Q_INVOKABLE bool pasteText(const QString &text)
    {
        offered.append(text);
        return take;
    }
};

// Qt Test runs the private slots in the order of their declaration, initTestCase once at the start
// and init before each test function and each data row. A slot ending in _data fills the table for
// the slot of the same name without that ending.
class TestFieldEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void paste_data();
    void paste();
    void pasteGoesToTableFirst();
    void overwrite_data();
    void overwrite();
    void fullAfterKey_data();
    void fullAfterKey();
    void autoNextAtFillingKey_data();
    void autoNextAtFillingKey();
    void markup();
    void focusOutKeepsSelectionOnlyForPopups();
    void checkBoxNeverClicksToPartial();
    void textEditFull_data();
    void textEditFull();
    void textEditPasteIsCleanedAndCut();
    void textEditLongPasteIsCutInOneStep_data();
    void textEditLongPasteIsCutInOneStep();
    void disabledTextEditScrollsWithWheel();
    void drop_data();
    void drop();
    void dropOfFileRecordsClientName();
    void cursorTrace();
};

void TestFieldEditing::initTestCase()
{
    // Read once per process, so before any field traces.
    qputenv("NYX_CURSORTRACE", "1");
}

void TestFieldEditing::init()
{
    // Several tests switch the locale to Latin-1 or leave text on the clipboard. Without this
    // reset the next row would start with those leftovers.
    NYX::setServerLocale(kUtf8Locale);
    QGuiApplication::clipboard()->clear();
}

// A selectionStart of -1 means that no selection is made and the paste goes in where setText left
// the cursor.
void TestFieldEditing::paste_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cut to the byte limit") << kUtf8Locale << "CHAR(5)"
                                           << "" << -1 << 0 << "abcdef"
                                           << "abcde";
    // Replacing "bc" leaves "a" with one of five bytes used. Of the six bytes in "äöü" four fit,
    // so "ä" and "ö" go in and "ü" is cut.
    QTest::newRow("room of the replaced selection")
        << kUtf8Locale << "CHAR(5)"
        << "abc" << 1 << 2 << QString::fromUtf8("äöü") << QString::fromUtf8("aäö");
    QTest::newRow("no room: nothing changes") << kUtf8Locale << "CHAR(5)"
                                              << "abcde" << -1 << 0 << "x"
                                              << "abcde";
    // "abcd" leaves one byte free and "ä" needs two, so nothing is inserted rather than half a
    // character.
    QTest::newRow("never splits a character") << kUtf8Locale << "CHAR(5)"
                                              << "abcd" << -1 << 0 << QString::fromUtf8("ä") << "abcd";
    // Cleaning leaves nothing to insert, yet the paste still counts as one: the selected "abc" is
    // removed. Without a selection, as in the next row, the same paste changes nothing.
    QTest::newRow("invisible characters replace the selection")
        << kUtf8Locale << "CHAR(5)"
        << "abc" << 0 << 3 << QString::fromUtf8("\u200B\u200B") << "";
    QTest::newRow("invisible characters without selection")
        << kUtf8Locale << "CHAR(5)"
        << "abc" << -1 << 0 << QString::fromUtf8("\u200B") << "abc";
    // Both the control character U+0007 and the invisible direction mark U+200F are taken out
    // before the limit is applied.
    QTest::newRow("control characters dropped")
        << kUtf8Locale << "CHAR(10)"
        << "" << -1 << 0 << QString::fromUtf8("a\u0007b\u200Fc") << "abc";
    // Six "ä" would be twelve bytes in UTF-8, of which only two letters would fit. Counted as
    // characters, five stay.
    QTest::newRow("latin-1 server counts characters")
        << kLatin1Locale << "CHAR(5)"
        << "" << -1 << 0 << QString::fromUtf8("ääääää") << QString::fromUtf8("äääää");
}

void TestFieldEditing::paste()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    NYX::setServerLocale(locale);
    LineEdit edit;
    makeCharField(&edit, sqlType);
    edit.setText(text);
    // Has to follow setText, which would drop a selection made earlier.
    if (selectionStart >= 0)
        edit.setSelection(selectionStart, selectionLength);
    QGuiApplication::clipboard()->setText(clipboard);

    pressPasteKey(&edit);
    QCOMPARE(edit.text(), expected);

    // The slot pastes the same way.
    LineEdit slotEdit;
    makeCharField(&slotEdit, sqlType);
    slotEdit.setText(text);
    if (selectionStart >= 0)
        slotEdit.setSelection(selectionStart, selectionLength);
    slotEdit.paste();
    QCOMPARE(slotEdit.text(), expected);

    // A field without entry takes nothing.
    LineEdit readOnly;
    makeCharField(&readOnly, sqlType);
    // The clipboard still holds the text of the row, so an empty field shows that the paste was
    // refused and not that there was nothing to paste.
    readOnly.setNoEntry(true);
    readOnly.paste();
    QCOMPARE(readOnly.text(), QString());
}

void TestFieldEditing::pasteGoesToTableFirst()
{
    PastingTable table;
    // A table's cell editors are children of its viewport, and this parent is what makes the field
    // offer its paste to the table. The table owns the editor through the viewport.
    auto *editor = new LineEdit(table.viewport());
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));

    // The table takes the text, so the field must not insert it a second time.
    table.take = true;
    pressPasteKey(editor);
    QCOMPARE(table.offered, QStringList{QStringLiteral("a\tb")});
    QCOMPARE(editor->text(), QString());

    // The table has seen the text but declined it, so the field pastes it itself. The tab
    // survives, unlike the control characters in the paste rows.
    table.take = false;
    pressPasteKey(editor);
    QCOMPARE(table.offered.size(), 2);
    QCOMPARE(editor->text(), QStringLiteral("a\tb"));

    // A read-only editor offers nothing.
    editor->clear();
    editor->setReadOnly(true);
    pressPasteKey(editor);
    QCOMPARE(table.offered.size(), 2);

    // A field elsewhere in the table (not in its viewport) is no cell editor.
    auto *outside = new LineEdit(&table);
    pressPasteKey(outside);
    QCOMPARE(table.offered.size(), 2);
    QCOMPARE(outside->text(), QStringLiteral("a\tb"));
}

void TestFieldEditing::overwrite_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    QTest::newRow("letter replaces the next one") << 0 << 0 << int(Qt::Key_X) << "x"
                                                  << "xbc" << 1;
    QTest::newRow("in the middle") << 1 << 0 << int(Qt::Key_X) << "x"
                                   << "axc" << 2;
    // Cursor 3 stands behind the last character of "abc", so there is nothing to replace and the
    // text grows to four.
    QTest::newRow("at the end it appends") << 3 << 0 << int(Qt::Key_X) << "x"
                                           << "abcx" << 4;
    // A key without text must not swallow the character after the cursor. Position 0 is also the
    // edge from which Left cannot move any further.
    QTest::newRow("left keeps text and cursor") << 0 << 0 << int(Qt::Key_Left) << ""
                                                << "abc" << 0;
    QTest::newRow("up types nothing, cursor stays") << 1 << 0 << int(Qt::Key_Up) << ""
                                                    << "abc" << 1;
    // Only the selected "ab" goes and "c" stays. If the key also overwrote the next character, the
    // result would be "x" instead of "xc".
    QTest::newRow("a selection is replaced as it is") << 0 << 2 << int(Qt::Key_X) << "x"
                                                      << "xc" << 1;
}

void TestFieldEditing::overwrite()
{
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);

    LineEdit edit;
    edit.setText(QStringLiteral("abc"));
    if (selectionLength > 0)
        edit.setSelection(cursor, selectionLength);
    else
        edit.setCursorPosition(cursor);

    // The event is built by hand and passed to the handler directly, so the field needs neither
    // focus nor a window.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
    edit.overwriteKey(&press);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.cursorPosition(), expectedCursor);
    // A selection left behind would be replaced by the next key, and the character just typed
    // would be lost.
    QVERIFY(!edit.hasSelectedText());
}

// The question is put before the key is handled: would the field be full once one more character
// has been typed at this cursor? In the rows maxLength counts characters, while the type adds a
// byte limit on the UTF-8 server only.
void TestFieldEditing::fullAfterKey_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("full");

    // Two characters plus the coming one make three, the maximum.
    QTest::newRow("insert: one short of the maximum")
        << kLatin1Locale << "CHAR(3)" << 3 << "ab" << 2 << false << true;
    QTest::newRow("insert: two short") << kLatin1Locale << "CHAR(3)" << 3 << "a" << 1 << false << false;
    // "aä" is two characters but three bytes. The byte limit of 3 decides here, as the maximum of
    // 10 characters is far off.
    QTest::newRow("insert: one byte short of the limit")
        << kUtf8Locale << "CHAR(3)" << 10 << QString::fromUtf8("aä") << 2 << false << true;
    // The same text on the single-byte server has only the maximum of 10 to respect, and three
    // characters do not reach it.
    QTest::newRow("insert: no byte limit on latin-1")
        << kLatin1Locale << "CHAR(3)" << 10 << QString::fromUtf8("aä") << 2 << false << false;
    // The text already has its three characters, but the key replaces the first one and the cursor
    // moves to 1. Positions are left to type over, so the field does not count as full.
    QTest::newRow("overwrite: replaces inside")
        << kLatin1Locale << "CHAR(3)" << 3 << "abc" << 0 << true << false;
    // The key replaces the character at position 2 and takes the cursor to 3, the maximum, with
    // nothing left to overwrite.
    QTest::newRow("overwrite: last position of the maximum")
        << kLatin1Locale << "CHAR(3)" << 3 << "abc" << 2 << true << true;
    QTest::newRow("overwrite: last character at the byte limit")
        << kUtf8Locale << "CHAR(3)" << 10 << QString::fromUtf8("aä") << 1 << true << true;
    // At the end of "ab" there is no character to replace, so the key adds one and 2 + 1 reaches
    // the maximum.
    QTest::newRow("overwrite: at the end behaves as insert")
        << kLatin1Locale << "CHAR(3)" << 3 << "ab" << 2 << true << true;
}

void TestFieldEditing::fullAfterKey()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(int, maxLength);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, overwrite);
    QFETCH(bool, full);

    NYX::setServerLocale(locale);
    LineEdit edit;
    makeCharField(&edit, sqlType);
    // Set after the type, so that the maximum of the row is the one in force, and before the text,
    // because a line edit cuts text that is longer. The cursor comes last because setText moves
    // it.
    edit.setMaxLength(maxLength);
    edit.setText(text);
    edit.setCursorPosition(cursor);
    QCOMPARE(edit.isFullAfterKey(overwrite), full);
}

void TestFieldEditing::autoNextAtFillingKey_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("movedAtKey");

    QTest::newRow("CHAR(3): the third key") << kLatin1Locale << "CHAR(3)"
                                            << "abcd"
                                            << "abc" << 3;
    // "äb" is three bytes and "c" makes four, so the third key fills the field. The "d" after it
    // is dropped.
    QTest::newRow("CHAR(4) on UTF-8: the key that reaches 4 bytes")
        << kUtf8Locale << "CHAR(4)" << QString::fromUtf8("äbcd") << QString::fromUtf8("äbc") << 3;
    // The same keys count as four characters here, so all of them stay and the move comes one key
    // later.
    QTest::newRow("CHAR(4) on latin-1: four characters")
        << kLatin1Locale << "CHAR(4)" << QString::fromUtf8("äbcd") << QString::fromUtf8("äbcd") << 4;
}

void TestFieldEditing::autoNextAtFillingKey()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, movedAtKey);

    NYX::setServerLocale(locale);
    Edit edit;
    // A disabled widget ignores key events, so without this the typed text would never arrive.
    edit.setEnabled(true);
    edit.autoNext = true;
    makeCharField(&edit, sqlType);
    AutoNextFilter filter;
    edit.installEventFilter(&filter);

    typeText(&edit, typed);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(filter.movedAtKey, movedAtKey);
}

void TestFieldEditing::markup()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new LineEdit;
    auto *empty = new LineEdit;
    auto *locked = new LineEdit;
    layout->addWidget(edit);
    layout->addWidget(empty);
    layout->addWidget(locked);
    window.show();
    window.activateWindow();
    // A widget reports focus only while its window is active, so the focus checks below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Never shown and never focused: markup has to leave both selection and cursor as they are.
    LineEdit unfocused;
    unfocused.setText(QStringLiteral("abc"));
    unfocused.setCursorPosition(1);
    unfocused.markup();
    QVERIFY(!unfocused.hasSelectedText());
    QCOMPARE(unfocused.cursorPosition(), 1);

    edit->setText(QStringLiteral("abc"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Getting the focus may already have selected the text. Clearing that makes sure the selection
    // checked below comes from markup.
    edit->deselect();
    QMetaObject::invokeMethod(edit, "markup"); // the form calls it by name
    QCOMPARE(edit->selectedText(), QStringLiteral("abc"));
    QCOMPARE(edit->selectionStart(), 0);

    empty->setFocus();
    QTRY_VERIFY(empty->hasFocus());
    empty->markup();
    QCOMPARE(empty->cursorPosition(), 0);
    QVERIFY(!empty->hasSelectedText());

    // noEntry takes no focus, not even by a click; even with the focus given, markup leaves it alone.
    locked->setText(QStringLiteral("xyz"));
    locked->setNoEntry(true);
    QTest::mouseClick(locked, Qt::LeftButton);
    // The focus is still on the field that had it before the click, so the click was not accepted.
    QVERIFY(empty->hasFocus());
    locked->setCursorPosition(2);
    // Reverses what setNoEntry did to the focus, so that the field can get it and markup's own
    // check is what is tested. The policy has to be set after setNoEntry.
    locked->setFocusPolicy(Qt::StrongFocus);
    locked->setFocus();
    QTRY_VERIFY(locked->hasFocus());
    locked->markup();
    QVERIFY(!locked->hasSelectedText());
    QCOMPARE(locked->cursorPosition(), 2);
}

void TestFieldEditing::focusOutKeepsSelectionOnlyForPopups()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new LineEdit;
    auto *other = new LineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setText(QStringLiteral("abc"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();

    // Opening a menu sends the focused field a focus-out event with the popup reason. The
    // selection has to survive it, so that a menu action can still work on the selected text.
    QMenu menu(&window);
    menu.addAction(QStringLiteral("x"));
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(edit->selectedText(), QStringLiteral("abc"));
    menu.close();
    QTRY_VERIFY(edit->hasFocus());

    // With the Tab reason the focus really moves to another field, and the selection has to go.
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(!edit->hasSelectedText());
}

void TestFieldEditing::checkBoxNeverClicksToPartial()
{
    CheckBox box;
    box.show();
    // A new box starts out partially checked, a state that stands for "no value yet" and that no
    // later click may bring back.
    QCOMPARE(box.checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Checked);
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(box.checkState(), Qt::Unchecked);
    // An ordinary three-state QCheckBox would go from unchecked to partial here. The key has to
    // follow the same two-state path as the mouse.
    QTest::keyClick(&box, Qt::Key_Space);
    QCOMPARE(box.checkState(), Qt::Checked);
}

void TestFieldEditing::textEditFull_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("full");

    QTest::newRow("VARCHAR(10) with ten") << kLatin1Locale << "VARCHAR(10)" << QString(10, u'x') << true;
    // Differs from the line edit, where one character short already counts as full: the text edit
    // is full only once the limit itself is reached.
    QTest::newRow("VARCHAR(10) with nine") << kLatin1Locale << "VARCHAR(10)" << QString(9, u'x') << false;
    QTest::newRow("no CHAR length is never full") << kUtf8Locale << "TEXT" << QString(500, u'x') << false;
    // Two letters of two bytes each use up the four bytes. The same text is two of four characters
    // in the next row.
    QTest::newRow("CHAR(4) on UTF-8 at four bytes")
        << kUtf8Locale << "CHAR(4)" << QString::fromUtf8("ää") << true;
    QTest::newRow("CHAR(4) on latin-1 with two")
        << kLatin1Locale << "CHAR(4)" << QString::fromUtf8("ää") << false;
}

void TestFieldEditing::textEditFull()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(QString, text);
    QFETCH(bool, full);

    NYX::setServerLocale(locale);
    TextEdit edit;
    edit.setSqlType(sqlType);
    edit.setPlainText(text);
    QCOMPARE(edit.isFullAfterKey(), full);
}

void TestFieldEditing::textEditPasteIsCleanedAndCut()
{
    TextEdit edit;
    edit.setEnabled(true);
    edit.setSqlType(QStringLiteral("CHAR(5)"));
    // Without the invisible character this is "äääb", seven bytes. The third "ä" would end at byte
    // 6, so the cut falls after four bytes, and "b" is not pulled forward although one byte is
    // free.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ä\u200Bääb"));
    pressPasteKey(&edit);
    // 5 bytes: two two-byte letters; the invisible character never arrives.
    QCOMPARE(edit.toPlainText(), QString::fromUtf8("ää"));

    // Replacing the selection frees its bytes.
    edit.selectAll();
    // If the four bytes of the selected "ää" still counted, only one letter would fit. They are
    // free, so five of the seven go in.
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdefg"));
    pressPasteKey(&edit);
    QCOMPARE(edit.toPlainText(), QStringLiteral("abcde"));

    // A drop goes the same way.
    DropTextEdit free;
    // No SQL type is set, so no limit applies and only the cleaning shows: U+200B disappears and
    // the line separator U+2028 comes out as a line break.
    free.setEnabled(true);
    QMimeData dropped;
    dropped.setText(QString::fromUtf8("a\u200Bb\u2028c"));
    free.insertFromMimeData(&dropped);
    QCOMPARE(free.toPlainText(), QStringLiteral("ab\nc"));
}

void TestFieldEditing::textEditLongPasteIsCutInOneStep_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("expected");

    // The surplus goes from just before the cursor, that is from the end of what was pasted.
    QTest::newRow("empty field") << QString() << 0 << QString(255, QLatin1Char('x'));
    // The six characters already there stay, so 255 - 6 = 249 pasted ones fit between "abc" and
    // "def".
    QTest::newRow("between kept texts") << QStringLiteral("abcdef") << 3
                                        << QStringLiteral("abc") + QString(249, QLatin1Char('x')) +
                                               QStringLiteral("def");
}

void TestFieldEditing::textEditLongPasteIsCutInOneStep()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, expected);

    // A single-byte server: no byte cut of the paste, only the CHAR length limits the text.
    NYX::setServerLocale(kLatin1Locale);
    TextEdit edit;
    edit.setEnabled(true);
    edit.setSqlType(QStringLiteral("CHAR(255)"));
    edit.setPlainText(before);
    // textCursor returns a copy, so the new position takes effect only through setTextCursor.
    QTextCursor at = edit.textCursor();
    at.setPosition(cursor);
    edit.setTextCursor(at);

    // How often the text changes and how deep below this frame the changes are announced.
    int changes = 0;
    std::ptrdiff_t deepest = 0;
    const char here = 0;
    // Each call compares the address of its own local with that of "here" in the test function. On
    // a stack that grows downwards the difference is the depth in bytes, so changes that trigger
    // each other show up as a growing distance.
    connect(&edit, &QTextEdit::textChanged, this, [&] {
        const char level = 0;
        ++changes;
        deepest = std::max(deepest, &here - &level);
    });
    // Against a limit of 255 this leaves more than 19,000 surplus characters, enough to make a cut
    // character by character obvious in both the number of changes and the depth.
    QGuiApplication::clipboard()->setText(QString(20000, QLatin1Char('x')));
    pressPasteKey(&edit);

    QCOMPARE(edit.toPlainText(), expected);
    // The cursor ends behind the part of the paste that was kept: 0 + 255 - 0 = 255 for the empty
    // field, 3 + 255 - 6 = 252 for the other row, which is "abc" plus 249.
    QCOMPARE(edit.textCursor().position(), cursor + 255 - int(before.size()));
    // The paste and one cut; never one change per surplus character.
    QVERIFY2(changes <= 2, qPrintable(QString::number(changes)));
    // Generous for a handful of nested calls, but one nested call per surplus character would pass
    // it at about 14 bytes each.
    constexpr std::ptrdiff_t shallowStackBytes = 256 * 1024;
    QVERIFY2(deepest < shallowStackBytes, qPrintable(QString::number(deepest)));
}

void TestFieldEditing::disabledTextEditScrollsWithWheel()
{
    TextEdit edit;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QString::number(i));
    edit.setPlainText(lines.join(u'\n'));
    edit.resize(200, 80);
    edit.show();
    // A TextEdit starts out disabled, which is the state under test; the tests that paste into one
    // enable it first.
    QVERIFY(!edit.isEnabled());
    QScrollBar *bar = edit.verticalScrollBar();
    // Leaves room on both sides of 50, so neither wheel step is clamped at an end of the bar.
    QVERIFY(bar->maximum() > 100);
    bar->setValue(50);

    const QPointF inside(10, 10);
    // An angle delta of 120 is one notch of a usual wheel, and the negative sign scrolls down.
    // There is no pixel delta, so the distance comes from the lines per notch.
    QWheelEvent notch(inside, edit.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QVERIFY(QApplication::sendEvent(edit.viewport(), &notch));
    QCOMPARE(bar->value(), 50 + bar->singleStep() * QApplication::wheelScrollLines());

    const int before = bar->value();
    // Carries both a pixel delta and an angle delta. The bar has to move by exactly the seven
    // pixels, so the pixel delta wins, and its positive sign scrolls up.
    QWheelEvent pixels(inside, edit.viewport()->mapToGlobal(inside), QPoint(0, 7), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit.viewport(), &pixels);
    QCOMPARE(bar->value(), before - 7);
}

void TestFieldEditing::drop_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");

    // The drop replaces the whole "old" instead of joining it. Three "ä" are six bytes, one too
    // many for CHAR(5), so two remain.
    QTest::newRow("replaces the text, cut to the byte limit")
        << kUtf8Locale << QString::fromUtf8("äää") << false << false << QString::fromUtf8("ää");
    QTest::newRow("invisible characters dropped")
        << kUtf8Locale << QString::fromUtf8("a\u200Bb") << false << false << "ab";
    // Latin-1 has no euro sign, so it becomes "EUR". The text grows from two characters to four
    // and still fits into five.
    QTest::newRow("latin-1 server: transliterated")
        << kLatin1Locale << QString::fromUtf8("€1") << false << false << "EUR1";
    // A password must stay exactly as it was entered, so the replacement is skipped for this echo
    // mode.
    QTest::newRow("latin-1 server: a password as typed")
        << kLatin1Locale << QString::fromUtf8("€1") << true << false << QString::fromUtf8("€1");
    QTest::newRow("read-only field takes nothing") << kUtf8Locale << "xy" << false << true << "old";
}

void TestFieldEditing::drop()
{
    QFETCH(QString, locale);
    QFETCH(QString, dropped);
    QFETCH(bool, password);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);

    NYX::setServerLocale(locale);
    DropLineEdit edit;
    makeCharField(&edit, QStringLiteral("CHAR(5)"));
    edit.setText(QStringLiteral("old"));
    if (password)
        edit.setEchoMode(QLineEdit::Password);
    // Comes after setText, so that the read-only row has a text to keep.
    edit.setNoEntry(readOnly);
    QSignalSpy success(&edit, &LineEdit::dropSuccess);

    QMimeData mime;
    mime.setText(dropped);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    edit.dropEvent(&drop);
    QCOMPARE(edit.text(), expected);
    // The signal reports an accepted drop only; a refused one has to stay silent.
    QCOMPARE(success.size(), readOnly ? 0 : 1);

    // Data without text or URLs changes nothing.
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    QDropEvent other(QPointF(2, 2), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    edit.dropEvent(&other);
    QCOMPARE(edit.text(), expected);
}

void TestFieldEditing::dropOfFileRecordsClientName()
{
    const QString source = QDir::tempPath() + QString::fromUtf8("/Prüfbericht.txt");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bericht");
    file.close();

    DropLineEdit edit;
    // The field receives a full path here, so it is made wide enough for the path not to be cut.
    edit.width = 200;
    edit.setSqlType(QStringLiteral("CHAR(200)"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(source)});
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    edit.dropEvent(&drop);

    // The field names a copy under a plain name of its own, which the server can take; the client remembers
    // the user's name for it.
    const QString path = edit.text();
    QVERIFY(!path.isEmpty());
    QVERIFY(path != source);
    const QString copyName = QFileInfo(path).fileName();
    QVERIFY2(copyName != QFileInfo(source).fileName(), qPrintable(copyName));
    // Only plain ASCII characters are allowed in the name of the copy, which rules out the "ü" of
    // the source, but the extension has to survive.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-Za-z_.-]+\\.txt$")).match(copyName).hasMatch(),
             qPrintable(copyName));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("bericht"));
    // The original name is looked up by the path exactly as the field holds it, so that text must
    // not be altered on the way.
    QCOMPARE(NYX::lookupClientFileName(path), QString::fromUtf8("Prüfbericht.txt"));
}

void TestFieldEditing::cursorTrace()
{
    // Starts before the fields exist, so that no trace line of theirs is missed and the exact
    // counts below hold.
    StderrCapture capture;
    QVERIFY(capture.isActive());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *secret = new LineEdit;
    secret->name = QStringLiteral("kennwort");
    secret->setEchoMode(QLineEdit::Password);
    secret->setText(QStringLiteral("geheim"));
    auto *memo = new TextEdit;
    memo->name = QStringLiteral("notiz");
    memo->setEnabled(true);
    memo->setPlainText(QStringLiteral("vertraulich"));
    layout->addWidget(secret);
    layout->addWidget(memo);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    secret->setFocus();
    QTRY_VERIFY(secret->hasFocus());

    // A paint is traced only when focus or selection moved since the last traced one.
    secret->repaint();
    // Taken after one forced paint, so the paint that belongs to the new focus is already
    // included. The two repaints that follow must add nothing.
    const qsizetype paints = capture.linesContaining("CURSORTRACE paint     field='kennwort'").size();
    secret->repaint();
    secret->repaint();
    QCOMPARE(capture.linesContaining("CURSORTRACE paint     field='kennwort'").size(), paints);

    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    secret->repaint();
    // Losing the focus changes the state once, so exactly one line is added however many paints
    // took place in between.
    QCOMPARE(capture.linesContaining("CURSORTRACE paint     field='kennwort'").size(), paints + 1);

    const QByteArray text = capture.text();
    // The trace must never show what a field contains, neither for the password nor for the
    // ordinary text field.
    QVERIFY2(!text.contains("geheim"), text.constData());
    QVERIFY2(!text.contains("vertraulich"), text.constData());
    QCOMPARE(capture.linesContaining("CURSORTRACE focusIn   field='kennwort' focus=1").size(), 1);
    QCOMPARE(capture.linesContaining("CURSORTRACE out-pre   field='kennwort'").size(), 1);
    // By this line the selection is gone, hence marked=0. The out-pre line checked before it is a
    // separate entry for the same loss of focus.
    QCOMPARE(capture.linesContaining("CURSORTRACE focusOut  field='kennwort' focus=0 marked=0").size(), 1);
    // "geheim" has six letters: each trace line of the field may give the length, but the text
    // only as a mask.
    for (const QByteArray &line : capture.linesContaining("field='kennwort'"))
        QVERIFY2(line.contains("text='***(6)'"), line.constData());

    const QList<QByteArray> memoLines =
        capture.linesContaining("CURSORTRACE focusIn    field='notiz' focus=1");
    QCOMPARE(memoLines.size(), 1);
    QVERIFY(memoLines.first().contains("readOnly=0 enabled=1"));
    QVERIFY(memoLines.first().contains("base=#"));
}

QTEST_MAIN(TestFieldEditing)
#include "tst_fieldediting.moc"
