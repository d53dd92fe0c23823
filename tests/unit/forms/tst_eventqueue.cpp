/*
 * Exercises the path of an event from the moment it is raised to the moment the 4GL program is
 * told. A raised event is first resolved against the events registered for the innermost
 * statement, then offered to the queue, and processResponse is emitted when the program has to be
 * woken. The flag b_getch_swin, which the tests set by hand, says whether the program is waiting,
 * and it decides what the queue takes. The last tests use ArrayFormFixture to follow a held-back
 * row change through sendFieldChange into the same queue.
 */
#include "arrayformfixture.h"
#include "forms/fglform.h"
#include "widgets/actions/action.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The resolving tests raise events with an empty id, so an id that comes back can only stem from
// the registered event.
Fgl::Event makeEvent(Fgl::EventType type, const QString &id, const QString &attribute = QString())
{
    Fgl::Event e;
    e.type = type;
    e.id = id;
    e.attribute = attribute;
    return e;
}

} // namespace

class TestEventQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queueKeepsOnlyAcceptAndInterruptOutsideTheWait_data();
    void queueKeepsOnlyAcceptAndInterruptOutsideTheWait();
    void onlyTheFirstQueuedEventWakesTheController();
    void raisedEventsResolveToRegisteredOnes_data();
    void raisedEventsResolveToRegisteredOnes();
    void registeringTheSameKeyTwiceOverwrites();
    void resolvedAcceptOutsideTheWaitIsQueuedSilently();
    void triggeredActionsReachTheQueue_data();
    void triggeredActionsReachTheQueue();
    void fieldChangeTellsTheCurrentTableOnce_data();
    void fieldChangeTellsTheCurrentTableOnce();
    void fieldChangeWithoutACurrentTableWaitsForOne();
};

// The event type is the same in all rows, so the outcome hangs on the id and the wait alone: "11"
// is dropped while idle and taken while waiting.
void TestEventQueue::queueKeepsOnlyAcceptAndInterruptOutsideTheWait_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("kept");
    QTest::newRow("ACCEPT idle") << u"ACCEPT"_s << false << true;
    QTest::newRow("INTERRUPT idle") << u"INTERRUPT"_s << false << true;
    // Case counts: the form's own accept is queued as upper case "ACCEPT", while the lower-case
    // word is merely an action name.
    QTest::newRow("accept lower case idle") << u"accept"_s << false << false;
    QTest::newRow("registered id idle") << u"11"_s << false << false;
    QTest::newRow("registered id waiting") << u"11"_s << true << true;
}

void TestEventQueue::queueKeepsOnlyAcceptAndInterruptOutsideTheWait()
{
    QFETCH(QString, id);
    QFETCH(bool, waiting);
    QFETCH(bool, kept);
    FglForm form(u"w"_s);
    form.b_getch_swin = waiting;
    QCOMPARE(form.addToQueue(makeEvent(Fgl::BeforeField, id)), kept);
    QCOMPARE(form.eventQueue.size(), kept ? 1 : 0);
}

void TestEventQueue::onlyTheFirstQueuedEventWakesTheController()
{
    FglForm form(u"w"_s);
    QSignalSpy wakes(&form, &FglForm::processResponse);
    form.acceptTriggered(); // not waiting: kept, but nobody is woken
    QCOMPARE(wakes.size(), 0);
    // Without this the kept ACCEPT would still be queued, and the next event would not be the
    // first one.
    form.eventQueue.clear();

    form.b_getch_swin = true;
    form.addToQueue(makeEvent(Fgl::AfterField, u"1"_s));
    form.addToQueue(makeEvent(Fgl::AfterField, u"2"_s));
    // Two events, one wake: the second joins a queue for which the wake has already gone out.
    QCOMPARE(wakes.size(), 1);

    form.eventQueue.clear();
    form.addToQueue(QList<Fgl::Event>()); // an empty list on an empty queue still wakes
    QCOMPARE(wakes.size(), 2);
}

// A raised event that matches nothing comes back with an empty id, which is what an empty
// expectedId stands for.
void TestEventQueue::raisedEventsResolveToRegisteredOnes_data()
{
    QTest::addColumn<Fgl::Event>("registered");
    QTest::addColumn<Fgl::Event>("raised");
    QTest::addColumn<QString>("expectedId");
    // Type and attribute both differ here, yet the ACCEPT action must reach the block registered
    // as a key and return its id "9".
    QTest::newRow("accept action finds key 2016")
        << makeEvent(Fgl::OnKey, u"9"_s, u"2016"_s) << makeEvent(Fgl::OnAction, QString(), u"ACCEPT"_s)
        << u"9"_s;
    QTest::newRow("action name ignores case") << makeEvent(Fgl::OnAction, u"8"_s, u"Zoom"_s)
                                              << makeEvent(Fgl::OnAction, QString(), u"zoom"_s) << u"8"_s;
    // Attribute and type match exactly; the id "-1" is what keeps this entry from being found.
    QTest::newRow("default action is skipped")
        << makeEvent(Fgl::OnAction, u"-1"_s, u"accept"_s) << makeEvent(Fgl::OnAction, QString(), u"accept"_s)
        << QString();
    QTest::newRow("after field by name") << makeEvent(Fgl::AfterField, u"11"_s, u"custno"_s)
                                         << makeEvent(Fgl::AfterField, QString(), u"custno"_s) << u"11"_s;
    QTest::newRow("after field other field") << makeEvent(Fgl::AfterField, u"11"_s, u"custno"_s)
                                             << makeEvent(Fgl::AfterField, QString(), u"name"_s) << QString();
    // Row events are matched by type alone: the registered one has no attribute, the raised one
    // carries "x", and "4" is still found.
    QTest::newRow("before row by kind")
        << makeEvent(Fgl::BeforeRow, u"4"_s) << makeEvent(Fgl::BeforeRow, QString(), u"x"_s) << u"4"_s;
}

void TestEventQueue::raisedEventsResolveToRegisteredOnes()
{
    QFETCH(Fgl::Event, registered);
    QFETCH(Fgl::Event, raised);
    QFETCH(QString, expectedId);
    FglForm form(u"w"_s);
    // The state has to be pushed before registering, since addFormEvent files the event under the
    // innermost state.
    form.pushInteractionState(FglForm::InputState);
    form.addFormEvent(registered);
    QCOMPARE(form.getFormEvent(raised).id, expectedId);

    // An inner statement has its own registrations.
    form.pushInteractionState(FglForm::DisplayArrayState);
    QCOMPARE(form.getFormEvent(raised).id, QString());
    // Retiring the inner state drops its list, so the outer registrations are current again.
    form.retireState(FglForm::DisplayArrayState);
    QCOMPARE(form.getFormEvent(raised).id, expectedId);
}

void TestEventQueue::registeringTheSameKeyTwiceOverwrites()
{
    FglForm form(u"w"_s);
    form.pushInteractionState(FglForm::DisplayArrayState);
    form.addFormEvent(makeEvent(Fgl::OnKey, u"1"_s, u"3028"_s));
    form.addFormEvent(makeEvent(Fgl::OnKey, u"2"_s, u"3028"_s));
    // Type and attribute form the key, so the second call replaces the entry instead of adding
    // one, and the later id "2" wins.
    QCOMPARE(form.currentContextEvents().size(), 1);
    QCOMPARE(form.currentContextEvents().first().id, u"2"_s);
    // Registering ON KEY 3028 has switched sorting off; the push below switches it on again for
    // the new statement.
    QVERIFY(!form.mIsSortAllowed);
    form.pushInteractionState(FglForm::InputState);
    QVERIFY(form.mIsSortAllowed);
}

void TestEventQueue::resolvedAcceptOutsideTheWaitIsQueuedSilently()
{
    FglForm form(u"w"_s);
    form.pushInteractionState(FglForm::InputState);
    form.addFormEvent(makeEvent(Fgl::OnAction, u"7"_s, u"accept"_s));
    QSignalSpy wakes(&form, &FglForm::processResponse);
    // addToQueue would drop a plain registered id while idle, as the row "registered id idle"
    // shows. An accept resolved to "7" is kept all the same, but without a wake.
    form.fieldEvent(makeEvent(Fgl::OnAction, QString(), u"accept"_s));
    QCOMPARE(form.eventQueue.size(), 1);
    QCOMPARE(form.eventQueue.first().id, u"7"_s);
    QCOMPARE(wakes.size(), 0);
}

void TestEventQueue::triggeredActionsReachTheQueue_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<Fgl::Event>("registered");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QStringList>("queuedIds");
    // A registration that none of the raised actions match, for the rows about a missing handler.
    const Fgl::Event nothing = makeEvent(Fgl::OnAction, u"5"_s, u"unrelated"_s);
    QTest::newRow("accept without handler is the form's accept")
        << u"accept"_s << nothing << false << QStringList{u"ACCEPT"_s};
    QTest::newRow("accept with handler goes to the program")
        << u"accept"_s << makeEvent(Fgl::OnAction, u"7"_s, u"accept"_s) << false << QStringList{u"7"_s};
    // The action is raised by its name "F5" but registered under the code 3004, so the name has to
    // be translated before the lookup.
    QTest::newRow("key action finds ON KEY")
        << u"F5"_s << makeEvent(Fgl::OnKey, u"3"_s, u"3004"_s) << true << QStringList{u"3"_s};
    QTest::newRow("ON ACTION while waiting")
        << u"druck"_s << makeEvent(Fgl::OnAction, u"4"_s, u"druck"_s) << true << QStringList{u"4"_s};
    QTest::newRow("unregistered command is dropped") << u"druck"_s << nothing << true << QStringList{};
}

void TestEventQueue::triggeredActionsReachTheQueue()
{
    QFETCH(QString, actionName);
    QFETCH(Fgl::Event, registered);
    QFETCH(bool, waiting);
    QFETCH(QStringList, queuedIds);
    FglForm form(u"w"_s);
    form.pushInteractionState(FglForm::InputState);
    form.addFormEvent(registered);
    form.b_getch_swin = waiting;
    Action action(actionName, actionName);
    connect(&action, &QAction::triggered, &form, &FglForm::actionTriggered);
    action.trigger();
    QStringList ids;
    for (const Fgl::Event &event : std::as_const(form.eventQueue))
        ids.append(event.id);
    QCOMPARE(ids, queuedIds);
}

void TestEventQueue::fieldChangeTellsTheCurrentTableOnce_data()
{
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<bool>("heldBack"); // the table still holds the row change back
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("arrLine"); // the row the program is told of while it handles the events
    QTest::newRow("third row: from the row above") << 2 << true << QStringList{u"AR,BR"_s} << 2;
    QTest::newRow("last row") << 4 << true << QStringList{u"AR,BR"_s} << 4;
    QTest::newRow("first row: no row change") << 0 << true << QStringList() << 1;
    QTest::newRow("told already by the input wait") << 2 << false << QStringList() << 3;
}

void TestEventQueue::fieldChangeTellsTheCurrentTableOnce()
{
    QFETCH(int, cursorRow);
    QFETCH(bool, heldBack);
    QFETCH(QStringList, ids);
    QFETCH(int, arrLine);
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    fixture.placeCursor(cursorRow);
    fixture.table->setDeferredRowChange(heldBack);
    // A minute is far longer than the test runs, so if the timer is found stopped, sendFieldChange
    // stopped it.
    fixture.form.fieldChangeTimer->start(60000);

    fixture.form.sendFieldChange();
    QCOMPARE(fixture.takeQueuedIds(), ids);
    QCOMPARE(fixture.context.getOption(ContextOption::ArrLine), arrLine);
    QVERIFY(fixture.form.fieldChangeSent);
    QVERIFY(!fixture.form.fieldChangeTimer->isActive());
    QVERIFY(!fixture.table->deferredRowChange());
    // ArrLine may name the row above, but the table's cursor itself must not move.
    QCOMPARE(fixture.table->currentIndex().row(), cursorRow);

    // Once per arming of the timer.
    fixture.form.sendFieldChange();
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestEventQueue::fieldChangeWithoutACurrentTableWaitsForOne()
{
    ArrayFormFixture fixture;
    QVERIFY(fixture.table);
    fixture.placeCursor(3);
    fixture.table->setDeferredRowChange(true);
    fixture.form.setCurrentFocus(nullptr);
    fixture.form.sendFieldChange();
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
    // With no current table the change stays unsent; marking it sent here would lose the row
    // change for good.
    QVERIFY(!fixture.form.fieldChangeSent);

    fixture.form.setCurrentFocus(fixture.table);
    fixture.form.sendFieldChange();
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"AR,BR"_s});
}

// The class is declared in this source file, so its moc output has to be included here as well.
QTEST_MAIN(TestEventQueue)
#include "tst_eventqueue.moc"
