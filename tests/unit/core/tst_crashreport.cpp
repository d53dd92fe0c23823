/*
 * Feeds made-up logs, report files and session markers to the start-up crash code and checks what
 * is cut, filed, emptied or left alone. A crash travels in steps: cutLastCrash() finds it,
 * extractPendingCrashReportFrom() writes it to a report and empties the log, and
 * sendPendingCrashReportFrom() files the report as a pending incident. Separately,
 * scanPreviousSession() files suspicious logs when a marker shows that a session did not end in
 * order. Several tests use the application's real temporary paths, so init() has to clear them
 * before each test.
 */
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/startup/pendingcrashreport.h"
#include "core/startup/sessionmarker.h"
#include "core/startup/stderrlog.h"

#include "support/stderrcapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Begins with a line break of its own. Expected values below depend on that byte and on the
// closing row of "=".
const QByteArray kBanner = "\n========================================\n"
                           "NYX5 5.1.166 started at 2024-05-01 08:00:00\n"
                           "========================================\n";

// The tag tells blocks apart and also sets their length: "11" gives 82 bytes, "2222" gives 84.
QByteArray crashBlock(const QByteArray &tag)
{
    return "=== NYX5 CRASH: Signal 11 (SIGSEGV) at 0x1234 ===\n#0  NYX5+0x" + tag + "\n=== END CRASH ===\n";
}

// Both ends are included: lines(1, 2) gives "L001\nL002\n". The fixed width keeps one number from
// being found inside another.
QByteArray lines(int first, int last)
{
    QByteArray text;
    for (int i = first; i <= last; ++i)
        text += "L" + QByteArray::number(i).rightJustified(3, '0') + '\n';
    return text;
}

// A failed check leaves only this helper. The test is marked as failed but its next statements
// still run.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A missing file and an empty one look the same here, so tests that care about the difference ask
// for existence or size as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, which lets the scan test compare the result with a sorted list.
QStringList pendingIncidents(const QString &pattern)
{
    return QDir(NYX::pendingIncidentDir()).entryList({pattern}, QDir::Files, QDir::Name);
}

// The id of a process that has ended.
qint64 endedPid()
{
    QProcess process;
    process.start(u"true"_s, {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

// With a pid of 0 only the time line is written, which gives a marker without an owner.
void writeMarker(qint64 pid)
{
    QByteArray content = "2024-05-01T08:00:00\n";
    if (pid > 0)
        content += "pid " + QByteArray::number(pid) + '\n';
    writeFile(NYX::sessionMarkerPath(), content);
}

} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cutTakesTheLastCrash_data();
    void cutTakesTheLastCrash();
    void contextIsBoundedAndStartsAtTheBanner();
    void extractWritesReportThenEmptiesLog();
    void extractKeepsLogWhenReportCannotBeWritten();
    void extractSearchesOnlyTheLastFiveMiB();
    void reportIsSentOncePerFingerprint();
    void scanFilesLogsOfEndedSession_data();
    void scanFilesLogsOfEndedSession();
    void scanLeavesRunningInstanceAlone();
    void liveStderrLogIsCopiedAndKeptInUse();
    void markerBelongsToItsWriter();

private:
    // Set by init() before each test, as the base path of the diagnostic logs.
    QString m_tmp;
};

// Leftovers from an earlier test would be scanned, filed or counted by the next one.
void TestCrashReport::init()
{
    m_tmp = NYX::writableTmpDir();
    for (const QString &name : {u"startup.log"_s, u"update.log"_s, u"mdi.log"_s, u"logs/patchlog.log"_s})
        QFile::remove(m_tmp + u'/' + name);
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    QFile::remove(NYX::sessionMarkerPath());
    // The path comes as bytes in the file system's encoding, so it is decoded for QFile. The
    // report's path is derived from that of the log.
    const QString log = QFile::decodeName(NYX::stderrLogPath());
    QFile::remove(log);
    QFile::remove(NYX::pendingCrashReportPathFor(log));
}

void TestCrashReport::cutTakesTheLastCrash_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("block");

    QTest::newRow("no crash") << QByteArray(kBanner + "Warning: x\n") << false << QByteArray();
    // The extra line break in the expected block is the first byte of the banner behind it. The
    // rest of that banner is not part of the crash.
    QTest::newRow("two crashes, the later wins")
        << QByteArray(kBanner + "\n" + crashBlock("aa") + kBanner + "Debug: y\n\n" + crashBlock("bb") +
                      kBanner)
        << true << QByteArray(crashBlock("bb") + "\n"); // the line breaks after the end line belong to it
    // A process can die while writing its block, so a missing end line must not lose what is
    // there.
    QTest::newRow("no end line runs to the end")
        << QByteArray(kBanner + "\n=== NYX5 CRASH: Signal 6 (SIGABRT) at 0x1 ===\n#0  x+0x1\n#1  y+0x2")
        << true << QByteArray("=== NYX5 CRASH: Signal 6 (SIGABRT) at 0x1 ===\n#0  x+0x1\n#1  y+0x2");
    QTest::newRow("CR LF after the end line belong to the block")
        << QByteArray("\n=== NYX5 CRASH: Exception 0xc0000005 at 0x1 ===\r\n=== END CRASH ===\r\n\r\nnext\n")
        << true << QByteArray("=== NYX5 CRASH: Exception 0xc0000005 at 0x1 ===\r\n=== END CRASH ===\r\n\r\n");
    // A fatal report has no end line either and runs to the end. It wins by position, not by kind.
    QTest::newRow("a later fatal report wins")
        << QByteArray("\n" + crashBlock("aa") + ">>> FATAL: Title\nmessage\n") << true
        << QByteArray(">>> FATAL: Title\nmessage\n");
}

void TestCrashReport::cutTakesTheLastCrash()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, found);
    QFETCH(QByteArray, block);
    const NYX::CrashReportCut cut = NYX::cutLastCrash(log);
    QCOMPARE(cut.found, found);
    QCOMPARE(cut.block, block);
}

void TestCrashReport::contextIsBoundedAndStartsAtTheBanner()
{
    // Without a banner before it, the context is the last lines before the crash.
    const NYX::CrashReportCut bare = NYX::cutLastCrash(lines(1, 150) + "\n" + crashBlock("cc"));
    // With about 100 lines of context before the crash, L060 is well inside and L040 well outside,
    // so the test does not depend on the exact first line.
    QVERIFY(bare.context.contains("L060\n"));
    // The empty line in front of the block belongs to the context, not to the crash.
    QVERIFY(bare.context.endsWith("L150\n\n"));
    QVERIFY(!bare.context.contains("L040"));

    // With a banner before the context, the report starts at the banner's last eight "=".
    const QByteArray log = "L000\n" + kBanner + lines(1, 150) + "\n" + crashBlock("dd");
    const NYX::CrashReportCut cut = NYX::cutLastCrash(log);
    QVERIFY(cut.context.startsWith("========\nL001\n"));
    QVERIFY(cut.context.contains("L001\n"));
    QVERIFY(!cut.context.contains("L000"));
}

void TestCrashReport::extractWritesReportThenEmptiesLog()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"nyx5.log"_s);
    writeFile(log, kBanner + "Debug: before\n\n" + crashBlock("ee"));
    NYX::extractPendingCrashReportFrom(log);

    const QByteArray report = readFile(dir.filePath(u"nyx5-pending-crashreport.txt"_s));
    // Fewer than 100 lines precede the crash: the whole log before it is the context.
    QCOMPARE(report, crashBlock("ee") + "\n" + kBanner + "Debug: before\n\n");
    QVERIFY(QFileInfo::exists(log));
    // Emptied, not deleted: the file must still exist.
    QCOMPARE(QFileInfo(log).size(), 0);

    // Without a crash the log is left as it is.
    writeFile(log, kBanner);
    // With nothing to extract, the report from the earlier crash must also survive unchanged.
    NYX::extractPendingCrashReportFrom(log);
    QCOMPARE(readFile(log), kBanner);
    QCOMPARE(readFile(dir.filePath(u"nyx5-pending-crashreport.txt"_s)), report);
}

void TestCrashReport::extractKeepsLogWhenReportCannotBeWritten()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"nyx5.log"_s);
    const QByteArray content = kBanner + "\n" + crashBlock("ff");
    writeFile(log, content);
    // A folder where the report should go: the report cannot be written.
    QVERIFY(QDir().mkpath(dir.filePath(u"nyx5-pending-crashreport.txt"_s)));
    NYX::extractPendingCrashReportFrom(log);
    // The log may be emptied only after the report is written. The other way round, a failed write
    // would lose the crash.
    QCOMPARE(readFile(log), content);
}

void TestCrashReport::extractSearchesOnlyTheLastFiveMiB()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"nyx5.log"_s);
    QByteArray content = "\n" + crashBlock("old");
    // Makes 80 bytes per line with its line break.
    const QByteArray filler(79, 'x');
    // The extra 1000 bytes are more than the length of the old block, so it lies wholly before the
    // window and no part of it can be found.
    while (content.size() <= NYX::crashSearchWindow + 1000)
        content += filler + '\n';
    writeFile(log, content);
    NYX::extractPendingCrashReportFrom(log);
    QCOMPARE(QFileInfo(log).size(), content.size());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"nyx5-pending-crashreport.txt"_s)));

    // The new block is at the very end and so inside the window. Emptying then covers the whole
    // file, old crash included.
    content += "\n" + crashBlock("new");
    writeFile(log, content);
    NYX::extractPendingCrashReportFrom(log);
    QVERIFY(readFile(dir.filePath(u"nyx5-pending-crashreport.txt"_s)).startsWith(crashBlock("new")));
    QCOMPARE(QFileInfo(log).size(), 0);
}

void TestCrashReport::reportIsSentOncePerFingerprint()
{
    QTemporaryDir dir;
    const QString report = dir.filePath(u"nyx5-pending-crashreport.txt"_s);

    NYX::sendPendingCrashReportFrom(report); // no report: nothing
    // Spaces and line breaks alone count as no report, so an empty shell is not filed.
    writeFile(report, "  \n\n");
    NYX::sendPendingCrashReportFrom(report); // blank report: nothing
    QCOMPARE(pendingIncidents(u"crash_*.log"_s).size(), 0);

    writeFile(report, crashBlock("11"));
    NYX::sendPendingCrashReportFrom(report);
    QCOMPARE(pendingIncidents(u"crash_*.log"_s).size(), 1);
    const QFileInfo info(report);
    // Size and time of change, joined by '_'. This report has 82 bytes, so the value starts with
    // "82_", followed by the milliseconds.
    const QByteArray fingerprint =
        QByteArray::number(info.size()) + '_' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    QCOMPARE(readFile(report + u".centralsent"_s), fingerprint);

    NYX::sendPendingCrashReportFrom(report); // the same report again: nothing
    QCOMPARE(pendingIncidents(u"crash_*.log"_s).size(), 1);

    // 84 bytes instead of 82, so the fingerprint differs even if both files were written within
    // the same millisecond.
    writeFile(report, crashBlock("2222")); // a new crash: another size
    NYX::sendPendingCrashReportFrom(report);
    QCOMPARE(pendingIncidents(u"crash_*.log"_s).size(), 2);
}

void TestCrashReport::scanFilesLogsOfEndedSession_data()
{
    QTest::addColumn<int>("marker"); // 0 none, 1 ended owner, 2 marker without owner
    QTest::addColumn<QByteArray>("startupLog");
    QTest::addColumn<QByteArray>("stderrLog");
    QTest::addColumn<QStringList>("filed");

    // No marker means the last session ended in order, so even logs with hits are left where they
    // are.
    QTest::newRow("no marker: nothing is scanned")
        << 0 << QByteArray("[ERROR] x\n") << QByteArray("Fatal: y\n") << QStringList();
    // The opening words of a crash block are enough for a hit, no complete block is needed.
    QTest::newRow("ended session: hits are filed")
        << 1 << QByteArray("[ERROR] x\n") << QByteArray("=== NYX5 CRASH: Signal 11\n")
        << QStringList{u"startup"_s, u"stderr"_s};
    // The same word sits in both logs, but only the startup log may be filed for it.
    QTest::newRow("Critical1 counts only in diagnostic logs")
        << 1 << QByteArray("Critical1: a\n") << QByteArray("Critical1: b\n") << QStringList{u"startup"_s};
    QTest::newRow("clean logs stay") << 1 << QByteArray("LOGIN ok\n") << QByteArray("Debug: fine\n")
                                     << QStringList();
    // Without a pid there is no process to check for life, so the session counts as ended.
    QTest::newRow("marker of an older client without owner")
        << 2 << QByteArray("Assertion failed\n") << QByteArray() << QStringList{u"startup"_s};
}

void TestCrashReport::scanFilesLogsOfEndedSession()
{
    QFETCH(int, marker);
    QFETCH(QByteArray, startupLog);
    QFETCH(QByteArray, stderrLog);
    QFETCH(QStringList, filed);

    const QString startupPath = m_tmp + u"/startup.log"_s;
    const QString stderrPath = QFile::decodeName(NYX::stderrLogPath());
    writeFile(startupPath, startupLog);
    // Harmless in each row, so this log must still be there after the scan.
    writeFile(m_tmp + u"/mdi.log"_s, "REQUEST new handler\n");
    if (!stderrLog.isEmpty())
        writeFile(stderrPath, stderrLog);
    if (marker == 1)
        writeMarker(endedPid());
    else if (marker == 2)
        writeMarker(0);

    NYX::scanPreviousSession();

    QStringList kinds;
    // Incident names start with their kind, so the part before the first '_' is enough:
    // "startup_x.log" gives "startup".
    for (const QString &file : pendingIncidents(u"*.log"_s))
        kinds << file.section(u'_', 0, 0);
    // File names come sorted, so the expected kinds have to be sorted as well.
    std::sort(filed.begin(), filed.end());
    QCOMPARE(kinds, filed);
    // Filing moves the startup log away. Without a hit it stays in place.
    QCOMPARE(QFileInfo::exists(startupPath), !filed.contains(u"startup"_s));
    QVERIFY(QFileInfo::exists(m_tmp + u"/mdi.log"_s));
    // The scan uses the marker up, so the same session is not scanned again at the next start.
    QVERIFY(!QFileInfo::exists(NYX::sessionMarkerPath()));
    if (filed.contains(u"startup"_s)) {
        const QString copy = NYX::pendingIncidentDir() + u'/' + pendingIncidents(u"startup_*.log"_s).first();
        QCOMPARE(readFile(copy), startupLog);
    }
}

void TestCrashReport::scanLeavesRunningInstanceAlone()
{
    // A real process, since the marker's owner is checked for being alive. It sleeps far longer
    // than the test needs.
    QProcess running;
    running.start(u"sleep"_s, {u"30"_s});
    QVERIFY(running.waitForStarted());
    writeMarker(running.processId());
    const QByteArray marker = readFile(NYX::sessionMarkerPath());
    writeFile(m_tmp + u"/startup.log"_s, "[ERROR] belongs to the running instance\n");

    // While the owner lives, all three calls must hold back: no scan, no new marker over the old
    // one, no removal.
    NYX::scanPreviousSession();
    NYX::writeSessionMarker();
    NYX::removeSessionMarker();

    QCOMPARE(readFile(NYX::sessionMarkerPath()), marker);
    QVERIFY(QFileInfo::exists(m_tmp + u"/startup.log"_s));
    QVERIFY(pendingIncidents(u"*.log"_s).isEmpty());
    // Waiting after the kill makes sure the process is really gone, otherwise the next scan could
    // still find it alive.
    running.kill();
    running.waitForFinished();

    // Once that instance is gone, its marker means it did not end in order.
    NYX::scanPreviousSession();
    QVERIFY(!QFileInfo::exists(NYX::sessionMarkerPath()));
    QCOMPARE(pendingIncidents(u"startup_*.log"_s).size(), 1);
}

void TestCrashReport::liveStderrLogIsCopiedAndKeptInUse()
{
    StderrCapture restore;
    const QByteArray log = NYX::stderrLogPath();
    // From here on stderr goes to the log file, just as in a running client.
    NYX::openStderrLogAt(log);
    std::fprintf(stderr, "Fatal: previous session went down\n");
    // The scan reads the file, so the line has to leave the buffer first.
    std::fflush(stderr);
    writeMarker(endedPid());

    NYX::scanPreviousSession();
    // Shows that the stream still leads to the same file after the scan, which would fail if the
    // open log had been moved away.
    std::fprintf(stderr, "written after the scan\n");
    std::fflush(stderr);
    // Makes stderr unbuffered again for the tests that follow.
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    const QStringList filed = pendingIncidents(u"stderr_*.log"_s);
    QCOMPARE(filed.size(), 1);
    QVERIFY(readFile(NYX::pendingIncidentDir() + u'/' + filed.first()).contains("Fatal: previous session"));
    const QByteArray now = readFile(QFile::decodeName(log));
    // The old text is gone, so the next start does not file it a second time. The start line and
    // the newer output remain.
    QVERIFY2(!now.contains("Fatal:"), now.constData());
    QVERIFY(now.contains("started at"));
    QVERIFY(now.endsWith("written after the scan\n"));
}

void TestCrashReport::markerBelongsToItsWriter()
{
    NYX::writeSessionMarker();
    const QByteArray content = readFile(NYX::sessionMarkerPath());
    QVERIFY(content.contains("pid " + QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    // The first line must be a readable ISO time, the owner's pid has a line of its own.
    QVERIFY(
        QDateTime::fromString(QString::fromUtf8(content.left(content.indexOf('\n'))), Qt::ISODate).isValid());
    QCOMPARE(NYX::sessionMarkerOwner(), QCoreApplication::applicationPid());
    NYX::removeSessionMarker();
    QVERIFY(!QFileInfo::exists(NYX::sessionMarkerPath()));

    // The marker of an ended session is replaced; one of another process is not removed by us.
    writeMarker(endedPid());
    // An owner that has ended does not block the new session, unlike the living one in the test
    // above.
    NYX::writeSessionMarker();
    QCOMPARE(NYX::sessionMarkerOwner(), QCoreApplication::applicationPid());
    // Not our own pid, so removal must leave the file alone.
    writeMarker(1);
    NYX::removeSessionMarker();
    QCOMPARE(NYX::sessionMarkerOwner(), 1);
}

// Files and processes need only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
