/*
 * Checks the trace switches, the function trace and the trace time stamps. For the switches the
 * program starts itself again as a child with a prepared environment; the child prints one digit
 * per switch and the parent compares the digits with the data row. A new process per row is needed
 * because a switch keeps its first answer for as long as the process runs. The function trace and
 * the time stamps are tested in the parent itself, the former through a message handler that
 * gathers debug output.
 */
#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <cstring>

namespace {

const char kPrintSwitchesOption[] = "--print-switches";

// Both sides use this list: the parent clears these names before it applies a row, and the child
// flips them. A switch variable missing here would leak from the tester's shell into the rows.
const QStringList kSwitchVariables{QStringLiteral("NYX_PROTOTRACE"), QStringLiteral("NYX_KEYTRACE"),
                                   QStringLiteral("NYX_FIELDTRACE"), QStringLiteral("NYX_MENUTRACE"),
                                   QStringLiteral("NYX_MDI_RUNINFO_LOG")};

QByteArray switchLine()
{
    QByteArray line;
    // The order of these calls fixes what each digit means, so the expected strings in the rows
    // depend on it: "00011" is menu and runinfo on.
    for (bool on : {NYX::protoTraceEnabled(), NYX::keyTraceEnabled(), NYX::fieldTraceEnabled(),
                    NYX::menuTraceEnabled(), NYX::mdiRuninfoLogEnabled()})
        line += on ? '1' : '0';
    return line;
}

// Child mode: prints the switches, flips every variable, prints them again. The second line must repeat
// the first, because each switch is read once.
int printSwitches()
{
    // Has to run before the loop, as this first call is what makes the switches read the
    // environment. After the loop they would pick up the flipped values.
    const QByteArray first = switchLine();
    for (const QString &name : kSwitchVariables) {
        const QByteArray variable = name.toLatin1();
        // Tests for presence, so a variable set to an empty value is removed, not set to "1". In
        // the row "none set" every variable becomes "1", and a switch that read again would turn
        // its 0 into 1.
        if (qEnvironmentVariableIsSet(variable.constData()))
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), "1");
    }
    std::printf("%s\n%s\n", first.constData(), switchLine().constData());
    return 0;
}

QStringList s_debugMessages;

void collectDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        s_debugMessages.append(message);
}

} // namespace

class TestTraceSwitches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesFollowTheEnvironmentOnce_data();
    void switchesFollowTheEnvironmentOnce();
    void functionTraceWritesOnlyWhenOn();
    void traceTimestampFormat_data();
    void traceTimestampFormat();
    void traceTimestampBufferBelongsToTheThread();
};

void TestTraceSwitches::switchesFollowTheEnvironmentOnce_data()
{
    QTest::addColumn<QStringList>("assignments"); // "NAME=value"
    QTest::addColumn<QByteArray>("expected");     // proto key field menu runinfo

    QTest::newRow("none set") << QStringList{} << QByteArray("00000");
    // Four switches need a non-empty value, while the runinfo switch is on as soon as its variable
    // exists, hence the single 1 at the end.
    QTest::newRow("empty values") << QStringList{"NYX_PROTOTRACE=", "NYX_KEYTRACE=", "NYX_FIELDTRACE=",
                                                 "NYX_MENUTRACE=", "NYX_MDI_RUNINFO_LOG="}
                                  << QByteArray("00001");
    // The value is not interpreted: "0" turns the key trace on just as "1" turns on the proto
    // trace.
    QTest::newRow("non-empty values") << QStringList{"NYX_PROTOTRACE=1", "NYX_KEYTRACE=0", "NYX_FIELDTRACE=x",
                                                     "NYX_MENUTRACE=yes", "NYX_MDI_RUNINFO_LOG=1"}
                                      << QByteArray("11111");
    QTest::newRow("proto only") << QStringList{"NYX_PROTOTRACE=on"} << QByteArray("10000");
    QTest::newRow("menu and runinfo")
        << QStringList{"NYX_MENUTRACE=1", "NYX_MDI_RUNINFO_LOG=0"} << QByteArray("00011");
}

void TestTraceSwitches::switchesFollowTheEnvironmentOnce()
{
    QFETCH(QStringList, assignments);
    QFETCH(QByteArray, expected);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : kSwitchVariables)
        environment.remove(name);
    for (const QString &assignment : assignments) {
        // Splits at the first equals sign. "NYX_KEYTRACE=0" has it at index 12, which gives the
        // name "NYX_KEYTRACE" and the value "0"; "NYX_PROTOTRACE=" gives an empty value, which
        // still sets the variable.
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        environment.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrintSwitchesOption)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(0), expected);
    QCOMPARE(lines.at(1), expected); // changing the variables later has no effect
}

void TestTraceSwitches::functionTraceWritesOnlyWhenOn()
{
    s_debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    QVERIFY(!NYX::functionTraceOn());
    NYX::traceFunction("A", "b", "int x");
    NYX::traceFunction(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("int x"));
    const QStringList whileOff = s_debugMessages;

    NYX::setFunctionTraceOn(true);
    NYX::traceFunction("A", "b", "int x");
    NYX::traceFunction(QStringLiteral("ScreenHandler"), QStringLiteral("setEnv"),
                       QStringLiteral("QString name, QString env"));
    NYX::traceFunction("Grüße", "größe", "");
    NYX::setFunctionTraceOn(false);
    // Restored before the comparisons below, because a failing one returns at once and would leave
    // collectDebug installed for the next tests.
    qInstallMessageHandler(previous);

    QVERIFY(whileOff.isEmpty());
    QCOMPARE(s_debugMessages,
             (QStringList{QStringLiteral("\"A::b(int x)\""),
                          QStringLiteral("\"ScreenHandler::setEnv(QString name, QString env)\""),
                          QStringLiteral("\"Grüße::größe()\"")}));
}

void TestTraceSwitches::traceTimestampFormat_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("leading zeros") << QTime(9, 5, 3, 7) << QByteArray("09:05:03.007");
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << QByteArray("00:00:00.000");
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << QByteArray("23:59:59.999");
}

void TestTraceSwitches::traceTimestampFormat()
{
    QFETCH(QTime, time);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray(NYX::traceTimestamp(time)), text);
    static const QRegularExpression format(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}$)"));
    QVERIFY(format.match(QString::fromLatin1(NYX::traceTimestamp())).hasMatch());
}

void TestTraceSwitches::traceTimestampBufferBelongsToTheThread()
{
    const char *mine = NYX::traceTimestamp(QTime(1, 2, 3, 4));
    QByteArray theirs;
    const char *theirBuffer = nullptr;
    QThread *thread = QThread::create([&] {
        theirBuffer = NYX::traceTimestamp(QTime(22, 33, 44, 555));
        // Copied while the thread still runs, as its buffer may be gone once the thread ends.
        // Afterwards only the address is compared, never the text behind it.
        theirs = theirBuffer;
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    QVERIFY(theirBuffer != mine);
    QCOMPARE(theirs, QByteArray("22:33:44.555"));
    QCOMPARE(QByteArray(mine), QByteArray("01:02:03.004"));
}

int main(int argc, char *argv[])
{
    // Handled before the test objects exist, so that the option does not reach QTest::qExec and
    // the child prints nothing but its two lines.
    if (argc > 1 && std::strcmp(argv[1], kPrintSwitchesOption) == 0)
        return printSwitches();
    QCoreApplication application(argc, argv);
    TestTraceSwitches test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traceswitches.moc"
