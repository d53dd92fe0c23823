/*
 * Sends array commands to a ScreenHandler the way a running program would and checks what reaches
 * the tables: cell text, colours, cursor, sort state, change signals, replies and drift incidents.
 * A test builds a handler with a displayed fixture form, in most cases joins a screen record to a
 * statement through startArray(), issues the command and reads the model back with rowsOf().
 * Incident files and stored settings live outside the handler, so init() empties both before each
 * data row; cleanup() then deletes the form windows. Row arguments count from 0, while array lines
 * and subscripts in names count from 1.
 */
#include "../../support/stderrcapture.h"
#include "core/incident/incidentreporter.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A program showing the customer list: the table s_cust (nr, name, city; page size 5) and two fields.
std::unique_ptr<ScreenHandler> programWithArray()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    return handler;
}

// Null when there is no current form or it has no such table. The table belongs to the form, so
// the pointer must not outlive it.
TableView *customerTable(ScreenHandler *handler)
{
    return handler->currentForm() ? handler->currentForm()->findChild<TableView *>(u"s_cust"_s) : nullptr;
}

// The statement as the protocol engine starts it: options first, then the screen record joins.
void startArray(ScreenHandler *handler, bool input, int arrCount, int maxArrSize)
{
    // The same type name goes into all three option calls, because the options belong to the
    // statement of that type. The call with true starts it; the same call with false ends it.
    const QString type = input ? u"INPUTARRAY"_s : u"DISPLAYARRAY"_s;
    handler->setFormOpts(type, true, 0);
    handler->setFormOpts(type, u"ARRCOUNT"_s, arrCount);
    handler->setFormOpts(type, u"MAXARRSIZE"_s, maxArrSize);
    // Joining comes last, so the row count and the limit are already known when the table enters
    // the statement.
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, input);
}

// Every row of the model, its cells joined by "|".
QStringList rowsOf(const TableView *table)
{
    QStringList rows;
    // Reads the table's own model rather than the one the view shows through its proxy, so the
    // rows come in stored order whatever the sorting. An empty row of three columns reads "||".
    const TableModel *model = table->tableModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col)
            cells.append(model->index(row, col).data(TableModel::RawTextRole).toString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}

QStringList driftIncidents()
{
    return QDir(NYX::pendingIncidentDir()).entryList({u"arraydrift_*.log"_s}, QDir::Files, QDir::Name);
}

// An unreadable file gives an empty string, which then fails the text checks of the caller.
QString readIncident(const QString &name)
{
    QFile file(QDir(NYX::pendingIncidentDir()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program showing three arrays: s_ord and s_copy (nr, item, qty) and s_note (text, by).
std::unique_ptr<ScreenHandler> programWithThreeArrays()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_two"_s, u"f_two"_s, u"two_arrays_form.xml"_s);
    return handler;
}

TableView *tableNamed(ScreenHandler *handler, const QString &name)
{
    return handler->currentForm() ? handler->currentForm()->findChild<TableView *>(name) : nullptr;
}

// The values double as positions: in a table of three columns, row r (from 0) receives 3r+1 to
// 3r+3, so a shifted or lost value shows at once.
QStringList numbered(int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values.append(QString::number(i));
    return values;
}

} // namespace

class TestArrayCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowIntoTheStatementsTables_data();
    void rowIntoTheStatementsTables();
    void rowByName_data();
    void rowByName();
    void batchOfRowsAnnouncesOneChange();
    void loadNamed_data();
    void loadNamed();
    void loadFirstAppendsUpToMaxArrSize_data();
    void loadFirstAppendsUpToMaxArrSize();
    void arrayCursorLines_data();
    void arrayCursorLines();
    void colours();
    void clearDisplayArrayRows_data();
    void clearDisplayArrayRows();
    void clearArrayRowsFromKeepsEarlierRows();
    void screenRecordJoinsTheStatement();
    void lastSort_data();
    void lastSort();
    void rowIntoEveryTableOfTheStatement_data();
    void rowIntoEveryTableOfTheStatement();
    void loadFirstKeepsTheSortState();
    void arrayFocus_data();
    void arrayFocus();
};

void TestArrayCommands::init()
{
    // Tests count the incident files, so one left from an earlier data row would falsify the
    // result.
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    NYX::clearSettingsIni();
}

void TestArrayCommands::cleanup()
{
    // Qt Test runs this after a failed test as well, so windows do not pile up when a check
    // returns early.
    deleteFormWindows();
}

void TestArrayCommands::rowIntoTheStatementsTables_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("row1");    // after the command
    QTest::addColumn<QString>("preview"); // of the drift incident, "" for none

    QTest::newRow("one value per column")
        << QStringList{u"7"_s, u"Weber"_s, u"Chur"_s} << u"7|Weber|Chur"_s << QString();
    QTest::newRow("too few values") << QStringList{u"7"_s, u"Weber"_s} << u"2|b|Basel"_s << u"7 | Weber"_s;
    // Twelve values: the preview lists the first 8 and counts the other 4. The row itself keeps
    // its earlier content, as with too few values.
    QTest::newRow("more values than the preview shows")
        << numbered(12) << u"2|b|Basel"_s << u"1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | … (4 more)"_s;
}

void TestArrayCommands::rowIntoTheStatementsTables()
{
    QFETCH(QStringList, values);
    auto handler = programWithArray();
    startArray(handler.get(), false, 3, 10);
    // Gives row 1 known content first, so that a refused command, which must leave "2|b|Basel",
    // can be told from one that empties the row.
    handler->setArrayBuffer(1, u"s_cust.*"_s, {u"2"_s, u"b"_s, u"Basel"_s});

    // Capturing starts after the preparation, so the lines found belong to the command under test.
    StderrCapture capture;
    // Without a record name the values go to the tables of the statement, and their number must
    // equal the column count. A mismatch is taken as a row meant for another form state: it is
    // skipped and reported as drift.
    handler->setArrayBuffer(1, values);

    QFETCH(QString, row1);
    // value(1) gives an empty string if the row does not exist, so the comparison fails instead of
    // the access going out of range.
    QCOMPARE(rowsOf(customerTable(handler.get())).value(1), row1);
    QFETCH(QString, preview);
    const QStringList incidents = driftIncidents();
    if (preview.isEmpty()) {
        QVERIFY(incidents.isEmpty());
        QVERIFY(capture.linesContaining("[ARRAY-DRIFT]").isEmpty());
        return;
    }
    QCOMPARE(incidents.size(), 1);
    const QString text = readIncident(incidents.first());
    QVERIFY2(text.contains(u"Received row preview:\n"_s + preview + u"\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Table:            s_cust\nRow index:        1\nExpected columns: 3\n"_s),
             qPrintable(text));
    // Comparing the whole list also proves that one skipped row writes exactly one line.
    QCOMPARE(capture.linesContaining("[ARRAY-DRIFT]"),
             QList<QByteArray>{"[ARRAY-DRIFT] skipped stale setArrayBuffer form=" +
                               handler->currentForm()->formName().toUtf8() +
                               " table=s_cust row=1 "
                               "expected=3 received=" +
                               QByteArray::number(values.size())});
}

void TestArrayCommands::rowByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("row0");

    QTest::newRow("record by position")
        << u"s_cust.*"_s << QStringList{u"1"_s, u"Meier"_s, u"Bern"_s} << u"1|Meier|Bern"_s;
    // Given by name, a short list is accepted and fills the leading cells; the form without a name
    // refuses it as drift.
    QTest::newRow("short list leaves the rest") << u"s_cust.*"_s << QStringList{u"4"_s} << u"4||"_s;
    // Both values are meant for the one named column, so "B" replaces "A".
    QTest::newRow("column takes the last value")
        << u"s_cust.name"_s << QStringList{u"A"_s, u"B"_s} << u"|B|"_s;
    QTest::newRow("column with subscript") << u"s_cust[3].city"_s << QStringList{u"Thun"_s} << u"||Thun"_s;
    QTest::newRow("bare column name") << u"city"_s << QStringList{u"Genf"_s} << u"||Genf"_s;
    // Names that lead to no table column, here and in the next row, change nothing and the row
    // stays empty.
    QTest::newRow("unknown record") << u"s_other.*"_s << QStringList{u"1"_s, u"x"_s, u"y"_s} << u"||"_s;
    QTest::newRow("plain field") << u"remark"_s << QStringList{u"x"_s} << u"||"_s;
}

void TestArrayCommands::rowByName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    auto handler = programWithArray();
    startArray(handler.get(), false, 2, 10);

    handler->setArrayBuffer(0, name, values);

    QFETCH(QString, row0);
    QCOMPARE(rowsOf(customerTable(handler.get())).value(0), row0);
}

void TestArrayCommands::batchOfRowsAnnouncesOneChange()
{
    auto handler = programWithArray();
    startArray(handler.get(), false, 3, 10);
    TableModel *model = customerTable(handler.get())->tableModel();
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    // Between the begin and end calls the model takes the values but holds back dataChanged; the
    // end call sends one signal for the whole batch.
    handler->beginArrayRows();
    handler->setArrayBuffer(0, u"s_cust.*"_s, {u"1"_s, u"Meier"_s, u"Bern"_s});
    // Row 1 is left out on purpose: the single signal spans the rectangle from the first to the
    // last changed cell, (0,0) to (2,2), and so covers the untouched row too.
    handler->setArrayBuffer(2, {u"3"_s, u"Huber"_s, u"Chur"_s});
    QCOMPARE(changes.count(), 0);
    handler->endArrayRows();

    QCOMPARE(rowsOf(customerTable(handler.get())),
             (QStringList{u"1|Meier|Bern"_s, u"||"_s, u"3|Huber|Chur"_s}));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).value<QModelIndex>(), model->index(0, 0));
    QCOMPARE(changes.first().at(1).value<QModelIndex>(), model->index(2, 2));
    // Outside a batch every cell is announced at once again.
    handler->setArrayBuffer(1, u"s_cust.*"_s, {u"2"_s, u"b"_s, u"Basel"_s});
    // The batch signal plus one for each of the three cells: 1 + 3 = 4.
    QCOMPARE(changes.count(), 4);
}

void TestArrayCommands::loadNamed_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("values");
    QTest::addColumn<QStringList>("rows");

    // 7 values over 3 columns make two full rows; the seventh value has no complete row and is
    // dropped.
    QTest::newRow("an incomplete last group is dropped")
        << QStringList{u"s_cust.*"_s} << 7 << QStringList{u"1|2|3"_s, u"4|5|6"_s};
    // "other.*" matches no table and is passed over, so s_cust takes the values: 21 / 3 = 7 rows,
    // two more than the page of 5.
    QTest::newRow("rows beyond the page are appended")
        << QStringList{u"other.*"_s, u"s_cust.*"_s} << 21
        << QStringList{u"1|2|3"_s,    u"4|5|6"_s,    u"7|8|9"_s,   u"10|11|12"_s,
                       u"13|14|15"_s, u"16|17|18"_s, u"19|20|21"_s};
    QTest::newRow("a name without star loads nothing") << QStringList{u"s_cust.nr"_s} << 6 << QStringList();
}

void TestArrayCommands::loadNamed()
{
    QFETCH(QStringList, names);
    QFETCH(int, values);
    auto handler = programWithArray();
    TableView *table = customerTable(handler.get());
    // The table starts with empty rows. Removing them leaves just what the load appends, and an
    // empty list when it loads nothing.
    table->tableModel()->removeRows(0, table->tableModel()->rowCount());

    handler->loadArrayValues(names, numbered(values));

    QFETCH(QStringList, rows);
    QCOMPARE(rowsOf(table), rows);
}

void TestArrayCommands::loadFirstAppendsUpToMaxArrSize_data()
{
    QTest::addColumn<int>("maxArrSize");
    QTest::addColumn<int>("values");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("truncated");

    // Two rows replace the five the table starts with, so the surplus rows must go.
    QTest::newRow("fewer rows than the table had") << 10 << 6 << QStringList{u"1|2|3"_s, u"4|5|6"_s} << false;
    QTest::newRow("more rows than the page")
        << 10 << 21 << QStringList{u"1|2|3"_s,    u"4|5|6"_s,    u"7|8|9"_s,   u"10|11|12"_s,
                                   u"13|14|15"_s, u"16|17|18"_s, u"19|20|21"_s}
        << false;
    // 12 values make 4 rows; 2 are kept and the other 2 are dropped with a warning.
    QTest::newRow("cut at MAXARRSIZE") << 2 << 12 << QStringList{u"1|2|3"_s, u"4|5|6"_s} << true;
}

void TestArrayCommands::loadFirstAppendsUpToMaxArrSize()
{
    QFETCH(int, maxArrSize);
    QFETCH(int, values);
    auto handler = programWithArray();
    // No statement: its ARRCOUNT would pad or trim the rows again.
    TableView *table = customerTable(handler.get());
    table->setInputEnabled(false);
    table->setEnabled(true);
    table->setMaxArrSize(maxArrSize);
    QCOMPARE(table->tableModel()->rowCount(), 5);

    QFETCH(bool, truncated);
    if (truncated) {
        // Must be announced before the load. Qt Test also fails the test if the message does not
        // appear, so this checks the warning as well as silencing it.
        QTest::ignoreMessage(
            QtWarningMsg,
            "loadArrayValues: table s_cust takes at most 2 rows (MAXARRSIZE); 2 of 4 rows dropped");
    }
    handler->loadArrayValues(numbered(values));

    QFETCH(QStringList, rows);
    QCOMPARE(rowsOf(table), rows);
    // Outside input mode a load puts the cursor on the first row.
    QCOMPARE(table->currentIndex().row(), 0);
}

void TestArrayCommands::arrayCursorLines_data()
{
    QTest::addColumn<bool>("arrLine");
    QTest::newRow("SETARRLINE") << true;
    QTest::newRow("SETSCRLINE") << false;
}

void TestArrayCommands::arrayCursorLines()
{
    QFETCH(bool, arrLine);
    auto handler = programWithArray();
    startArray(handler.get(), false, 4, 10);
    TableView *table = customerTable(handler.get());

    if (arrLine)
        handler->setArrLine(3);
    else
        handler->setScrLine(3);

    QCOMPARE(table->currentIndex().row(), 2);
    Context *context = handler->getCurrentContext();
    QCOMPARE(context->getOption(arrLine ? u"ARRLINE"_s : u"SCRLINE"_s), 3);

    handler->setArrLine(1);
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(context->getOption(u"ARRLINE"_s), 1);
}

void TestArrayCommands::colours()
{
    auto handler = programWithArray();
    startArray(handler.get(), false, 3, 10);
    TableModel *model = customerTable(handler.get())->tableModel();
    const auto background = [model](int row, int col) {
        return model->index(row, col).data(Qt::BackgroundRole).value<QColor>();
    };
    // Taken before any colour is set and used as the reference, so the test need not know what an
    // uncoloured cell returns.
    const QColor plain = background(0, 0);

    // The lists hold one entry per cell, first backgrounds, then text colours; the single values
    // after them are for the row. An empty or absent entry leaves the cell to the row's colour, so
    // cells 0 and 2 are yellow. Blanks and capitals in " RED " must not matter.
    handler->setArrayColors(2, u"s_cust.*"_s, {QString(), u" RED "_s}, {QString(), u"white"_s}, u"yellow"_s,
                            QString());

    QVERIFY(background(2, 0).isValid());
    QVERIFY(background(2, 0) != plain);
    QVERIFY(background(2, 1) != background(2, 0)); // the cell's own colour wins over its row's
    QCOMPARE(background(2, 2), background(2, 0));
    QCOMPARE(model->index(2, 1).data(TableModel::TextColorNameRole).toString(), u"white"_s);
    QCOMPARE(background(1, 0), plain);

    // Clearing has to remove both the row's colour, seen in cell 0, and the cell's own, seen in
    // cell 1.
    handler->clearArrayColors(u"s_cust.*"_s);
    QCOMPARE(background(2, 0), plain);
    QCOMPARE(background(2, 1), plain);
}

void TestArrayCommands::clearDisplayArrayRows_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("rows");

    const QString full = u"1|a|x"_s;
    // Without a subscript the first row is emptied. The row stays in the table with blank cells,
    // so the count remains 3.
    QTest::newRow("no subscript: row 1") << u"s_cust.*"_s << QStringList{u"||"_s, u"2|b|y"_s, u"3|c|z"_s};
    QTest::newRow("subscript 3") << u"s_cust.*[3]"_s << QStringList{full, u"2|b|y"_s, u"||"_s};
    // An explicit 0 is not treated like a missing subscript: it names no row and nothing is
    // cleared.
    QTest::newRow("subscript 0") << u"s_cust.*[0]"_s << QStringList{full, u"2|b|y"_s, u"3|c|z"_s};
    QTest::newRow("subscript not a number") << u"s_cust.*[x]"_s << QStringList{full, u"2|b|y"_s, u"3|c|z"_s};
    QTest::newRow("unknown record") << u"s_other.*[1]"_s << QStringList{full, u"2|b|y"_s, u"3|c|z"_s};
}

void TestArrayCommands::clearDisplayArrayRows()
{
    QFETCH(QString, entry);
    auto handler = programWithArray();
    handler->currentForm()->show();
    startArray(handler.get(), false, 3, 10);
    handler->setArrayBuffer(0, u"s_cust.*"_s, {u"1"_s, u"a"_s, u"x"_s});
    handler->setArrayBuffer(1, u"s_cust.*"_s, {u"2"_s, u"b"_s, u"y"_s});
    handler->setArrayBuffer(2, u"s_cust.*"_s, {u"3"_s, u"c"_s, u"z"_s});

    handler->clearDisplayArrayRows({entry});

    QFETCH(QStringList, rows);
    QCOMPARE(rowsOf(customerTable(handler.get())), rows);
}

void TestArrayCommands::clearArrayRowsFromKeepsEarlierRows()
{
    auto handler = programWithArray();
    startArray(handler.get(), true, 5, 10);
    for (int row = 0; row < 5; ++row)
        handler->setArrayBuffer(row, u"s_cust.*"_s, {QString::number(row), u"n"_s, u"c"_s});

    // Here 3 is a row counted from 0, unlike the subscripts above: rows 0 to 2 keep their values,
    // rows 3 and 4 are blanked but not removed.
    handler->clearArrayRowsFrom(u"s_cust.*"_s, 3);

    QCOMPARE(rowsOf(customerTable(handler.get())),
             (QStringList{u"0|n|c"_s, u"1|n|c"_s, u"2|n|c"_s, u"||"_s, u"||"_s}));
}

void TestArrayCommands::screenRecordJoinsTheStatement()
{
    auto handler = programWithArray();
    FglForm *form = handler->currentForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TableView *table = customerTable(handler.get());
    // Before a statement takes it in, the table is disabled; joining the record is what enables
    // it.
    QVERIFY(!table->isEnabled());

    startArray(handler.get(), false, 3, 10);
    QVERIFY(table->isEnabled());
    QVERIFY(handler->getCurrentContext()->fieldList().contains(table));
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(form->currentFocus(), table);
    QVERIFY(!table->isFreshEntry());
    // Ends the DISPLAY ARRAY so that the same table can join an INPUT ARRAY afresh.
    handler->setFormOpts(u"DISPLAYARRAY"_s, false, 0);

    handler->setFormOpts(u"INPUTARRAY"_s, true, 1);
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, true);
    QVERIFY(table->isFreshEntry());
    QVERIFY(table->tableModel()->inputMode());
    // Reset by hand, so that the repeated call below would show if it set the flag again.
    table->setFreshEntry(false);
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, true);
    QVERIFY(!table->isFreshEntry()); // only the first time it joins
}

void TestArrayCommands::lastSort_data()
{
    QTest::addColumn<QString>("storedOrder"); // "" for never sorted
    QTest::addColumn<QString>("answer");
    QTest::newRow("never sorted") << QString() << u"1 DESC"_s;
    QTest::newRow("third column ascending") << u"ASC"_s << u"3 ASC"_s;
}

void TestArrayCommands::lastSort()
{
    QFETCH(QString, storedOrder);
    if (!storedOrder.isEmpty()) {
        // Written before the program creates its form. The group is the form name and the table
        // name joined by "--". The stored column counts from 0, so 2 is answered as "3 ASC";
        // without an entry the answer is "1 DESC".
        NYX::writeSettingsGroup(
            u"f_arr--s_cust"_s,
            {{u"sortIndicator"_s, storedOrder}, {u"sortLogicalIndex"_s, 2}, {u"sortUpdatedAt"_s, 1000}});
    }
    auto handler = programWithArray();
    // The spy must exist before the question is asked, because the reply comes as a signal during
    // the call.
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);

    handler->getLastSort(u"s_cust"_s);

    QFETCH(QString, answer);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().first().toString(),
             u"<TRIGGERED ID=\"-123\"><SVS><SV>"_s + answer + u"</SV></SVS></TRIGGERED>"_s);
}

void TestArrayCommands::rowIntoEveryTableOfTheStatement_data()
{
    QTest::addColumn<QStringList>("records"); // in the order they join the statement
    QTest::addColumn<QStringList>("written"); // the tables whose row 0 holds the values afterwards
    QTest::addColumn<QString>("driftTable");  // "" for no drift

    QTest::newRow("equal column counts")
        << QStringList{u"s_ord.*"_s, u"s_copy.*"_s} << QStringList{u"s_ord"_s, u"s_copy"_s} << QString();
    // s_note has two columns and three values arrive. s_ord, which joined first, has been written
    // by then and keeps its row.
    QTest::newRow("a later table does not fit")
        << QStringList{u"s_ord.*"_s, u"s_note.*"_s} << QStringList{u"s_ord"_s} << u"s_note"_s;
    // The first table that does not fit ends the command: the tables after it get nothing.
    QTest::newRow("the first table does not fit")
        << QStringList{u"s_note.*"_s, u"s_ord.*"_s, u"s_copy.*"_s} << QStringList() << u"s_note"_s;
}

void TestArrayCommands::rowIntoEveryTableOfTheStatement()
{
    QFETCH(QStringList, records);
    auto handler = programWithThreeArrays();
    handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
    handler->setFormOpts(u"DISPLAYARRAY"_s, u"ARRCOUNT"_s, 2);
    for (const QString &record : records)
        handler->setScreenRecordEnabled(record, true, false);
    // Makes sure every record has joined; otherwise an empty table below could just mean that it
    // never took part.
    QCOMPARE(handler->getCurrentContext()->fieldList().size(), records.size());

    StderrCapture capture;
    handler->setArrayBuffer(0, {u"7"_s, u"Schraube"_s, u"12"_s});

    QFETCH(QStringList, written);
    for (const QString &name : {u"s_ord"_s, u"s_copy"_s, u"s_note"_s}) {
        TableView *table = tableNamed(handler.get(), name);
        QVERIFY(table);
        // The copy is stripped of its separators further down, so that blank rows of two and of
        // three columns both end up as an empty string.
        QString row0 = rowsOf(table).value(0);
        if (written.contains(name))
            QCOMPARE(row0, u"7|Schraube|12"_s);
        else
            QVERIFY2(row0.remove(u'|').isEmpty(), qPrintable(name + u": "_s + row0));
    }
    QFETCH(QString, driftTable);
    const QList<QByteArray> driftLines = capture.linesContaining("[ARRAY-DRIFT]");
    // At most one incident and one line per command, even when more tables follow the one that
    // does not fit.
    QCOMPARE(driftIncidents().size(), driftTable.isEmpty() ? 0 : 1);
    QCOMPARE(driftLines.size(), driftTable.isEmpty() ? 0 : 1);
    if (!driftTable.isEmpty())
        QVERIFY2(driftLines.first().contains(" table=" + driftTable.toUtf8() + " "), driftLines.first());
}

void TestArrayCommands::loadFirstKeepsTheSortState()
{
    auto handler = programWithArray();
    FglForm *form = handler->currentForm();
    TableView *table = customerTable(handler.get());
    table->setEnabled(true);
    table->setMaxArrSize(10);
    table->setInputEnabled(false);
    QVERIFY(table->isSortingEnabled());
    form->mIsSortAllowed = true;
    {
        // The arrow as a restored sort shows it (no header click).
        const QSignalBlocker quiet(table->horizontalHeader());
        // A change of the indicator normally makes a view with sorting enabled sort at once. With
        // the header's signals blocked just the arrow changes, and the block ends with the braces.
        table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    }

    // The values are written in the program's order; afterwards the sort is asked for again (and refused
    // by the proxy), so the header keeps its arrow and the rows stay as the program sent them.
    StderrCapture capture;
    handler->loadArrayValues({u"2"_s, u"b"_s, u"x"_s, u"1"_s, u"a"_s, u"y"_s});
    QCOMPARE(rowsOf(table), (QStringList{u"2|b|x"_s, u"1|a|y"_s}));
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The captured line is the evidence that the sort was requested again after the load; the
    // arrow alone would look the same without it.
    QVERIFY(!capture.linesContaining("MyFilter::sort col=1").isEmpty());
    QCOMPARE(table->currentIndex().row(), 0);

    // In input mode sorting stays off and the cursor stays where it is.
    table->setInputEnabled(true);
    // Grows the table from 2 to 4 rows, so that row 2 exists for the cursor. The 9 values below
    // make 3 rows, which keeps that row while the fourth goes.
    table->tableModel()->insertRows(1, 2);
    // The cursor needs an index of the view's own model, hence model() here and not tableModel().
    table->setCurrentIndex(table->model()->index(2, 1));
    handler->loadArrayValues(numbered(9));
    QCOMPARE(rowsOf(table), (QStringList{u"1|2|3"_s, u"4|5|6"_s, u"7|8|9"_s}));
    QVERIFY(!table->isSortingEnabled());
    QCOMPARE(table->currentIndex(), table->model()->index(2, 1));
}

void TestArrayCommands::arrayFocus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("record, column and line") << u"s_cust.city[3]"_s << 2 << 2;
    QTest::newRow("column and line") << u"name[2]"_s << 1 << 1;
    // Neither a line nor a known column: the cursor stays on the second cell of the first row.
    QTest::newRow("nothing to go to") << u"s_cust.other"_s << 0 << 1;
}

void TestArrayCommands::arrayFocus()
{
    auto handler = programWithArray();
    startArray(handler.get(), false, 4, 10);
    TableView *table = customerTable(handler.get());
    // Starts on a cell that neither of the first two names leads to, so a call that does nothing
    // would fail there.
    table->setCurrentIndex(table->model()->index(0, 1));

    QFETCH(QString, name);
    handler->setArrayFocus(table, name);

    QFETCH(int, row);
    QFETCH(int, column);
    QCOMPARE(table->currentIndex().row(), row);
    QCOMPARE(table->currentIndex().column(), column);
    // A null table is passed over.
    handler->setArrayFocus(nullptr, name);
}

// The forms are widgets and need a QApplication, which this macro creates when Qt Widgets is in
// use.
QTEST_MAIN(TestArrayCommands)
#include "tst_arraycommands.moc"
