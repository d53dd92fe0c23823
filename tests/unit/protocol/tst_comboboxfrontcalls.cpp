#include "protocol/dispatch/comboboxfrontcalls.h"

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
    QString lastName;

    Q_INVOKABLE int fieldIdForName(const QString &fieldName)
    {
        lastName = fieldName;
        const int at = questions++;
        return script.value(qMin(at, int(script.size()) - 1), -1);
    }
};

// The lookup as the protocol worker runs it, while this thread answers the controller's queued calls.
int lookUpFromWorker(ScriptedController *controller, const QString &name)
{
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = ComboBoxFrontcalls::fieldIdForName(controller, name);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return result;
}

} // namespace

class TestComboBoxFrontcalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldIdForName_data();
    void fieldIdForName();
    void withoutControllerTheNameIsNotFound();
};

void TestComboBoxFrontcalls::fieldIdForName_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");

    QTest::newRow("found at once") << QList<int>{5} << 5 << 1;
    QTest::newRow("waits for the window") << QList<int>{-2, -2, 3} << 3 << 3;
    QTest::newRow("asks again while not found") << QList<int>{-1, -1, 0} << 0 << 3;
    QTest::newRow("gives up after ten more questions")
        << QList<int>{-1} << -1 << 1 + ComboBoxFrontcalls::retrySteps;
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
    QCOMPARE(ComboBoxFrontcalls::fieldIdForName(nullptr, u"x"_s), -1);
}

QTEST_MAIN(TestComboBoxFrontcalls)
#include "tst_comboboxfrontcalls.moc"
