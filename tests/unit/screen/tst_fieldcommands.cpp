/*
 * Sends a screen handler the field commands of a running program (display, clear, focus, cursor
 * and order requests) and checks what they leave behind in the form. The results are read from the
 * widgets, the status bar text, the form's event queue and, for the loop breaker, a report file on
 * disk. Helpers build a handler with a fixture form and, where a test needs one, a running INPUT
 * or DISPLAY ARRAY; the test then issues its command on that handler. Statement options come
 * before the fields are opened, and the fields before the cursor is placed. Forms outlive the test
 * function that opened them, so cleanup removes them before the next one starts.
 */
#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/fields/nextfieldloopbreaker.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "formevents.h"
#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A program with one window showing the field form.
std::unique_ptr<ScreenHandler> programWithForm()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_fields"_s, u"f_fields"_s, u"fieldcommands_form.xml"_s);
    return handler;
}

// Returns the first descendant of widget class T whose colName matches exactly, case included, or
// null. Callers use the result unchecked, so T has to fit the fixture: remark is a TextEdit in the
// field form but a LineEdit in the array form.
template<typename T>
T *fieldNamed(FglForm *form, const QString &colName)
{
    for (T *field : form->findChildren<T *>()) {
        if (field->colName == colName)
            return field;
    }
    return nullptr;
}

// A form without a status bar and one with an empty message both give an empty string. Checks that
// no error is shown therefore pass without a bar, while checks for a message fail.
QString statusText(FglForm *form)
{
    StatusBar *bar = form->formStatusBar();
    return bar ? bar->messageLabel()->text() : QString();
}

// Finds a piece of the form's static text by the dynamic properties on its label. Only labels with
// fieldId 3 count, and posX is the screen column where the label starts; the field form has one at
// 2 and one at 12.
QLabel *lineLabel(FglForm *form, int posX)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // An unset property converts to 0, so without the isValid test a label lacking posX would
        // pass for one at position 0.
        if (label->property("fieldId").toInt() == 3 && label->property("posX").isValid() &&
            label->property("posX").toInt() == posX)
            return label;
    }
    return nullptr;
}

// The field form under an INPUT over its three fields, shown, with the cursor in cust_no.
std::unique_ptr<ScreenHandler> programInInput(int wrap = 0)
{
    auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFormOpts(u"INPUT"_s, true, 0);
    handler->setFormOpts(u"INPUT"_s, u"WRAP"_s, wrap);
    // The NEXT FIELD tests rely on this order: NEXT goes from cust_no to cust_name and from there
    // to remark.
    for (const QString &name : {u"cust_no"_s, u"cust_name"_s, u"remark"_s})
        handler->setFieldEnabled(name, true, false, 0);
    form->show();
    // The focus is set on the form directly, not by a NEXT FIELD request. Tests register their
    // field events after this point, so placing the cursor here adds none of their ids to the
    // queue.
    form->setCurrentFocus(fieldNamed<LineEdit>(form, u"cust_no"_s));
    return handler;
}

// Gives the column name of a line or text edit and an empty string for other widgets. qobject_cast
// accepts null, so a form with no current field makes a comparison fail instead of crashing the
// test.
QString colNameOf(QWidget *field)
{
    if (auto *line = qobject_cast<LineEdit *>(field))
        return line->colName;
    if (auto *text = qobject_cast<TextEdit *>(field))
        return text->colName;
    return QString();
}

// The customer list (s_cust: nr, name, city) under a DISPLAY ARRAY of three rows, and a plain field.
std::unique_ptr<ScreenHandler> programWithArray()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
    // The three rows exist before a value is written, which is why the expected tables list three
    // entries, with untouched rows as "||".
    handler->setFormOpts(u"DISPLAYARRAY"_s, u"ARRCOUNT"_s, 3);
    handler->setFormOpts(u"DISPLAYARRAY"_s, u"MAXARRSIZE"_s, 10);
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, false);
    return handler;
}

// Every row of the customer table, its cells joined by "|".
QStringList arrayRows(ScreenHandler *handler)
{
    QStringList rows;
    auto *table = handler->currentForm()->findChild<TableView *>(u"s_cust"_s);
    const TableModel *model = table ? table->tableModel() : nullptr;
    // A missing table leaves the model null and the result empty, so the caller's comparison fails
    // rather than the loop dereferencing null.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col)
            cells.append(model->index(row, col).data(TableModel::RawTextRole).toString());
        // Empty cells keep their separators: a row holding only a name reads "|Zoe|", so a value
        // in the wrong column shows up in the comparison.
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Lists only the reports named after the NEXT FIELD loop, so other incidents in the same directory
// don't disturb the count. A directory that doesn't exist yet gives an empty list.
QStringList incidentFiles()
{
    return QDir(NYX::pendingIncidentDir()).entryList({u"nextfieldloop_*.log"_s}, QDir::Files);
}

} // namespace

// Qt Test runs the private slots as tests and pairs a test with its rows by name: displayTo_data
// feeds displayTo, so both must be renamed together. The slot cleanup is special and runs after
// each test function and each data row, also when the test failed.
class TestFieldCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void displayTo_data();
    void displayTo();
    void clearFieldList();
    void displayToArrayCells_data();
    void displayToArrayCells();
    void clearArrayCell();
    void screenRecordFollowsItsLinks();
    void displayWithoutNames_data();
    void displayWithoutNames();
    void displayAt_data();
    void displayAt();
    void setCursorMovesInALineEditAndIsAbsoluteInATextEdit_data();
    void setCursorMovesInALineEditAndIsAbsoluteInATextEdit();
    void nextFieldMovesTheCursor_data();
    void nextFieldMovesTheCursor();
    void nextFieldRunsTheTargetsBeforeField();
    void nextPastTheLastFieldAcceptsUnlessWrap();
    void nextFieldToHiddenFieldWarnsAndStillMoves();
    void nextFieldIsAStatementCommand();
    void statementStartEntersTheFirstShownField();
    void nextFieldInInputArrayMovesTheCell();
    void inputOpensFieldsAndArrayColumns();
    void fieldOrderLinksMatchingNames_data();
    void fieldOrderLinksMatchingNames();
    void loopBreakerCountsOneRun_data();
    void loopBreakerCountsOneRun();
    void loopIsBrokenAtTheThirtiethRequest();
};

void TestFieldCommands::cleanup()
{
    // The windows first, then whatever else a test left open.
    deleteFormWindows();
    // Deletion is only posted here because a top-level widget can be the child of another one.
    // Deleting directly could destroy a widget that is still to come in the list.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    // No event loop runs between two tests, so the posted deletions are carried out now. Otherwise
    // the old widgets would still be there when the next test begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Values are handed out in the order of the names. An empty status means that no error may be
// shown.
void TestFieldCommands::displayTo_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("custNo");
    QTest::addColumn<QString>("custName");
    QTest::addColumn<QString>("status");
    QTest::newRow("two values") << QStringList{u"cust_no"_s, u"cust.cust_name"_s}
                                << QStringList{u"42"_s, u"Miller"_s} << u"42"_s << u"Miller"_s << QString();
    // Blanks around the name, upper case and the table prefix must not matter: " CUST_NO " finds
    // cust_no and "formonly.cust_name" finds cust_name.
    QTest::newRow("names are normalised")
        << QStringList{u" CUST_NO "_s, u"formonly.cust_name"_s} << QStringList{u"7"_s, u"Ross"_s} << u"7"_s
        << u"Ross"_s << QString();
    // One name stands for two fields here: the record takes "3" for cust_no and "Baker" for
    // cust_name.
    QTest::newRow("screen record in field order")
        << QStringList{u"cust.*"_s} << QStringList{u"3"_s, u"Baker"_s} << u"3"_s << u"Baker"_s << QString();
    // The unknown name still uses up its value. "x" is dropped with no_such, so cust_name gets
    // "Stone" and not "x".
    QTest::newRow("missing field is reported, the rest written")
        << QStringList{u"no_such"_s, u"cust_name"_s} << QStringList{u"x"_s, u"Stone"_s} << QString()
        << u"Stone"_s << u"ERROR in DISPLAYTO: Field not found: no_such"_s;
    // With one value for two names, the second field simply stays empty and no error is reported.
    QTest::newRow("short value list") << QStringList{u"cust_no"_s, u"cust_name"_s} << QStringList{u"9"_s}
                                      << u"9"_s << QString() << QString();
}

void TestFieldCommands::displayTo()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QString, custNo);
    QFETCH(QString, custName);
    QFETCH(QString, status);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFieldBuffer(names, values, 0);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_no"_s)->text(), custNo);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_name"_s)->text(), custName);
    // The bar may hold some other message, so only the word ERROR is ruled out, not text as such.
    if (status.isEmpty())
        QVERIFY(!statusText(form).contains(u"ERROR"_s));
    else
        QVERIFY2(statusText(form).contains(status), qPrintable(statusText(form)));
    QVERIFY(handler->currentForm() == form);
}

// Clearing a record must reach its own fields and no others, so remark is filled as well and has
// to survive the clearing of cust.*.
void TestFieldCommands::clearFieldList()
{
    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFieldBuffer({u"cust_no"_s, u"cust_name"_s, u"remark"_s}, {u"1"_s, u"Ann"_s, u"note"_s}, 0);
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), u"note"_s);

    handler->clearFieldBuffer(u"cust.*"_s);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_no"_s)->text(), QString());
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_name"_s)->text(), QString());
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), u"note"_s);

    // An unknown name must do no harm: the valid clear that follows still has to work.
    handler->clearFieldBuffer(u"no_such"_s);
    handler->clearFieldBuffer(u"remark"_s);
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), QString());
}

// Subscripts count from 1, so s_cust[3] is the last of the three rows. The rows column holds the
// whole table, which also proves that no other cell was touched.
void TestFieldCommands::displayToArrayCells_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("remark");
    QTest::newRow("column with subscript goes to that row")
        << QStringList{u"s_cust[3].name"_s} << QStringList{u"Zoe"_s}
        << QStringList{u"||"_s, u"||"_s, u"|Zoe|"_s} << QString();
    // A name without a subscript means row 1, although no row was asked for.
    QTest::newRow("bare column name goes to the first row")
        << QStringList{u"city"_s} << QStringList{u"Bern"_s} << QStringList{u"||Bern"_s, u"||"_s, u"||"_s}
        << QString();
    QTest::newRow("screen record takes one row of values")
        << QStringList{u"s_cust[2].*"_s} << QStringList{u"7"_s, u"Ann"_s, u"Chur"_s}
        << QStringList{u"||"_s, u"7|Ann|Chur"_s, u"||"_s} << QString();
    // Each record takes as many values as it has columns: 1, a, A fill row 1, then 3, c, C fill
    // row 3, and row 2 stays empty.
    QTest::newRow("record values are used up before the next record")
        << QStringList{u"s_cust[1].*"_s, u"s_cust[3].*"_s}
        << QStringList{u"1"_s, u"a"_s, u"A"_s, u"3"_s, u"c"_s, u"C"_s}
        << QStringList{u"1|a|A"_s, u"||"_s, u"3|c|C"_s} << QString();
    QTest::newRow("plain field beside a cell")
        << QStringList{u"remark"_s, u"s_cust[2].nr"_s} << QStringList{u"note"_s, u"42"_s}
        << QStringList{u"||"_s, u"42||"_s, u"||"_s} << u"note"_s;
}

void TestFieldCommands::displayToArrayCells()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QStringList, rows);
    QFETCH(QString, remark);

    const auto handler = programWithArray();
    FglForm *form = handler->currentForm();
    handler->setFieldBuffer(names, values, 0);
    QCOMPARE(arrayRows(handler.get()), rows);
    QCOMPARE(fieldNamed<LineEdit>(form, u"remark"_s)->text(), remark);
    // A cell is a field of the form: nothing is reported missing.
    QVERIFY2(!statusText(form).contains(u"ERROR"_s), qPrintable(statusText(form)));
}

// The row is filled completely first, so that "7||Chur" shows the neighbours of the cleared cell
// to be intact.
void TestFieldCommands::clearArrayCell()
{
    const auto handler = programWithArray();
    handler->setFieldBuffer({u"s_cust[2].*"_s}, {u"7"_s, u"Ann"_s, u"Chur"_s}, 0);
    handler->clearFieldBuffer(u"s_cust[2].name"_s);
    QCOMPARE(arrayRows(handler.get()), (QStringList{u"||"_s, u"7||Chur"_s, u"||"_s}));
}

// A screen record of the layout names its fields by links, whatever table they come from: here the
// record "formonly" holds country (table adr) and remark.
void TestFieldCommands::screenRecordFollowsItsLinks()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_vis"_s, u"f_vis"_s, u"visibility_form.xml"_s);
    FglForm *form = handler->currentForm();
    auto *remark = fieldNamed<LineEdit>(form, u"remark"_s);
    QVERIFY(remark);

    // The values follow the order of the links, "CH" for country and "note" for remark. If country
    // did not count as a member, remark would receive "CH" and the next check would fail.
    handler->setFieldBuffer({u"formonly.*"_s}, {u"CH"_s, u"note"_s}, 0);
    QCOMPARE(remark->text(), u"note"_s);
    handler->clearFieldBuffer(u"formonly.*"_s);
    QCOMPARE(remark->text(), QString());
}

// Without names a value is addressed by its position among the opened fields, counted from 0. Two
// fields are open, so positions 0 and 1 exist and the third value, at position 2, has no field.
void TestFieldCommands::displayWithoutNames_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("texts"); // cust_no, cust_name
    QTest::addColumn<bool>("warned");
    QTest::newRow("one value per field")
        << QStringList{u"1"_s, u"Ann"_s} << QStringList{u"1"_s, u"Ann"_s} << false;
    QTest::newRow("a value too many is refused")
        << QStringList{u"1"_s, u"Ann"_s, u"x"_s} << QStringList{u"1"_s, u"Ann"_s} << true;
}

void TestFieldCommands::displayWithoutNames()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, texts);
    QFETCH(bool, warned);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFormOpts(u"INPUT"_s, true, 0);
    handler->setFieldEnabled(u"cust_no"_s, true, false, 0);
    handler->setFieldEnabled(u"cust_name"_s, true, false, 0);
    // The expected warning must be announced before the call that raises it. Qt Test also fails
    // the test if the message never comes.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, "ERROR: Too many Fields for setFieldBuffer");
    // A negative position is no field at all: nothing, and no warning either.
    handler->setFieldBuffer(-1, u"y"_s, 0);
    for (int i = 0; i < values.size(); ++i)
        handler->setFieldBuffer(i, values.at(i), 0);
    QCOMPARE((QStringList{fieldNamed<LineEdit>(form, u"cust_no"_s)->text(),
                          fieldNamed<LineEdit>(form, u"cust_name"_s)->text()}),
             texts);
}

// Line and column are screen positions. The first label starts at column 2 with "abcdefgh", so
// column 4 is its third character and "XY" replaces "cd", giving "abXYefgh".
void TestFieldCommands::displayAt_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("clearLine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondShown");
    QTest::newRow("overwrite inside a label")
        << 3 << 4 << false << u"XY"_s << u"abXYefgh"_s << u"ijklmnop"_s << true;
    QTest::newRow("negative line does nothing")
        << -1 << 4 << false << u"XY"_s << u"abcdefgh"_s << u"ijklmnop"_s << true;
    QTest::newRow("other line is untouched")
        << 2 << 4 << false << u"XY"_s << u"abcdefgh"_s << u"ijklmnop"_s << true;
    // Clearing from column 5 keeps the three characters in columns 2 to 4, "abc". The second label
    // lies wholly behind that column: it is hidden but keeps its text, and the text passed along
    // is not shown.
    QTest::newRow("clear line cuts and removes the rest")
        << 3 << 5 << true << u"ignored"_s << u"abc"_s << u"ijklmnop"_s << false;
}

void TestFieldCommands::displayAt()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, clearLine);
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondShown);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    QLabel *firstLabel = lineLabel(form, 2);
    QLabel *secondLabel = lineLabel(form, 12);
    QVERIFY(firstLabel && secondLabel);
    // isVisible is true only if the parents are visible too, so without showing the form the
    // second label would count as hidden in every row.
    form->show();

    handler->displayAt(line, column, clearLine, text);
    QCOMPARE(firstLabel->text(), first);
    QCOMPARE(secondLabel->text(), second);
    QCOMPARE(secondLabel->isVisible(), secondShown);
}

// The value is ten characters long, so 10 is the last valid position and larger results stop
// there. The same request of 5 from position 2 gives 7 in a line edit (2 + 5) but 5 in a text
// edit.
void TestFieldCommands::setCursorMovesInALineEditAndIsAbsoluteInATextEdit_data()
{
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("expected");
    // A line edit's cursor moves on from where it stands.
    QTest::newRow("line edit, moves forward") << false << 2 << 5 << 7;
    QTest::newRow("line edit, past the end") << false << 2 << 99 << 10;
    // A negative move is ignored, not subtracted: the cursor stays at 6 instead of going to 3.
    QTest::newRow("line edit, negative stays") << false << 6 << -3 << 6;
    QTest::newRow("text edit, absolute") << true << 2 << 5 << 5;
    QTest::newRow("text edit, past the end") << true << 0 << 99 << 10;
}

void TestFieldCommands::setCursorMovesInALineEditAndIsAbsoluteInATextEdit()
{
    QFETCH(bool, textEdit);
    QFETCH(int, start);
    QFETCH(int, pos);
    QFETCH(int, expected);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    const QString value = u"0123456789"_s;
    if (textEdit) {
        auto *field = fieldNamed<TextEdit>(form, u"remark"_s);
        field->setPlainText(value);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(start);
        // textCursor returns a copy, so the start position takes effect only once the cursor is
        // set back.
        field->setTextCursor(cursor);
        // The cursor command names no field and works on the current one, so the focus has to be
        // set first.
        form->setCurrentFocus(field);
        handler->setCursorPosition(pos);
        QCOMPARE(field->textCursor().position(), expected);
        // The cursor must move without leaving marked text behind, because the next key typed
        // would replace it.
        QVERIFY(!field->textCursor().hasSelection());
    } else {
        auto *field = fieldNamed<LineEdit>(form, u"cust_name"_s);
        field->setText(value);
        field->setCursorPosition(start);
        form->setCurrentFocus(field);
        handler->setCursorPosition(pos);
        QCOMPARE(field->cursorPosition(), expected);
        QVERIFY(!field->hasSelectedText());
    }
}

// The requests start from cust_no, the first field. The keywords work in any case, and PREVIOUS
// goes round to the last field, remark, even though WRAP is off.
void TestFieldCommands::nextFieldMovesTheCursor_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::newRow("by name") << u"cust_name"_s << u"cust_name"_s;
    QTest::newRow("next, any case") << u"Next"_s << u"cust_name"_s;
    QTest::newRow("previous") << u"previous"_s << u"remark"_s;
    QTest::newRow("current") << u"CURRENT"_s << u"cust_no"_s;
    QTest::newRow("unknown name stays") << u"no_such"_s << u"cust_no"_s;
}

void TestFieldCommands::nextFieldMovesTheCursor()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);

    const auto handler = programInInput();
    FglForm *form = handler->currentForm();
    handler->setFieldFocus(request);
    QCOMPARE(colNameOf(form->currentFocus()), expected);
}

// NEXT FIELD leaves the current field without its AFTER FIELD, but the field it enters runs its BEFORE
// FIELD block: the program hears of it.
void TestFieldCommands::nextFieldRunsTheTargetsBeforeField()
{
    const auto handler = programInInput();
    FglForm *form = handler->currentForm();
    // This handler is registered only to show that it does not run: its id 20 must be missing from
    // the queue after cust_no is left.
    handler->setEvent(u"AFTER_FIELD_EVENT"_s, u"cust_no"_s, u"20"_s);
    handler->setEvent(u"BEFORE_FIELD_EVENT"_s, u"cust_name"_s, u"21"_s);
    handler->setEvent(u"BEFORE_FIELD_EVENT"_s, u"remark"_s, u"22"_s);

    handler->setFieldFocus(u"cust_name"_s);
    QCOMPARE(colNameOf(form->currentFocus()), u"cust_name"_s);
    QCOMPARE(queuedEventIds(*form), QStringList{u"21"_s});

    // Emptied so that the second comparison sees only what the move to remark adds.
    form->eventQueue.clear();
    handler->setFieldFocus(u"NEXT"_s);
    QCOMPARE(colNameOf(form->currentFocus()), u"remark"_s);
    QCOMPARE(queuedEventIds(*form), QStringList{u"22"_s});
}

// Going on from the last field either ends the input or starts over. With wrap 0 the form emits
// accepted once; with wrap 1 it emits nothing and the cursor returns to cust_no.
void TestFieldCommands::nextPastTheLastFieldAcceptsUnlessWrap()
{
    for (const int wrap : {0, 1}) {
        const auto handler = programInInput(wrap);
        FglForm *form = handler->currentForm();
        form->setCurrentFocus(fieldNamed<TextEdit>(form, u"remark"_s));
        // The spy records only signals emitted after its creation, so it has to exist before the
        // request.
        QSignalSpy accepted(form, &FglForm::accepted);
        handler->setFieldFocus(u"next"_s);
        QCOMPARE(accepted.count(), wrap ? 0 : 1);
        if (wrap)
            QCOMPARE(colNameOf(form->currentFocus()), u"cust_no"_s);
    }
}

void TestFieldCommands::nextFieldToHiddenFieldWarnsAndStillMoves()
{
    const auto handler = programInInput();
    FglForm *form = handler->currentForm();
    // Hidden only after the INPUT has opened it, so the field still belongs to the statement and
    // the request finds it.
    fieldNamed<LineEdit>(form, u"cust_name"_s)->hide();
    handler->setFieldFocus(u"cust_name"_s);
    QVERIFY2(statusText(form).contains(u"Next Field cust_name is required field!"_s),
             qPrintable(statusText(form)));
    QCOMPARE(colNameOf(form->currentFocus()), u"cust_name"_s);
}

// Without a running statement there is no dialog field to move to.
void TestFieldCommands::nextFieldIsAStatementCommand()
{
    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    auto *custNo = fieldNamed<LineEdit>(form, u"cust_no"_s);
    form->setCurrentFocus(custNo);
    handler->setFieldFocus(u"cust_name"_s);
    QCOMPARE(form->currentFocus(), custNo);
}

// The cursor's first field of an INPUT runs its BEFORE FIELD block like any field entered; a hidden
// field is passed over.
void TestFieldCommands::statementStartEntersTheFirstShownField()
{
    const auto handler = programInInput();
    FglForm *form = handler->currentForm();
    // Both fields get an event, so the queue tells which one was entered: 32 alone means that the
    // hidden cust_no was skipped without running its block.
    handler->setEvent(u"BEFORE_FIELD_EVENT"_s, u"cust_no"_s, u"31"_s);
    handler->setEvent(u"BEFORE_FIELD_EVENT"_s, u"cust_name"_s, u"32"_s);
    fieldNamed<LineEdit>(form, u"cust_no"_s)->hide();
    // programInInput has already put the cursor in cust_no. It is taken away again so that the
    // call without a name has to choose the first field itself.
    form->clearFieldFocus();

    handler->setFieldFocus();
    QCOMPARE(colNameOf(form->currentFocus()), u"cust_name"_s);
    QCOMPARE(queuedEventIds(*form), QStringList{u"32"_s});
}

// NEXT FIELD names a column of the screen array: the cursor goes to that column of the current row.
void TestFieldCommands::nextFieldInInputArrayMovesTheCell()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    FglForm *form = handler->currentForm();
    startInputArray(*handler, 3, 10);
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, true);
    auto *table = form->findChild<TableView *>(u"s_cust"_s);
    QVERIFY(table);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Read after the window is up and just before the command, so the check holds for whichever
    // row is current then.
    const int row = table->currentIndex().row();

    handler->setFieldFocus(u"city"_s);
    // Columns count from 0 in the order nr, name, city, so city is 2.
    QCOMPARE(table->currentIndex().column(), 2);
    QCOMPARE(table->currentIndex().row(), row);
}

// INPUT opens what its field list names: a plain field or a screen-array column (its table takes
// input); a name the form lacks is only warned about.
void TestFieldCommands::inputOpensFieldsAndArrayColumns()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    FglForm *form = handler->currentForm();
    auto *table = form->findChild<TableView *>(u"s_cust"_s);
    QVERIFY(table);
    // Disabled beforehand, so the final check proves that opening the column enabled the table.
    table->setEnabled(false);
    handler->setFormOpts(u"INPUT"_s, true, 0);

    handler->setFieldEnabled(u"remark"_s, true, false, 0);
    handler->setFieldEnabled(u"s_cust.name"_s, true, false, 0);
    QTest::ignoreMessage(QtWarningMsg, "No such Field no_such");
    handler->setFieldEnabled(u"no_such"_s, true, false, 0);

    // The field list keeps the order of opening and leaves out no_such, hence two entries for
    // three requests.
    const QList<QObject *> fields = handler->getCurrentContext()->fieldList();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0), fieldNamed<LineEdit>(form, u"remark"_s));
    // The entry for an array column is not the table itself but an object whose parent is the
    // table.
    QCOMPARE(fields.at(1)->parent(), table);
    QVERIFY(table->isEnabled());
}

void TestFieldCommands::fieldOrderLinksMatchingNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("linked"); // Tab goes from cust_name to cust_no
    QTest::newRow("two names are linked") << QStringList{u"cust_name"_s, u"cust_no"_s} << true;
    // Unknown names are skipped and do not break the chain: the link is made between the known
    // names on either side of them.
    QTest::newRow("unknown names in between")
        << QStringList{u"nothing"_s, u"cust_name"_s, u"nothing"_s, u"cust_no"_s} << true;
    // A link needs two known fields. With one, Tab must not lead from cust_name to cust_no, which
    // is also the state the fixture form starts in.
    QTest::newRow("one match changes nothing") << QStringList{u"cust_name"_s, u"nothing"_s} << false;
}

void TestFieldCommands::fieldOrderLinksMatchingNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, linked);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    auto *custName = fieldNamed<LineEdit>(form, u"cust_name"_s);
    auto *custNo = fieldNamed<LineEdit>(form, u"cust_no"_s);
    handler->setFieldOrder(names);
    // The next widget that Tab reaches.
    QWidget *next = custName->nextInFocusChain();
    // The focus chain is a ring that also holds widgets Tab does not stop at, so those are passed
    // over. Coming back to cust_name ends the search, which then counts as not linked.
    while (next && next != custName && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next == custNo, linked);
}

void TestFieldCommands::loopBreakerCountsOneRun_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("breaksAt"); // index of the request that breaks, -1 for none
    QList<qint64> tight;
    QStringList same;
    for (int i = 0; i < 31; ++i) {
        // The requests are 10 ms apart, from 1000 to 1300. The 30th has index 29 and comes at
        // 1290, well inside the window.
        tight.append(1000 + i * 10);
        same.append(u"f"_s);
    }
    QTest::newRow("30th request within the window") << tight << same << 29;
    // Each gap alone is longer than the 2000 ms window, so a run never builds up however many
    // requests follow.
    QList<qint64> spaced;
    for (int i = 0; i < 31; ++i)
        spaced.append(i * 2001LL);
    QTest::newRow("requests 2001 ms apart") << spaced << same << -1;
    // The first 29 requests run from 1000 to 1280 and the 30th comes at 3000, exactly 2000 ms
    // after the first. One more millisecond would put it outside.
    QList<qint64> edge = tight.mid(0, 29);
    edge.append(1000 + 2000); // the 30th exactly at the window's end still counts
    QTest::newRow("window end is inclusive") << edge << same.mid(0, 30) << 29;
    // The times are as tight as in the first row, but no field comes twice in succession, so the
    // count starts again with each request.
    QStringList alternating;
    for (int i = 0; i < 31; ++i)
        alternating.append(i % 2 ? u"a"_s : u"b"_s);
    QTest::newRow("other field restarts the run") << tight << alternating << -1;
}

void TestFieldCommands::loopBreakerCountsOneRun()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QStringList, fields);
    QFETCH(int, breaksAt);

    NextFieldLoopBreaker breaker;
    int broken = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (breaker.admit(fields.at(i), times.at(i)) == NextFieldLoopBreaker::Verdict::Break) {
            // A run of 31 requests may break only once, so a second break fails here.
            QCOMPARE(broken, -1);
            broken = i;
            QCOMPARE(breaker.repeats(), NextFieldLoopBreaker::requestLimit);
            // The count is read before the reset, which starts a new run. In the first row the
            // 31st request is therefore the first of that run and is admitted.
            breaker.reset();
        }
    }
    QCOMPARE(broken, breaksAt);
}

void TestFieldCommands::loopIsBrokenAtTheThirtiethRequest()
{
    const auto handler = programInInput();
    FglForm *form = handler->currentForm();
    auto *custNo = fieldNamed<LineEdit>(form, u"cust_no"_s);
    auto *custName = fieldNamed<LineEdit>(form, u"cust_name"_s);
    // Reports from earlier runs may still be in the directory, so the test compares with this list
    // instead of expecting an empty one.
    const QStringList before = incidentFiles();

    // These are the 29 requests that still pass. The cursor is put back on the form directly,
    // which is no request of its own, so that each pass is a real move to cust_name.
    for (int i = 0; i < NextFieldLoopBreaker::requestLimit - 1; ++i) {
        form->setCurrentFocus(custNo);
        handler->setFieldFocus(u"cust_name"_s);
        QCOMPARE(form->currentFocus(), custName);
    }
    QVERIFY(incidentFiles() == before);

    // Cleared first, so that finding it true afterwards shows that breaking the loop set it.
    form->b_getch_swin = false;
    form->setCurrentFocus(custNo);
    handler->setFieldFocus(u"cust_name"_s);
    QCOMPARE(form->currentFocus(), custNo); // the move is dropped
    QVERIFY(form->b_getch_swin);

    const QStringList after = incidentFiles();
    QCOMPARE(after.size(), before.size() + 1);
    QString added;
    // The size check above allows one more file than before, so the name not in the old list is
    // the report just written.
    for (const QString &name : after) {
        if (!before.contains(name))
            added = name;
    }
    QFile file(QDir(NYX::pendingIncidentDir()).filePath(added));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    QVERIFY(report.contains(u"NYX5 NEXTFIELD LOOP BROKEN"_s));
    QVERIFY(report.contains(u"field        : cust_name\n"_s));
    QVERIFY(report.contains(u"repeats      : 30 in "_s));
    QVERIFY(report.contains(u"held keys    : "_s));

    // The next request starts a new run and moves again.
    handler->setFieldFocus(u"cust_name"_s);
    // Had the run not started afresh, this 31st request would be dropped as well and the cursor
    // would still be in cust_no.
    QCOMPARE(form->currentFocus(), custName);
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestFieldCommands)
#include "tst_fieldcommands.moc"
