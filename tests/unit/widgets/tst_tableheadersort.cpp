// A header click on a screen array never reorders its rows: the 4GL program keeps the rows in the order
// of its array and sorts them itself, and every array line the client reports must name the program's row.

#include "../../support/stderrcapture.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QList<QStringList> kRows = {
    {u"3"_s, u"Keller"_s, u"Chur"_s}, {u"1"_s, u"Meier"_s, u"Bern"_s}, {u"2"_s, u"Huber"_s, u"Basel"_s}};

// The customer list in a DISPLAY ARRAY (or INPUT ARRAY) with the program's three rows, shown.
std::unique_ptr<ScreenHandler> programShowingCustomers(bool input)
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
    const QString type = input ? u"INPUTARRAY"_s : u"DISPLAYARRAY"_s;
    handler->setFormOpts(type, true, 0);
    handler->setFormOpts(type, u"ARRCOUNT"_s, int(kRows.size()));
    handler->setFormOpts(type, u"MAXARRSIZE"_s, 10);
    // The program sorts on F29: the header shows what the user asked for.
    handler->setEvent(u"ONKEY_EVENT"_s, u"3028"_s, u"31"_s);
    handler->setScreenRecordEnabled(u"s_cust.*"_s, true, input);
    for (qsizetype row = 0; row < kRows.size(); ++row)
        handler->setArrayBuffer(int(row), u"s_cust.*"_s, kRows.at(row));
    handler->currentForm()->show();
    return handler;
}

TableView *customerTable(ScreenHandler *handler)
{
    return handler->currentForm()->findChild<TableView *>(u"s_cust"_s);
}

// The names column as the view shows it, top to bottom.
QStringList shownNames(const TableView *table)
{
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        names.append(table->model()->index(row, 1).data().toString());
    return names;
}

void clickHeader(TableView *table, int section)
{
    QHeaderView *header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

} // namespace

class TestTableHeaderSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void headerClickKeepsTheProgramsOrder();
    void inputArrayHeaderTakesNoClick();
};

void TestTableHeaderSort::cleanup()
{
    deleteFormWindows();
}

void TestTableHeaderSort::headerClickKeepsTheProgramsOrder()
{
    auto handler = programShowingCustomers(false);
    TableView *table = customerTable(handler.get());
    QVERIFY(QTest::qWaitForWindowExposed(handler->currentForm()));
    QTRY_VERIFY(table->isLayoutReady());
    const QStringList programOrder{u"Keller"_s, u"Meier"_s, u"Huber"_s};
    QCOMPARE(shownNames(table), programOrder);

    // The header shows the user's choice; the rows stay as the program sent them, click after click.
    StderrCapture capture;
    clickHeader(table, 1);
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(shownNames(table), programOrder);
    const Qt::SortOrder first = table->horizontalHeader()->sortIndicatorOrder();
    clickHeader(table, 1);
    QVERIFY(table->horizontalHeader()->sortIndicatorOrder() != first);
    QCOMPARE(shownNames(table), programOrder);
    clickHeader(table, 0);
    QCOMPARE(shownNames(table), programOrder);
    QCOMPARE(capture.linesContaining("MyFilter::sort col=1").size(), 2);
    QCOMPARE(capture.linesContaining("MyFilter::sort col=0").size(), 1);

    // Array lines still name the program's rows: line 3 is the program's third row.
    handler->setArrLine(3);
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(table->currentIndex().siblingAtColumn(1).data().toString(), u"Huber"_s);
    QCOMPARE(handler->getCurrentContext()->getOption(u"ARRLINE"_s), 3);

    // A new page of rows from the program arrives in its order too.
    handler->setArrayBuffer(0, u"s_cust.*"_s, {u"9"_s, u"Zahn"_s, u"Aarau"_s});
    QCOMPARE(shownNames(table), (QStringList{u"Zahn"_s, u"Meier"_s, u"Huber"_s}));
}

void TestTableHeaderSort::inputArrayHeaderTakesNoClick()
{
    auto handler = programShowingCustomers(true);
    TableView *table = customerTable(handler.get());
    QVERIFY(QTest::qWaitForWindowExposed(handler->currentForm()));
    const int before = table->horizontalHeader()->sortIndicatorSection();

    StderrCapture capture;
    clickHeader(table, 1);
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), before);
    QVERIFY(capture.linesContaining("MyFilter::sort col=").isEmpty());
    // An INPUT ARRAY keeps its page of rows; the program's three come first.
    QCOMPARE(shownNames(table).mid(0, 3), (QStringList{u"Keller"_s, u"Meier"_s, u"Huber"_s}));
}

QTEST_MAIN(TestTableHeaderSort)
#include "tst_tableheadersort.moc"
