/*
 * Checks the two jobs of the combo-box frontcalls: turning a field name into an id, and passing a
 * program's parameters on to the current screen controller. For the name, a worker thread asks a
 * scripted controller while the test thread runs the event loop, and both the answer and the
 * number of questions are compared. For the parameters, each function is looked up in a registry,
 * run against a host that hands out a logging controller, and judged by the logged call and the
 * reply state left in the call object. Both paths need events processed on the test thread before
 * results are read.
 */
#include "protocol/dispatch/comboboxfrontcalls.h"

#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "recordinghost.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A screen controller as the name lookup sees it: it answers from a script, one answer per question,
// the last one again once the script is used up (-2: no current window yet, -1: no such field).
class ScriptedController : public QObject
{
    Q_OBJECT

public:
    QList<int> script;
    std::atomic<int> questions{0};
    // A plain string, unlike the atomic counter, so it is read only after the worker has been
    // joined.
    QString lastName;

    Q_INVOKABLE int fieldIdForName(const QString &fieldName)
    {
        lastName = fieldName;
        const int at = questions++;
        // The index stops at the last entry: with {-2, -1} the sixth question has at = 5, which
        // qMin cuts to 1, giving -1. An empty script gives index -1, which value() answers with
        // its default, also -1.
        return script.value(qMin(at, int(script.size()) - 1), -1);
    }
};

// The lookup as the protocol worker runs it, while this thread answers the controller's queued calls.
int lookUpFromWorker(ScriptedController *controller, const QString &name)
{
    // Set as the worker's last act, after result is written, so the loop below cannot end while
    // the lookup still runs.
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = ComboBoxFrontcalls::fieldIdForName(controller, name);
        done = true;
    });
    // The controller lives in this thread, so its queued calls run only while events are processed
    // here; joining straight away would leave them unanswered. The 10 is an upper limit in
    // milliseconds for one pass, not a wait, so the loop polls.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A std::thread must be joined before it is destroyed, and the join also makes the plain int
    // result readable here.
    worker.join();
    return result;
}

// The combo-box slots of a screen controller, each call logged as "slot(arguments)".
class ComboController : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

public Q_SLOTS:
    // The host hands this object out as a bare QObject, so the slots are reached by name through
    // the meta-object. Renaming one or changing its parameter types breaks the match.
    void addComboBoxItem(int fieldId, const QString &value, const QString &text)
    {
        // The two-argument arg() fills %2 and %3 in one pass, so a percent sequence inside value
        // is not replaced by text.
        calls.append(u"add(%1,%2,%3)"_s.arg(fieldId).arg(value, text));
    }
    void removeComboBoxItem(int fieldId, const QString &text)
    {
        calls.append(u"remove(%1,%2)"_s.arg(fieldId).arg(text));
    }
    void clearComboBox(int fieldId) { calls.append(u"clear(%1)"_s.arg(fieldId)); }
    void getColumnNameComboBox(int fieldId) { calls.append(u"columnname(%1)"_s.arg(fieldId)); }
    void getTableNameComboBox(int fieldId) { calls.append(u"tablename(%1)"_s.arg(fieldId)); }
    void getItemCountComboBox(int fieldId) { calls.append(u"itemcount(%1)"_s.arg(fieldId)); }
    void getItemNameComboBox(int fieldId, int position)
    {
        calls.append(u"itemname(%1,%2)"_s.arg(fieldId).arg(position));
    }
    void getItemTextComboBox(int fieldId, int position)
    {
        calls.append(u"itemtext(%1,%2)"_s.arg(fieldId).arg(position));
    }
    void getIndexOfComboBox(int fieldId, const QString &text)
    {
        calls.append(u"indexof(%1,%2)"_s.arg(fieldId).arg(text));
    }
};

// The dispatcher's host as a frontcall sees it: the current controller and nothing else.
class ControllerHost : public DispatchHost
{
public:
    explicit ControllerHost(QObject *controller)
        : m_controller(controller)
    {
    }
    QObject *currentController() const override { return m_controller; }
    int currentEnvelopeId() const override { return 0; }
    int currentProcessId() const override { return 0; }
    // The reply text is dropped; the test reads the reply state from the FrontcallCall instead.
    void sendReplyNow(const QString &) override {}
    QString serverCodeSet() const override { return QStringLiteral("UTF-8"); }
    bool stopRequested() const override { return false; }
    DialogElementHandlers &elementHandlers() override { return m_recording.elementHandlers(); }
    void requestMessageBox(const QString &, const QString &, const QString &, const QString &,
                           const QString &, int) override
    {
    }

private:
    // Not owned: the controller must outlive the host, so the test declares it first.
    QObject *m_controller;
    RecordingHost m_recording;
};

} // namespace

class TestComboBoxFrontcalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldIdForName_data();
    void fieldIdForName();
    void withoutControllerTheNameIsNotFound();
    void parametersReachTheController_data();
    void parametersReachTheController();
};

void TestComboBoxFrontcalls::fieldIdForName_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");

    QTest::newRow("found at once") << QList<int>{5} << 5 << 1;
    QTest::newRow("waits for the window") << QList<int>{-2, -2, 3} << 3 << 3;
    // 0 is a valid id, so it ends the search just as a positive one does.
    QTest::newRow("asks again while not found") << QList<int>{-1, -1, 0} << 0 << 3;
    QTest::newRow("gives up after ten more questions")
        << QList<int>{-1} << -1 << 1 + ComboBoxFrontcalls::retrySteps;
    // Waiting for the window does not use up retries: one question answered -2, one answered -1,
    // then retrySteps more.
    QTest::newRow("a window without the field")
        << QList<int>{-2, -1} << -1 << 2 + ComboBoxFrontcalls::retrySteps;
}

void TestComboBoxFrontcalls::fieldIdForName()
{
    QFETCH(QList<int>, script);
    ScriptedController controller;
    controller.script = script;

    const int answer = lookUpFromWorker(&controller, u"s_cust.city"_s);

    QTEST(answer, "answer");
    QTEST(controller.questions.load(), "questions");
    QCOMPARE(controller.lastName, u"s_cust.city"_s);
}

void TestComboBoxFrontcalls::withoutControllerTheNameIsNotFound()
{
    // Called directly on the test thread, with no event loop running: without a controller the
    // answer must come without waiting for anyone.
    QCOMPARE(ComboBoxFrontcalls::fieldIdForName(nullptr, u"x"_s), -1);
}

void TestComboBoxFrontcalls::parametersReachTheController_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("call");
    // 1 for the functions that change the box, 0 for those that ask it something.
    QTest::addColumn<int>("replySwitch");

    QTest::newRow("additem") << "ui.combobox.additem" << QStringList{u"3"_s, u"CH"_s, u"Schweiz"_s}
                             << "add(3,CH,Schweiz)" << 1;
    QTest::newRow("removeitem") << "ui.combobox.removeitem" << QStringList{u"3"_s, u"Schweiz"_s}
                                << "remove(3,Schweiz)" << 1;
    QTest::newRow("getitemname") << "ui.combobox.getitemname" << QStringList{u"4"_s, u"2"_s}
                                 << "itemname(4,2)" << 0;
    QTest::newRow("getindexof") << "ui.combobox.getindexof" << QStringList{u"4"_s, u"Beta"_s}
                                << "indexof(4,Beta)" << 0;
    // The item functions count a number the program left out as -1: no field, no item. A field id of 0
    // would name the form's first field.
    QTest::newRow("additem without field") << "ui.combobox.additem" << QStringList{} << "add(-1,,)" << 1;
    QTest::newRow("removeitem without field")
        << "ui.combobox.removeitem" << QStringList{} << "remove(-1,)" << 1;
    QTest::newRow("getitemname without item")
        << "ui.combobox.getitemname" << QStringList{u"4"_s} << "itemname(4,-1)" << 0;
    QTest::newRow("getitemtext without anything")
        << "ui.combobox.getitemtext" << QStringList{} << "itemtext(-1,-1)" << 0;
    QTest::newRow("getindexof without field")
        << "ui.combobox.getindexof" << QStringList{} << "indexof(-1,)" << 0;
    // The functions of one parameter read a missing one as 0, and a text that is no number too.
    QTest::newRow("clear without field") << "ui.combobox.clear" << QStringList{} << "clear(0)" << 1;
    QTest::newRow("getitemcount without field")
        << "ui.combobox.getitemcount" << QStringList{} << "itemcount(0)" << 0;
    QTest::newRow("getcolumnname of a text")
        << "ui.combobox.getcolumnname" << QStringList{u"abc"_s} << "columnname(0)" << 0;
    QTest::newRow("gettablename") << "ui.combobox.gettablename" << QStringList{u"7"_s} << "tablename(7)" << 0;
}

void TestComboBoxFrontcalls::parametersReachTheController()
{
    QFETCH(QString, function);
    QFETCH(QStringList, parameters);
    ComboController controller;
    ControllerHost host(&controller);
    FrontcallRegistry registry;
    // The temporary is gone after this statement, so the registered functions have to work without
    // it.
    ComboBoxFrontcalls().registerFunctions(registry);
    const FrontcallRegistry::Function *run = registry.find(function);
    // Leaves the test on a null pointer, before run is dereferenced.
    QVERIFY(run);

    FrontcallCall frontcall(host, u"INTERNAL"_s, function, parameters, 1);
    (*run)(frontcall);
    // Delivers calls that were queued to the controller; without this the log could still be empty
    // below.
    QCoreApplication::processEvents();

    QFETCH(QString, call);
    // Comparing the whole list also catches a call made twice or a second slot called by mistake.
    QCOMPARE(controller.calls, QStringList{call});
    // The questions are answered by the controller, so the dispatcher sends no reply of its own.
    QTEST(frontcall.replySwitch(), "replySwitch");
    QVERIFY(frontcall.results().isEmpty());
}

// Creates the application object that event processing needs before the tests run.
QTEST_MAIN(TestComboBoxFrontcalls)
#include "tst_comboboxfrontcalls.moc"
