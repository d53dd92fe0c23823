/*
 * Feeds PROGRAMSTOP commands to the dispatcher and checks the traces they leave: the file
 * error.log in the working folder, the incident reports in the pending folder and the calls
 * recorded by the controller. An exit code other than 0 is a failure and must leave all three,
 * while 0, a missing code or text that is no number must change nothing but stop the protocol
 * timer. The tests share the file system and the server version, so init() has to put both back
 * before each row.
 */
#include "core/incident/incidentreporter.h"
#include "core/serverinfo/serverversion.h"

#include "dispatchcontroller.h"
#include "dispatchtesthost.h"
#include "dispatchtests.h"

#include <QDir>
#include <QFile>
#include <QTest>

using DispatchTest::readFile;
using DispatchTest::writeFile;

// The dispatcher's part of PROGRAMSTOP: a failing program's error lines go to error.log, an incident and
// a warning box; a normal end leaves no trace; nothing is ever sent back.
class TestProgramStop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void failingProgram_data();
    void failingProgram();
    void normalEnd_data();
    void normalEnd();
    void unwritableErrorLogStillReports();

private:
    static QStringList incidentFiles();
};

namespace {

// A null exit code leaves the attribute out. The children are inserted as they are and must be
// well-formed XML.
QString stopCommand(const QString &exitCode, const QString &children)
{
    return QStringLiteral("<PROGRAMSTOP%1>%2</PROGRAMSTOP>")
        .arg(exitCode.isNull() ? QString() : QStringLiteral(" EXITCODE=\"%1\"").arg(exitCode), children);
}

} // namespace

// The name pattern keeps incidents of other kinds out of the count.
QStringList TestProgramStop::incidentFiles()
{
    return QDir(NYX::pendingIncidentDir())
        .entryList({QStringLiteral("4glabort_*.log")}, QDir::Files, QDir::Name);
}

// Qt Test calls this before every data row. The tests count incidents from zero, one of them
// creates a folder named error.log, and another sets a server version that would otherwise show up
// in later box titles.
void TestProgramStop::init()
{
    DispatchTest::enterFreshWorkingFolder(QStringLiteral("stop"));
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    NYX::setServerVersion({});
}

void TestProgramStop::failingProgram_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("title");
    // Lower-case line elements are collected, each ended by a line feed. LINE and x are passed
    // over, so two of the four children remain.
    QTest::newRow("two lines, no server version")
        << QStringLiteral("<line>Error -206: table not found</line><LINE>not collected</LINE><x>skipped</x>"
                          "<line>at line 42 in prog.4gl</line>")
        << QString() << QStringLiteral("Error -206: table not found\nat line 42 in prog.4gl\n")
        << QStringLiteral("Program stopped (NYX5 5.1.166)");
    // A failure without any lines is still reported, with an empty error text. The server summary
    // is added to the title after a bar.
    QTest::newRow("no lines, with server version")
        << QString() << QStringLiteral("KORVEL 24.1, DB#812") << QString()
        << QStringLiteral("Program stopped (NYX5 5.1.166) | KORVEL 24.1, DB#812");
}

void TestProgramStop::failingProgram()
{
    QFETCH(QString, children);
    QFETCH(QString, summary);
    QFETCH(QString, errorText);
    QFETCH(QString, title);
    NYX::ServerVersion version;
    version.summary = summary;
    NYX::setServerVersion(version);
    // The old text must be gone afterwards: error.log is replaced, not appended to, and ends up
    // empty in the row without lines.
    writeFile(QStringLiteral("error.log"), "left by an earlier program\n");

    DispatchController controller;
    controller.setFirmaAndDatabase(QStringLiteral("ACME"), QStringLiteral("erp1"));
    DispatchTestHost host;
    host.setController(&controller);
    host.setEnvelope(3, 991);
    host.dispatch(stopCommand(QStringLiteral("3"), children));

    QCOMPARE(QString::fromUtf8(readFile(QStringLiteral("error.log"))), errorText);

    const QStringList incidents = incidentFiles();
    // A failed QCOMPARE leaves the test function, so first() below is not reached with an empty
    // list.
    QCOMPARE(incidents.size(), 1);
    const QString report = QString::fromUtf8(readFile(NYX::pendingIncidentDir() + u'/' + incidents.first()));
    // An empty server summary is reported as unknown. The report is searched for this block and
    // may hold more around it.
    const QString detail =
        QStringLiteral("NYX 4GL ABORT\nexitcode : 3\nserver   : %1\nfirma/db : ACME/erp1\n%2")
            .arg(summary.isEmpty() ? QStringLiteral("unknown") : summary, errorText);
    QVERIFY2(report.contains(detail), qPrintable(report));

    // The whole list is compared, so the timer is stopped before the box opens and no other call
    // is made.
    QCOMPARE(controller.calls(), (QStringList{QStringLiteral("stopProtocolTimer()"),
                                              QStringLiteral("MsgBox(%1, %2, \"Warning\", \"Ok\", \"Ok\", 0)")
                                                  .arg(DispatchController::quoted(title),
                                                       DispatchController::quoted(errorText))}));
    QVERIFY(host.replies().isEmpty());
    // The warning goes through the controller, so the host's own list of boxes stays empty.
    QVERIFY(host.messageBoxes().isEmpty());
}

void TestProgramStop::normalEnd_data()
{
    QTest::addColumn<QString>("exitCode");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("missing") << QString();
    QTest::newRow("not a number") << QStringLiteral("three");
}

void TestProgramStop::normalEnd()
{
    QFETCH(QString, exitCode);
    writeFile(QStringLiteral("error.log"), "left by an earlier program\n");
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // The line would land in error.log and in a box if the exit code were taken for a failure.
    host.dispatch(stopCommand(exitCode, QStringLiteral("<line>not an error</line>")));
    // The file must not even be emptied.
    QCOMPARE(readFile(QStringLiteral("error.log")), QByteArray("left by an earlier program\n"));
    QVERIFY(incidentFiles().isEmpty());
    QCOMPARE(controller.calls(), QStringList{QStringLiteral("stopProtocolTimer()")});
    QVERIFY(host.replies().isEmpty());
}

void TestProgramStop::unwritableErrorLogStillReports()
{
    // A folder of that name makes it impossible to open error.log as a file, whatever rights the
    // user has.
    QVERIFY(QDir().mkdir(QStringLiteral("error.log")));
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // A negative exit code counts as a failure too.
    host.dispatch(stopCommand(QStringLiteral("-1"), QStringLiteral("<line>core dumped</line>")));
    QCOMPARE(incidentFiles().size(), 1);
    // These are the timer stop and the box, so a log that cannot be written costs neither the
    // incident nor the warning.
    QCOMPARE(controller.calls().size(), 2);
    // The title has no bar because init() cleared the server version. The line feed stands
    // unescaped inside the quoted text.
    QVERIFY(controller.calls().last().startsWith(
        QStringLiteral("MsgBox(\"Program stopped (NYX5 5.1.166)\", \"core dumped\n\"")));
}

// Returns 0 when all tests passed.
int runProgramStopTests(int argc, char *argv[])
{
    TestProgramStop suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_programstop.moc"
