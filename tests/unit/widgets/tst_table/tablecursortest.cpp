/*
 * Drives a table view's cursor with keys, clicks and direct calls, then checks where it lands and
 * which row and field events the form receives. Each test builds its own TableFixture, so no state
 * passes between tests. The fixture's form decides the path of an event: with waiting true a move
 * shows up in signalled, with waiting false it lands in queue. A test therefore loads rows,
 * registers event kinds, starts a statement and sets waiting before it acts. Expected row numbers
 * mix two bases: model indexes count from 0, while the lines reported to the program count from 1.
 */
#include "tablefixture.h"

#include "support/stderrcapture.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QHeaderView>
#include <QTest>

namespace {

// Places the cursor while the program is busy (nothing is raised), then lets the form wait for input.
void placeQuietly(TableFixture &table, int row, int col)
{
    // With waiting false, events caused by the placing go to the queue, and the clears at the end
    // drop them. Both lists are then empty, so later checks see just the action under test. The
    // form is left waiting; a test of the busy case must set waiting to false again afterwards.
    table.form.waiting = false;
    table.view->setCurrentIndex(table.proxy->index(row, col));
    table.form.waiting = true;
    table.form.signalled.clear();
    table.form.queue.clear();
}

// Six rows with the row events of the kinds registered; the statement starts while the program is busy.
void startSixRowStatement(TableFixture &table, Context::ContextType statement,
                          const QString &kinds = QStringLiteral("aABb"))
{
    // The limit of 10 against 6 loaded rows leaves room for the array to grow. The form stays busy
    // on return, so a test that expects signalled events must call placeQuietly or set waiting
    // first.
    table.loadRows(6);
    registerRowEvents(table.form, kinds);
    table.form.waiting = false;
    table.startDialog(statement, 10, 6);
}

// The point is in viewport coordinates, so it must be sent to view->viewport() and not to the
// view. The row and column are those of the view's own model, the proxy. Callers show the table
// first so that the cell has a laid-out rectangle.
QPoint cellCentre(TableView *view, int row, int col)
{
    return view->visualRect(view->model()->index(row, col)).center();
}

// What a widget receives of a double click: press, release, double click, release.
void doubleClickAt(QWidget *widget, const QPoint &point)
{
    const QPoint global = widget->mapToGlobal(point);
    // The second value is the button state after the event, which is why both releases carry
    // NoButton although the button that caused them is the left one.
    const QList<QPair<QEvent::Type, Qt::MouseButtons>> steps = {{QEvent::MouseButtonPress, Qt::LeftButton},
                                                                {QEvent::MouseButtonRelease, Qt::NoButton},
                                                                {QEvent::MouseButtonDblClick, Qt::LeftButton},
                                                                {QEvent::MouseButtonRelease, Qt::NoButton}};
    for (const auto &[type, buttons] : steps) {
        QMouseEvent event(type, point, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. A new test needs its slot declared here, and its
// QFETCH names and types must match the columns added in the _data slot.
class TestTableCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowEvents_data();
    void rowEvents();
    void onlyBeforeEventsTakeTheNewLines();
    void clickWhileBusy_data();
    void clickWhileBusy();
    void spareRow_data();
    void spareRow();
    void noNewLinesLimitsTheCursor();
    void insertRow_data();
    void insertRow();
    void deleteRow_data();
    void deleteRow();
    void setCurrentField();
    void setArrLineWhileBusy();
    void doubleClick_data();
    void doubleClick();
    void replayedRepeatsRaiseNothing();
    void quietRowChangesAreMarkedUntilReported_data();
    void quietRowChangesAreMarkedUntilReported();
    void readOnlyColumnsAreSkipped_data();
    void readOnlyColumnsAreSkipped();
    void arrCountTrimsDisplayArrays();
};

// The ids combine a field's column with the event kind: 11 and 14 are AFTER and BEFORE FIELD of
// the first column, 21 and 24 those of the second. AFTER ROW (12) and BEFORE ROW (13) don't depend
// on the column. Going up from row 3 in column 1 thus gives "21,12,13,24": leave the field, leave
// the row, enter the row, enter the field.
void TestTableCursor::rowEvents_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("kinds"); // registered, see registerRowEvents
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("ids"); // "" when nothing is queued
    QTest::addColumn<int>("scrLine"); // when queued
    QTest::addColumn<int>("endRow");

    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    const int right = Qt::Key_Right;
    // Row 2 is left for row 3, yet the expected line is 3, which is row 2 counted from 1: as long
    // as an AFTER event is in the batch, the lines describe the row being left.
    QTest::newRow("display: down") << false << "aABb" << 2 << 0 << down << "11,12,13,14" << 3 << 3;
    QTest::newRow("display: up") << false << "aABb" << 3 << 1 << up << "21,12,13,24" << 4 << 2;
    // Within one row the row events drop out, although they are registered, and the two field
    // events remain.
    QTest::newRow("display: within the row") << false << "aABb" << 2 << 0 << right << "11,24" << 3 << 2;
    QTest::newRow("display: after events only") << false << "aA" << 2 << 0 << down << "11,12" << 3 << 3;
    QTest::newRow("display: row events only") << false << "AB" << 2 << 0 << down << "12,13" << 3 << 3;
    QTest::newRow("display: none registered") << false << "" << 2 << 0 << down << "" << 0 << 3;
    // At the edge of the array the cursor can't move, so nothing is signalled even with all four
    // kinds registered. The 0 for scrLine is a filler that the test doesn't read.
    QTest::newRow("display: up on the first row") << false << "aABb" << 0 << 0 << up << "" << 0 << 0;
    QTest::newRow("display: down on the last row") << false << "aABb" << 5 << 0 << down << "" << 0 << 5;
    QTest::newRow("input: down") << true << "aABb" << 2 << 0 << down << "11,12,13,14" << 3 << 3;
    QTest::newRow("input: right") << true << "aABb" << 2 << 1 << right << "21,34" << 3 << 2;
    QTest::newRow("input: up") << true << "aABb" << 2 << 2 << up << "31,12,13,34" << 3 << 1;
    // No AFTER event is registered here, so the lines are those of the row entered: row 3 gives 4,
    // where the full set of kinds gives 3 for the same move.
    QTest::newRow("input: before field only") << true << "b" << 2 << 0 << down << "14" << 4 << 3;
}

// One key press on a waiting form must produce at most one event, signalled directly and with
// nothing left in the queue.
void TestTableCursor::rowEvents()
{
    QFETCH(bool, input);
    QFETCH(QString, kinds);
    QFETCH(int, row);
    QFETCH(int, col);
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, input ? Context::InputArray : Context::DisplayArray, kinds);
    placeQuietly(table, row, col);

    QFETCH(int, key);
    QTest::keyClick(table.view, Qt::Key(key));

    QFETCH(QString, ids);
    QFETCH(int, endRow);
    QCOMPARE(table.view->currentIndex().row(), endRow);
    // All ids of a move travel in one comma-separated string, so the expected list has a single
    // element, or none when the move raises nothing.
    QCOMPARE(table.form.signalledIds(), ids.isEmpty() ? QStringList() : QStringList{ids});
    QVERIFY(table.form.queue.isEmpty());
    if (!ids.isEmpty()) {
        const FakeTableForm::Queued queued = table.form.signalled.first();
        // The type is BeforeField for each batch, even for "11,12", which holds AFTER ids alone.
        // What happened has to be read from the ids.
        QCOMPARE(queued.event.type, Fgl::BeforeField);
        // The count and the cells stay unset when the event is signalled at once; clickWhileBusy
        // shows the queued event that does carry them.
        QCOMPARE(queued.event.count, 0);
        QVERIFY(!queued.event.hasCells);
        QVERIFY(!queued.event.previousCell.isValid());
        QFETCH(int, scrLine);
        QCOMPARE(queued.scrLine, scrLine);
        QCOMPARE(queued.arrLine, scrLine);
    }
}

// Checks which row the reported lines and the event field refer to, first with BEFORE events alone
// and then with AFTER events added to them.
void TestTableCursor::onlyBeforeEventsTakeTheNewLines()
{
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, Context::DisplayArray, QStringLiteral("Bb"));
    placeQuietly(table, 2, 0);

    table.view->setCurrentIndex(table.proxy->index(3, 1));
    QCOMPARE(table.form.signalledIds(), QStringList{QStringLiteral("13,24")});
    QCOMPARE(table.form.signalled.first().scrLine, 4);
    QCOMPARE(table.form.signalled.first().arrLine, 4);
    QCOMPARE(table.view->eventFieldRow(), 3);
    QCOMPARE(table.view->eventFieldColumn(), 1);

    // With AFTER events too the cell being left stays the event field until the program answered.
    registerRowEvents(table.form, QStringLiteral("aA"));
    // registerRowEvents adds to the kinds already there, so this move raises all four ids.
    table.view->setCurrentIndex(table.proxy->index(4, 1));
    QCOMPARE(table.form.signalledIds().last(), QStringLiteral("21,12,13,24"));
    // The line is 4 again, but for the opposite reason: the cursor went from row 3 to row 4, and
    // the lines now name the row left, 3 + 1.
    QCOMPARE(table.form.signalled.last().scrLine, 4);
    QCOMPARE(table.view->eventFieldRow(), 4); // display mode: the entered cell at once
}

void TestTableCursor::clickWhileBusy_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("display array") << false;
    QTest::newRow("input array") << true;
}

// A click on a busy form must be stored with enough information to be answered later, when the
// cursor has already moved on.
void TestTableCursor::clickWhileBusy()
{
    QFETCH(bool, input);
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, input ? Context::InputArray : Context::DisplayArray);
    table.show();
    placeQuietly(table, 1, 0);
    // placeQuietly has left the form waiting, so the busy state has to be restored before the
    // click.
    table.form.waiting = false;

    QTest::mouseClick(table.view->viewport(), Qt::LeftButton, {}, cellCentre(table.view, 3, 1));
    QCOMPARE(table.view->currentIndex().row(), 3);
    // The event waits in the form's queue; the screen controller is not woken.
    QVERIFY(table.form.signalled.isEmpty());
    QCOMPARE(table.form.queue.size(), 1);
    const Fgl::Event event = table.form.queue.first();
    QCOMPARE(event.id, QStringLiteral("11,12,13,24"));
    // Two of the four ids, 11 and 12, belong to the cell being left, (1, 0). The count tells how
    // many answers must come in before the event field moves to the entered cell.
    QCOMPARE(event.count, 2);
    QCOMPARE(event.previousCell.row(), 1);
    QCOMPARE(event.previousCell.column(), 0);
    // Only input mode attaches the cells. Display rows of this test end below, since the event
    // field bookkeeping that follows relies on them.
    QCOMPARE(event.hasCells, input);
    QCOMPARE(event.currentCell.isValid(), input);
    if (!input)
        return;
    QCOMPARE(event.currentCell.row(), 3);

    // The screen controller records the cells before it sends, then answers the ids one by one.
    table.view->recordEventField(event);
    QCOMPARE(table.view->eventFieldRow(), 1);
    // Two answers are owed. The first leaves the event field on row 1, where AFTER ROW still has
    // to run; the second moves it to (3, 1), in time for the BEFORE events.
    QCOMPARE(table.view->pendingEventCount(), 2);
    table.view->batchEventConsumed();
    QCOMPARE(table.view->eventFieldRow(), 1);
    table.view->batchEventConsumed();
    QCOMPARE(table.view->eventFieldRow(), 3);
    QCOMPARE(table.view->eventFieldColumn(), 1);
    // A surplus call must not push the counter below zero or move the event field.
    table.view->batchEventConsumed(); // nothing more owed
    QCOMPARE(table.view->eventFieldRow(), 3);
}

// Three rows are loaded, and the cursor goes down onto the last one. With a limit of 5 a fourth
// row is appended; with a limit of 3, or with new lines forbidden, the count stays at 3.
void TestTableCursor::spareRow_data()
{
    QTest::addColumn<int>("maxArrSize");
    QTest::addColumn<bool>("noNewLines");
    QTest::addColumn<int>("rowsAfter");

    QTest::newRow("room left") << 5 << false << 4;
    QTest::newRow("at MAXARRSIZE") << 3 << false << 3;
    QTest::newRow("NONEWLINES") << 5 << true << 3;
}

void TestTableCursor::spareRow()
{
    TableFixture table(threeColumnTable(3));
    table.form.waiting = false;
    QFETCH(int, maxArrSize);
    QFETCH(bool, noNewLines);
    table.startDialog(Context::InputArray, maxArrSize, 3, noNewLines);
    // Starting the statement adds no row by itself, so growth seen later comes from the key press.
    QCOMPARE(table.model->rowCount(), 3);
    placeQuietly(table, 1, 0);
    // The capture must exist before the key is pressed, because the trace line is written during
    // the move.
    StderrCapture capture;
    QTest::keyClick(table.view, Qt::Key_Down);
    QCOMPARE(table.view->currentIndex().row(), 2);
    QFETCH(int, rowsAfter);
    QCOMPARE(table.model->rowCount(), rowsAfter);
    QCOMPARE(capture.linesContaining("ARRAY-GROW").size(), rowsAfter > 3 ? 1 : 0);
    // The trace counts rows from 0: row=2 is the third row, the last one before the append.
    if (rowsAfter > 3)
        QVERIFY(
            capture.text().contains("ARRAY-GROW: spare row appended after row=2 -> rowCount=4 (max=5)\n"));
}

// Six rows are present but the array holds two, so without new lines the cursor may enter rows 0
// and 1 only, whether by mouse or by key.
void TestTableCursor::noNewLinesLimitsTheCursor()
{
    TableFixture table(threeColumnTable(6));
    table.form.waiting = false;
    table.startDialog(Context::InputArray, 10, 2, true);
    table.show();
    QCOMPARE(table.view->enterableRowCount(), 2);
    placeQuietly(table, 0, 0);

    // A click on row 3 is outside the enterable rows and leaves the cursor on row 0.
    QTest::mouseClick(table.view->viewport(), Qt::LeftButton, {}, cellCentre(table.view, 3, 0));
    QCOMPARE(table.view->currentIndex().row(), 0);
    // The first Down reaches row 1, the last enterable row; the second Down and the PageDown must
    // not go past it.
    QTest::keyClick(table.view, Qt::Key_Down);
    QTest::keyClick(table.view, Qt::Key_Down);
    QTest::keyClick(table.view, Qt::Key_PageDown);
    QCOMPARE(table.view->currentIndex().row(), 1);

    // An empty array still leaves one row to enter, so the enterable count never follows the array
    // count down to 0.
    table.view->setArrCount(0);
    QCOMPARE(table.view->enterableRowCount(), 1);
}

void TestTableCursor::insertRow_data()
{
    QTest::addColumn<int>("maxArrSize");
    QTest::addColumn<bool>("inserted");
    QTest::newRow("room") << 10 << true;
    QTest::newRow("full") << 4 << false;
}

// With a limit of 10 the insert goes through; with 4 rows and a limit of 4 it must report an error
// and leave rows, array count and events untouched.
void TestTableCursor::insertRow()
{
    QFETCH(bool, inserted);
    TableFixture table(threeColumnTable(4));
    table.loadRows(4);
    registerRowEvents(table.form);
    table.form.waiting = false;
    QFETCH(int, maxArrSize);
    table.startDialog(Context::InputArray, maxArrSize, 4);
    placeQuietly(table, 2, 1);

    table.view->insertRow();
    if (!inserted) {
        QCOMPARE(table.form.errors, QStringList{QStringLiteral("Max rows reached. Insert row failed.")});
        QCOMPARE(table.model->rowCount(), 4);
        QCOMPARE(table.form.context->getOption(ContextOption::ArrCount), 4);
        QVERIFY(table.form.signalled.isEmpty());
        return;
    }
    QVERIFY(table.form.errors.isEmpty());
    QCOMPARE(table.model->rowCount(), 5);
    // The new empty row takes the cursor's place at index 2, and the old row 2, recognisable by
    // its text "r2c0", moves down to index 3.
    QCOMPARE(table.model->index(2, 0).data().toString(), QString());
    QCOMPARE(table.model->index(3, 0).data().toString(), QStringLiteral("r2c0"));
    QCOMPARE(table.view->currentIndex(), table.proxy->index(2, 1));
    QCOMPARE(table.form.context->getOption(ContextOption::ArrCount), 5);
    // Rows from the inserted one onward have shifted and need syncing. The start is counted from
    // 1, so index 2 gives 3.
    QCOMPARE(table.form.context->syncFromRow(), 3);
    // No AFTER FIELD or AFTER ROW for the move onto the new row: BEFORE ROW, BEFORE INSERT, BEFORE FIELD.
    QCOMPARE(table.form.signalledIds(), QStringList{QStringLiteral("13,17,24")});
    // Both switches must be back in their normal state after the insert; if they stayed set, later
    // cursor moves would go unreported.
    QVERIFY(table.view->sendEvents());
    QVERIFY(!table.view->ignoreFocus());
}

// After a delete the cursor goes one row up, from 2 to 1, but stops at row 0 when the first row is
// deleted.
void TestTableCursor::deleteRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cursorRow");
    QTest::newRow("first row") << 0 << 0;
    QTest::newRow("middle row") << 2 << 1;
}

// Deletes the row under the cursor and checks that data, array count, sync start and events all
// agree on the result.
void TestTableCursor::deleteRow()
{
    QFETCH(int, row);
    TableFixture table(threeColumnTable(4));
    table.loadRows(4);
    registerRowEvents(table.form);
    table.form.waiting = false;
    table.startDialog(Context::InputArray, 10, 4);
    placeQuietly(table, row, 2);

    table.view->deleteRow();
    QCOMPARE(table.model->rowCount(), 3);
    // The following row closes the gap: deleting row 2 brings "r3c0" to index 2.
    QCOMPARE(table.model->index(row, 0).data().toString(), QStringLiteral("r%1c0").arg(row + 1));
    QFETCH(int, cursorRow);
    QCOMPARE(table.view->currentIndex(), table.proxy->index(cursorRow, 2));
    QCOMPARE(table.form.context->getOption(ContextOption::ArrCount), 3);
    QCOMPARE(table.form.context->syncFromRow(), row + 1);
    // The ids of the delete arrive as one event. It has no AFTER FIELD or AFTER ROW for the
    // vanished row, and ends with BEFORE ROW and BEFORE FIELD of the third column, where the
    // cursor stays.
    QCOMPARE(table.form.signalledIds(), QStringList{QStringLiteral("20,13,34")});
}

// Row and column are passed counted from 1, which leaves 0, 0 free to mean no cursor. The last
// argument decides whether the BEFORE FIELD is raised.
void TestTableCursor::setCurrentField()
{
    TableFixture table(threeColumnTable());
    table.loadRows(4);
    registerRowEvents(table.form);
    table.form.waiting = false;
    table.startDialog(Context::DisplayArray, 10, 4);
    table.view->placeCursor(table.proxy->index(1, 0));
    table.form.queue.clear();

    // 0, 0 clears the cursor and raises nothing.
    table.view->setCurrentField(0, 0, false);
    QVERIFY(!table.view->currentIndex().isValid());
    QVERIFY(table.form.queue.isEmpty());
    QVERIFY(table.form.signalled.isEmpty());

    // From no cursor, the owed BEFORE ROW and the BEFORE FIELD of the target go to the queue once.
    QVERIFY(table.view->beforeRowPending());
    // Row 3, column 2 is index (2, 1). The two ids come as separate queue entries, unlike a user's
    // move, which joins its ids in one event.
    table.view->setCurrentField(3, 2, true);
    QCOMPARE(table.view->currentIndex(), table.proxy->index(2, 1));
    QCOMPARE(table.form.queue.size(), 2);
    QCOMPARE(table.form.queue.at(0).id, QStringLiteral("13"));
    QCOMPARE(table.form.queue.at(1).id, QStringLiteral("24"));
    // The owed BEFORE ROW is settled once it has been queued; otherwise the next call would raise
    // it again.
    QVERIFY(!table.view->beforeRowPending());
    QCOMPARE(table.form.context->getOption(ContextOption::ArrLine), 3);

    // To another cell of a busy form: only the BEFORE FIELD, when events are asked for.
    table.form.queue.clear();
    table.view->setCurrentField(4, 3, true);
    QCOMPARE(table.form.queue.size(), 1);
    QCOMPARE(table.form.queue.at(0).id, QStringLiteral("34"));
    table.form.queue.clear();
    // With the last argument false the cursor still moves, but without an event, even though the
    // row changes.
    table.view->setCurrentField(2, 1, false);
    QVERIFY(table.form.queue.isEmpty());
    QCOMPARE(table.view->currentIndex(), table.proxy->index(1, 0));
}

// Moves the cursor by line as the program does. Unlike setCurrentField, setArrLine takes the line
// counted from 0: 4 selects index 4, and the context then reports 5. The column is kept.
void TestTableCursor::setArrLineWhileBusy()
{
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, Context::DisplayArray);
    table.view->placeCursor(table.proxy->index(0, 1));
    table.form.queue.clear();

    table.view->setArrLine(4);
    QCOMPARE(table.view->currentIndex(), table.proxy->index(4, 1));
    // Only the BEFORE events of the target are queued; the row left by a program move gets no
    // AFTER events.
    QCOMPARE(table.form.queue.size(), 2);
    QCOMPARE(table.form.queue.at(0).id, QStringLiteral("13"));
    QCOMPARE(table.form.queue.at(1).id, QStringLiteral("24"));
    QCOMPARE(table.form.context->getOption(ContextOption::ScrLine), 5);
    QCOMPARE(table.form.context->getOption(ContextOption::ArrLine), 5);
    QVERIFY(table.form.signalled.isEmpty());

    // A line outside the array does nothing.
    table.form.queue.clear();
    table.view->setScrLine(40);
    QCOMPARE(table.view->currentIndex().row(), 4);
    QVERIFY(table.form.queue.isEmpty());

    // The reset returns to the first row in the same column and owes a BEFORE ROW again, as at the
    // start of a statement.
    table.view->resetCursor();
    QCOMPARE(table.view->currentIndex(), table.proxy->index(0, 1));
    QVERIFY(table.view->beforeRowPending());
    QCOMPARE(table.form.context->getOption(ContextOption::ScrLine), 1);
}

void TestTableCursor::doubleClick_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("display array") << false;
    QTest::newRow("input array") << true;
}

// The same double click has two meanings: in an input array it asks for the next field and raises
// no event, in a display array it raises the "accept" action.
void TestTableCursor::doubleClick()
{
    QFETCH(bool, input);
    TableFixture table(threeColumnTable());
    table.loadRows(4);
    table.startDialog(input ? Context::InputArray : Context::DisplayArray, 10, 4);
    table.show();
    const QPoint point = cellCentre(table.view, 2, 1);
    doubleClickAt(table.view->viewport(), point);
    if (input) {
        QCOMPARE(table.form.nextFieldCount, 1);
        QVERIFY(table.form.raised.isEmpty());
    } else {
        QCOMPARE(table.form.nextFieldCount, 0);
        QCOMPARE(table.form.raised.size(), 1);
        QCOMPARE(table.form.raised.first().type, Fgl::OnAction);
        QCOMPARE(table.form.raised.first().attribute, QStringLiteral("accept"));
    }
}

// Key presses made with focus ignored and events suppressed must move the cursor and the reported
// line without signalling the program.
void TestTableCursor::replayedRepeatsRaiseNothing()
{
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, Context::DisplayArray);
    placeQuietly(table, 0, 0);

    StderrCapture capture;
    for (int i = 0; i < 3; ++i) {
        // Both switches are set before each key, so none of the three moves depends on them
        // outlasting the one before.
        table.view->setIgnoreFocus(true);
        table.view->setSuppressEvents(true);
        QTest::keyClick(table.view, Qt::Key_Down);
    }
    QCOMPARE(table.view->currentIndex().row(), 3);
    QCOMPARE(table.form.context->getOption(ContextOption::ScrLine), 4);
    QVERIFY(table.form.signalled.isEmpty());

    table.view->setIgnoreFocus(false);
    table.view->setSuppressEvents(false);
    QTest::keyClick(table.view, Qt::Key_Down);
    // The first reported move starts from row 3, where the quiet ones ended. They are not made up
    // for: one event with the four usual ids is all that comes.
    QCOMPARE(table.form.signalledIds(), QStringList{QStringLiteral("11,12,13,14")});
    QVERIFY(capture.text().contains(
        "ROWTRACE s_kunden: row 0 -> 1  ignoreFocus=1 sendevents=1  (row events SUPPRESSED)\n"));
    QVERIFY(capture.text().contains(
        "ROWTRACE s_kunden: row 3 -> 4  ignoreFocus=0 sendevents=1  (row events sent)\n"));
}

void TestTableCursor::quietRowChangesAreMarkedUntilReported_data()
{
    // What happens after three quiet Downs from the first row, and whether the mark is still set then.
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("marked");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("a reported move") << QStringLiteral("down") << false;
    QTest::newRow("a reported move to the same row") << QStringLiteral("right") << true;
    QTest::newRow("a quiet move back") << QStringLiteral("quiet up") << true;
    QTest::newRow("the cursor reset") << QStringLiteral("reset") << false;
    QTest::newRow("the table joining a new statement") << QStringLiteral("new statement") << false;
    QTest::newRow("the program moving the cursor") << QStringLiteral("program") << false;
}

// A quiet row change leaves a mark that the program has not been told of the current row. The mark
// goes when a row change is reported, or when a reset, a new statement or a program move places
// the cursor afresh.
void TestTableCursor::quietRowChangesAreMarkedUntilReported()
{
    QFETCH(QString, then);
    QFETCH(bool, marked);
    TableFixture table(threeColumnTable());
    startSixRowStatement(table, Context::DisplayArray);
    placeQuietly(table, 0, 0);
    QVERIFY(!table.view->rowChangedMark());

    // Only the suppress switch is taken back after the key. The moves in the "down" and "right"
    // cases must be reported all the same.
    const auto quietly = [&table](Qt::Key key) {
        table.view->setIgnoreFocus(true);
        table.view->setSuppressEvents(true);
        QTest::keyClick(table.view, key);
        table.view->setSuppressEvents(false);
    };
    for (int i = 0; i < 3; ++i)
        quietly(Qt::Key_Down);
    QVERIFY(table.view->rowChangedMark());

    if (then == QStringLiteral("down")) {
        QTest::keyClick(table.view, Qt::Key_Down);
        QCOMPARE(table.form.signalledIds(), QStringList{QStringLiteral("11,12,13,14")});
    } else if (then == QStringLiteral("right")) {
        // Row 3 is already current, so just the field events 11 and 24 are raised. No row event
        // reaches the program, and the mark has to stay.
        table.view->setCurrentIndex(table.proxy->index(3, 1));
        QCOMPARE(table.form.signalledIds(), (QStringList{QStringLiteral("11,24")}));
    } else if (then == QStringLiteral("quiet up")) {
        // Going from row 3 back to row 2 is one more unreported change, so it can't clear the
        // mark.
        quietly(Qt::Key_Up);
    } else if (then == QStringLiteral("reset")) {
        table.view->resetCursor();
    } else if (then == QStringLiteral("program")) {
        // The program places the cursor while it is busy: the row it enters is announced.
        table.form.waiting = false;
        // The line counts from 0, so the cursor goes from row 3 to row 1, and the queued BEFORE
        // ROW for it is what settles the mark.
        table.view->setArrLine(1);
        QCOMPARE(table.form.queue.size(), 2);
        QCOMPARE(table.form.queue.first().id, QStringLiteral("13"));
    } else if (then == QStringLiteral("new statement")) {
        // The program starts the next statement while it is busy.
        table.form.waiting = false;
        table.startDialog(Context::DisplayArray, 10, 6);
    }
    QCOMPARE(table.view->rowChangedMark(), marked);
}

// Arrow keys should land on an editable column where there is one in that direction. With column 1
// read-only, Right from 0 ends on 2 and Left from 2 ends on 0.
void TestTableCursor::readOnlyColumnsAreSkipped_data()
{
    QTest::addColumn<QList<int>>("readOnly");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("endCol");

    QTest::newRow("right over one") << QList<int>{1} << 0 << int(Qt::Key_Right) << 2;
    QTest::newRow("left over one") << QList<int>{1} << 2 << int(Qt::Key_Left) << 0;
    // Column 2 is read-only and the last one, so there is nothing further right and the cursor
    // ends where it began, on column 1.
    QTest::newRow("right at the edge turns back") << QList<int>{2} << 1 << int(Qt::Key_Right) << 1;
    // With no editable column to look for, the key makes a plain single step from 0 to 1; the
    // search must end here instead of running on.
    QTest::newRow("all read-only") << QList<int>{0, 1, 2} << 0 << int(Qt::Key_Right) << 1;
}

void TestTableCursor::readOnlyColumnsAreSkipped()
{
    TableFixture table(threeColumnTable());
    table.loadRows(3);
    QFETCH(QList<int>, readOnly);
    for (int col : QList<int>(readOnly))
        qobject_cast<LineEditDelegate *>(table.view->itemDelegateForColumn(col))->setReadOnly(true);
    table.form.waiting = false;
    table.startDialog(Context::InputArray, 10, 3);
    QFETCH(int, col);
    placeQuietly(table, 1, col);
    // A Left key in an open editor stays in the editor; the table's own key handling is what is tested.
    table.view->closePersistentEditor(table.view->currentIndex());
    QFETCH(int, key);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(table.view, &press);
    QFETCH(int, endCol);
    QCOMPARE(table.view->currentIndex().column(), endCol);
}

// In display mode the row count follows the array count in both directions: 6 rows become 3, then
// 5. In input mode a smaller count leaves the rows alone.
void TestTableCursor::arrCountTrimsDisplayArrays()
{
    TableFixture table(threeColumnTable());
    table.loadRows(6);
    table.startDialog(Context::DisplayArray);
    table.view->setCurrentIndex(table.proxy->index(5, 0));
    table.view->setArrCount(3);
    QCOMPARE(table.model->rowCount(), 3);
    // The cursor was on row 5, which the trim removed, so it goes to the first row and not to the
    // last one left.
    QCOMPARE(table.view->currentIndex().row(), 0);
    table.view->setArrCount(5);
    QCOMPARE(table.model->rowCount(), 5);
    // Input mode pads but never trims.
    table.view->setInputEnabled(true);
    table.view->setArrCount(2);
    QCOMPARE(table.model->rowCount(), 5);
    // Raising the limit only allows more rows; it doesn't add them.
    table.view->setMaxArrSize(8);
    QCOMPARE(table.model->rowCount(), 5);
}

// Returns the number of failed tests, which main() adds to the results of the other test objects
// to form the exit code.
int runTableCursorTests(int argc, char **argv)
{
    TestTableCursor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tablecursortest.moc"
