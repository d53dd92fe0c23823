// The client's own insert-row and delete-row actions in an INPUT ARRAY, driven through the screen
// controller as the program drives it: every event the program registered for the action reaches it,
// one reply per WAITFOREVENT, in the order the action passed them, each with the array cursor and rows
// of the moment it was raised.
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One reply reduced to what the program reads of it: id, array cursor and the rows it is told about
// ("subscript=v1|v2|v3", in reply order).
struct Reply
{
    QString id;
    QString arrCount;
    QString arrLine;
    QString scrLine;
    QStringList rows;

    // ARRCOUNT, ARRLINE and SCRLINE, in this order.
    QStringList cursor() const { return {arrCount, arrLine, scrLine}; }
};

Reply parseReply(const QDomElement &root)
{
    if (root.tagName() == u"unparsable"_s)
        return {u"unparsable: "_s + root.text(), {}, {}, {}, {}};
    return {root.attribute(u"ID"_s), root.attribute(u"ARRCOUNT"_s), root.attribute(u"ARRLINE"_s),
            root.attribute(u"SCRLINE"_s), replyRows(root)};
}

class RowActionProgram
{
public:
    // An INPUT ARRAY over the customer table with two rows (MAXARRSIZE 5) and the given events,
    // waiting for input with the cursor in the second row.
    explicit RowActionProgram(const QList<std::pair<QString, QString>> &events)
        : handler(startedScreenProgram(1, 100))
    {
        openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, u"array_form.xml"_s);
        startInputArray(*handler, 2, 5);
        for (const auto &[name, id] : events)
            handler->setEvent(name, QString(), id);
        handler->setScreenRecordEnabled(u"s_cust.*"_s, true, true);
        handler->setArrayBuffer(0, u"s_cust.*"_s, {u"1"_s, u"Meier"_s, u"Bern"_s});
        handler->setArrayBuffer(1, u"s_cust.*"_s, {u"2"_s, u"Huber"_s, u"Basel"_s});
        form = handler->currentForm();
        table = form->findChild<TableView *>(u"s_cust"_s);
        handler->waitForEvent();
        table->setCurrentField(2, 1, true);
        replies = std::make_unique<QSignalSpy>(handler.get(), &ScreenHandler::fglFormResponse);
    }

    // The replies sent since the last call.
    QList<Reply> takeReplies()
    {
        QList<Reply> result;
        for (const QDomElement &reply : takeReplyElements(*replies))
            result.append(parseReply(reply));
        return result;
    }

    std::unique_ptr<ScreenHandler> handler;
    FglForm *form = nullptr;
    TableView *table = nullptr;
    std::unique_ptr<QSignalSpy> replies;
};

const QList<std::pair<QString, QString>> kRowEvents{{u"BEFORE_INSERT_EVENT"_s, u"17"_s},
                                                    {u"AFTER_INSERT_EVENT"_s, u"18"_s},
                                                    {u"BEFORE_DELETE_EVENT"_s, u"19"_s},
                                                    {u"AFTER_DELETE_EVENT"_s, u"20"_s}};

const QString kHuber = u"2|Huber|Basel"_s;
const QString kEmpty = u"||"_s;

} // namespace

class TestArrayRowActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void insertSendsBeforeThenAfterInsert();
    void deleteSendsBeforeThenAfterDelete();
    void onlyRegisteredEventsGoOut_data();
    void onlyRegisteredEventsGoOut();
    void insertKeyOfTheProgram();
    void actionWhileTheProgramIsBusySendsNothing();
};

void TestArrayRowActions::cleanup()
{
    deleteFormWindows();
}

void TestArrayRowActions::insertSendsBeforeThenAfterInsert()
{
    RowActionProgram program(kRowEvents);
    program.form->insertRowAction();

    // BEFORE INSERT at once, on the new empty row that pushed Huber down to row 3.
    QList<Reply> replies = program.takeReplies();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].id, u"17"_s);
    QCOMPARE(replies[0].cursor(), (QStringList{u"3"_s, u"2"_s, u"2"_s}));
    QCOMPARE(replies[0].rows, (QStringList{u"2="_s + kEmpty, u"3="_s + kHuber}));

    // AFTER INSERT with the program's next WAITFOREVENT, still on the new row.
    program.handler->waitForEvent();
    replies = program.takeReplies();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].id, u"18"_s);
    QCOMPARE(replies[0].cursor(), (QStringList{u"3"_s, u"2"_s, u"2"_s}));
    QCOMPARE(replies[0].rows, QStringList{u"2="_s + kEmpty});

    // Then the form waits for the user again.
    program.handler->waitForEvent();
    QVERIFY(program.takeReplies().isEmpty());
    QVERIFY(program.form->b_getch_swin);
}

void TestArrayRowActions::deleteSendsBeforeThenAfterDelete()
{
    RowActionProgram program(kRowEvents);
    program.form->deleteRowAction();

    // BEFORE DELETE while the row is still there.
    QList<Reply> replies = program.takeReplies();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].id, u"19"_s);
    QCOMPARE(replies[0].cursor(), (QStringList{u"2"_s, u"2"_s, u"2"_s}));
    QCOMPARE(replies[0].rows, QStringList{u"2="_s + kHuber});

    // AFTER DELETE with the next WAITFOREVENT: one row left, the cursor one row up.
    program.handler->waitForEvent();
    replies = program.takeReplies();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].id, u"20"_s);
    QCOMPARE(replies[0].cursor(), (QStringList{u"1"_s, u"1"_s, u"1"_s}));
    // The count shrank to 1: the row after the last one is synchronised, now empty.
    QCOMPARE(replies[0].rows, QStringList{u"2="_s + kEmpty});
    QCOMPARE(program.table->tableModel()->index(0, 1).data(TableModel::RawTextRole).toString(), u"Meier"_s);

    program.handler->waitForEvent();
    QVERIFY(program.takeReplies().isEmpty());
    QVERIFY(program.form->b_getch_swin);
}

void TestArrayRowActions::onlyRegisteredEventsGoOut_data()
{
    QTest::addColumn<QStringList>("registered"); // of 17..20
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QStringList>("ids"); // one per WAITFOREVENT cycle
    QTest::newRow("insert, only AFTER") << QStringList{u"18"_s} << true << QStringList{u"18"_s};
    QTest::newRow("insert, only BEFORE") << QStringList{u"17"_s} << true << QStringList{u"17"_s};
    QTest::newRow("insert, both") << QStringList{u"17"_s, u"18"_s} << true << QStringList{u"17"_s, u"18"_s};
    QTest::newRow("delete, both") << QStringList{u"19"_s, u"20"_s} << false << QStringList{u"19"_s, u"20"_s};
    QTest::newRow("insert, none") << QStringList{} << true << QStringList{};
    QTest::newRow("delete, only AFTER") << QStringList{u"20"_s} << false << QStringList{u"20"_s};
    QTest::newRow("delete, only BEFORE") << QStringList{u"19"_s} << false << QStringList{u"19"_s};
    QTest::newRow("delete, insert events only") << QStringList{u"17"_s, u"18"_s} << false << QStringList{};
}

void TestArrayRowActions::onlyRegisteredEventsGoOut()
{
    QFETCH(QStringList, registered);
    QList<std::pair<QString, QString>> events;
    for (const auto &event : kRowEvents) {
        if (registered.contains(event.second))
            events.append(event);
    }
    RowActionProgram program(events);
    QFETCH(bool, insert);
    if (insert)
        program.form->insertRowAction();
    else
        program.form->deleteRowAction();

    QStringList sent;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (const Reply &reply : program.takeReplies())
            sent.append(reply.id);
        program.handler->waitForEvent();
    }
    QFETCH(QStringList, ids);
    QCOMPARE(sent, ids);
}

void TestArrayRowActions::insertKeyOfTheProgram()
{
    // The program handles the insert key itself: the client inserts no row and reports BEFORE INSERT,
    // the key and AFTER INSERT, in that order.
    RowActionProgram program({{u"BEFORE_INSERT_EVENT"_s, u"17"_s}, {u"AFTER_INSERT_EVENT"_s, u"18"_s}});
    program.handler->setEvent(u"ONKEY_EVENT"_s, u"2014"_s, u"30"_s);
    const int rows = program.table->tableModel()->rowCount();
    program.form->insertRowAction();

    QStringList sent;
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (const Reply &reply : program.takeReplies())
            sent.append(reply.id);
        program.handler->waitForEvent();
    }
    QCOMPARE(sent, (QStringList{u"17"_s, u"30"_s, u"18"_s}));
    QCOMPARE(program.table->tableModel()->rowCount(), rows);
}

void TestArrayRowActions::actionWhileTheProgramIsBusySendsNothing()
{
    RowActionProgram program(kRowEvents);
    program.form->b_getch_swin = false; // a reply went out, the program works
    program.form->insertRowAction();
    program.form->deleteRowAction();
    QVERIFY(program.form->eventQueue.isEmpty());
    program.handler->waitForEvent();
    QVERIFY(program.takeReplies().isEmpty());
}

QTEST_MAIN(TestArrayRowActions)
#include "tst_arrayrowactions.moc"
