/*
 * Tests the log that stderr is redirected to, from its path, trimming, banner and rotation to its
 * file permissions, and the tracker that turns repeated Qt messages into reports. Tests that
 * redirect write to the real stderr of the process and hold a StderrRestore, which puts the stream
 * back even when a check returns early. The tracker is first fed directly, then through the
 * installed message handler, where a report ends up as an incident file. The default log location
 * comes from LOCALAPPDATA; the other logs lie in temporary folders.
 */
#include "core/build/buildversion.h"
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/startup/qtmessagehandler.h"
#include "core/startup/repeatedmessagetracker.h"
#include "core/startup/stderrlog.h"

#include "support/stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A failed check in here marks the test as failed but returns only from this helper, so the
// calling test still runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A file that cannot be opened reads as empty, so a test expecting content fails at its
// comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines "line 000001\n"... filling exactly size bytes (the last line is cut).
QByteArray numberedLines(qint64 size)
{
    QByteArray text;
    // A full line has 12 bytes, so the loop overshoots by at most 11 before the cut and the 16
    // spare bytes avoid a reallocation.
    text.reserve(size + 16);
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray("line ") + QByteArray::number(i).rightJustified(6, '0') + '\n';
    // For 1 MiB, 87381 full lines give 1048572 bytes and the last 4 bytes are the "line" of the
    // next one.
    text.truncate(size);
    return text;
}

// stderr goes back to its original target and buffering when the test ends.
class StderrRestore
{
public:
    // The body runs before the member is destroyed, so stderr is already unbuffered when its old
    // target comes back.
    ~StderrRestore() { std::setvbuf(stderr, nullptr, _IONBF, 0); }
    StderrCapture capture;
};

// Finds incident files by prefix, for example "qtwarning_*.log". A folder that does not exist yet
// gives an empty list, so this can be polled before the first incident is written.
QStringList pendingIncidents(const QString &kind)
{
    return QDir(NYX::pendingIncidentDir()).entryList({kind + u"_*.log"_s}, QDir::Files);
}

} // namespace

class TestStderrLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logPathLivesBelowLocalAppData();
    void trimKeepsTailFromNextLineStart_data();
    void trimKeepsTailFromNextLineStart();
    void openWritesBannerAndAppends();
    void redirectFailureKeepsStderr();
    void rotationAtThreshold_data();
    void rotationAtThreshold();
    void logFilesAndFolderAreTheOwnersOnly();
    void repeatedMessages_data();
    void repeatedMessages();
    void graphicsMessagesShareOneKeyWithSample();
    void handlerWritesPrefixedLinesAndFilesRepeats();
};

void TestStderrLog::logPathLivesBelowLocalAppData()
{
    const QString path = QFile::decodeName(NYX::stderrLogPath());
    QCOMPARE(path, qEnvironmentVariable("LOCALAPPDATA") + u"/NYX5/logs/nyx5.log"_s);
    // Asking for the path is the only step taken here, and the folder is expected to exist after
    // it.
    QVERIFY(QDir(qEnvironmentVariable("LOCALAPPDATA") + u"/NYX5/logs"_s).exists());
}

void TestStderrLog::trimKeepsTailFromNextLineStart_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("trimmed");
    // The threshold itself still counts as small enough; the first byte above it triggers the cut.
    QTest::newRow("exactly 1 MiB stays") << NYX::stderrLogTrimThreshold << false;
    QTest::newRow("one byte more is trimmed") << NYX::stderrLogTrimThreshold + 1 << true;
    QTest::newRow("3 MiB is trimmed") << 3 * NYX::stderrLogTrimThreshold << true;
}

void TestStderrLog::trimKeepsTailFromNextLineStart()
{
    QFETCH(qint64, size);
    QFETCH(bool, trimmed);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nyx5.log"_s);
    const QByteArray original = numberedLines(size);
    writeFile(path, original);

    NYX::trimStderrLog(path);
    const QByteArray after = readFile(path);
    if (!trimmed) {
        QCOMPARE(after, original);
        return;
    }
    // Models the result: take the last trimmedStderrLogSize bytes, then drop everything up to and
    // including the first line feed. A window starting with "042\nline 0" loses "042\n". The first
    // line goes even if the window happens to begin at a line start.
    const QByteArray window = original.right(NYX::trimmedStderrLogSize);
    const QByteArray expected = window.mid(window.indexOf('\n') + 1);
    QCOMPARE(after.size(), expected.size());
    QCOMPARE(after, expected);
    QVERIFY(after.startsWith("line "));
}

void TestStderrLog::openWritesBannerAndAppends()
{
    StderrRestore restore;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nyx5.log"_s);
    writeFile(path, "older session\n");

    // The old content is far below the trim threshold, so it must survive in front of the banner.
    NYX::openStderrLogAt(QFile::encodeName(path));
    std::fprintf(stderr, "after banner\n");
    // The redirected stream may be buffered; without the flush the line could be missing when the
    // file is read below.
    std::fflush(stderr);
    QCOMPARE(NYX::stderrRedirectTarget(), QFile::encodeName(path));

    const QByteArray text = readFile(path);
    // Anchored at both ends, so the file may hold nothing besides the old line, the banner and the
    // new line. The version is escaped because its dots would otherwise match any character.
    const QRegularExpression banner(
        u"^older session\n\n={40}\nNYX5 %1 started at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n={40}\nafter banner\n$"_s
            .arg(QRegularExpression::escape(QLatin1String(NYX::clientVersion))));
    QVERIFY2(banner.match(QString::fromLatin1(text)).hasMatch(), text.constData());
}

void TestStderrLog::redirectFailureKeepsStderr()
{
    StderrRestore restore;
    QTemporaryDir dir;
    // The parent folders do not exist, so opening fails for every user, whereas withdrawn
    // permissions would not stop a privileged one.
    const QByteArray unopenable = QFile::encodeName(dir.filePath(u"missing/folder/nyx5.log"_s));
    QVERIFY(!NYX::redirectStderr(unopenable));
    NYX::openStderrLogAt(unopenable); // no banner, not even on the old target
    std::fprintf(stderr, "still here\n");
    std::fflush(stderr);
    // The capture is the old target here: the line must have reached it, and the banner must not.
    const QByteArray captured = restore.capture.text();
    QVERIFY(captured.contains("still here"));
    QVERIFY(!captured.contains("started at"));
}

void TestStderrLog::rotationAtThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // As with trimming, the limit is exclusive: exactly the threshold stays and one byte more
    // rotates.
    QTest::newRow("exactly 8 MiB stays") << NYX::logRotateThreshold << false;
    QTest::newRow("one byte more rotates") << NYX::logRotateThreshold + 1 << true;
}

void TestStderrLog::rotationAtThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    StderrRestore restore;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nyx5.log"_s);
    const QString previous = path + u".1"_s;
    // Serves both outcomes: a rotation has to replace an existing previous part, and a check that
    // does not rotate has to leave it alone.
    writeFile(previous, "stale previous part");
    const QByteArray original = numberedLines(size);
    writeFile(path, original);
    // Redirecting alone adds no banner, so the file still has exactly the row's size when the
    // rotation looks at it.
    QVERIFY(NYX::redirectStderr(QFile::encodeName(path)));

    NYX::rotateStderrLogAt(QFile::encodeName(path));
    // Shows where the stream points after the check. If the file were only renamed, the open
    // descriptor would follow it and this line would land in the ".1" part.
    std::fprintf(stderr, "written after the check\n");
    std::fflush(stderr);

    if (!rotated) {
        QCOMPARE(readFile(path), original + "written after the check\n");
        QCOMPARE(readFile(previous), QByteArray("stale previous part"));
        return;
    }
    QCOMPARE(readFile(previous), original);
    QCOMPARE(readFile(path), QByteArray("=== nyx5.log rotated (previous part: nyx5.log.1) ===\n"
                                        "written after the check\n"));
}

void TestStderrLog::logFilesAndFolderAreTheOwnersOnly()
{
    constexpr QFile::Permissions ownerFile = QFile::ReadOwner | QFile::WriteOwner;
    // On Unix, permissions() also reports the current user's access in separate User flags. They
    // are masked out, or no comparison with plain owner flags would match.
    const auto mode = [](const QString &path) {
        return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    StderrRestore restore;

    // The logs folder the start creates (an existing one is tightened).
    const QString folder = qEnvironmentVariable("LOCALAPPDATA") + u"/NYX5/logs"_s;
    const QByteArray path = NYX::stderrLogPath();
    QCOMPARE(mode(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A new log, an existing 0644 log and its 0644 rotated part.
    QFile::remove(QFile::decodeName(path));
    // The file was removed just before, so the mode seen next is the one it is created with and
    // not one left from earlier.
    NYX::openStderrLogAt(path);
    QCOMPARE(mode(QFile::decodeName(path)), ownerFile);

    QTemporaryDir dir;
    const QString existing = dir.filePath(u"nyx5.log"_s);
    writeFile(existing, "older session\n");
    writeFile(existing + u".1"_s, "older part\n");
    const QFile::Permissions shared = ownerFile | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(existing, shared));
    QVERIFY(QFile::setPermissions(existing + u".1"_s, shared));
    // Opening has to tighten both files, including the rotated part, to which nothing is written.
    NYX::openStderrLogAt(QFile::encodeName(existing));
    QCOMPARE(mode(existing), ownerFile);
    QCOMPARE(mode(existing + u".1"_s), ownerFile);

    // The part a rotation moves aside and the log it begins.
    const QString big = dir.filePath(u"big.log"_s);
    writeFile(big, numberedLines(NYX::logRotateThreshold + 1));
    QVERIFY(QFile::setPermissions(big, shared));
    // The redirect by itself must already tighten an existing log, before any rotation takes
    // place.
    QVERIFY(NYX::redirectStderr(QFile::encodeName(big)));
    QCOMPARE(mode(big), ownerFile);
    // Two files come out of this, and each needs the narrow mode: the part moved aside and the
    // newly created log.
    NYX::rotateStderrLogAt(QFile::encodeName(big));
    std::fflush(stderr);
    QVERIFY(readFile(big).startsWith("=== nyx5.log rotated"));
    QCOMPARE(mode(big), ownerFile);
    QCOMPARE(mode(big + u".1"_s), ownerFile);
}

void TestStderrLog::repeatedMessages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("reportedAt"); // indexes of the messages that gave a report

    const QString warning = u"QWidget::repaint: Recursive repaint detected"_s;
    // Indexes count from 0, so the 40th message is index 39. The ten after it stay silent, as a
    // key reports just once.
    QTest::newRow("40th warning reports, 41st and later do not")
        << int(QtWarningMsg) << QStringList(50, warning) << QList<int>{39};
    QTest::newRow("10th critical reports")
        << int(QtCriticalMsg) << QStringList(15, u"disk full"_s) << QList<int>{9};
    // The head fills the key completely, so the numbers behind it do not tell the messages apart
    // and all 40 count together.
    const QString head = QString(NYX::RepeatedMessageTracker::keyLength, u'x');
    QStringList differingTails;
    for (int i = 0; i < 40; ++i)
        differingTails << head + QString::number(i);
    QTest::newRow("difference after 160 characters is one key")
        << int(QtWarningMsg) << differingTails << QList<int>{39};
    QTest::newRow("scale factor warnings never count")
        << int(QtWarningMsg) << QStringList(100, u"Unsupported scale factor 0 for screen"_s) << QList<int>{};
    QTest::newRow("debug messages are not counted")
        << int(QtDebugMsg) << QStringList(100, u"noise"_s) << QList<int>{};
    // Each text occurs 39 times, one short of a report. With a shared counter the 78 messages
    // would have reported at index 39.
    QStringList twoKeys;
    for (int i = 0; i < 39; ++i)
        twoKeys << u"first"_s << u"second"_s;
    QTest::newRow("keys count apart") << int(QtWarningMsg) << twoKeys << QList<int>{};
}

void TestStderrLog::repeatedMessages()
{
    QFETCH(int, type);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, reportedAt);
    // The counts live in the tracker, so a new one per row keeps the rows independent.
    NYX::RepeatedMessageTracker tracker;
    QList<int> reports;
    QString lastReport;
    for (int i = 0; i < messages.size(); ++i) {
        // An empty string means that this message gave no report.
        const QString report = tracker.track(QtMsgType(type), messages.at(i));
        if (!report.isEmpty()) {
            reports << i;
            lastReport = report;
        }
    }
    QCOMPARE(reports, reportedAt);
    if (reports.isEmpty())
        return;
    const QString kind = type == QtCriticalMsg ? u"CRITICAL"_s : u"WARNING"_s;
    QVERIFY(lastReport.startsWith(u"NYX5 REPEATED QT "_s + kind + u"\nmessage  : "_s));
    // The report carries the count at the moment it was made: index 39 gives 40.
    QVERIFY(lastReport.contains(u"\ncount    : %1 (this session)\n"_s.arg(reportedAt.first() + 1)));
    QVERIFY(lastReport.contains(u"\nnyx_ver  : 5.1.166\n"_s));
    // No trace dump is installed until the handler test, so nothing follows this heading.
    QVERIFY(lastReport.endsWith(u"----- recent protocol exchanges (newest last) -----\n"_s));
}

void TestStderrLog::graphicsMessagesShareOneKeyWithSample()
{
    NYX::RepeatedMessageTracker tracker;
    const QStringList variants = {u"Failed to present: SwapChain lost"_s, u"D3D11: device LOSS detected"_s,
                                  u"rhi-enabled BackingStore flush failed"_s};
    QString report;
    // Ten messages spread over three variants occur 4, 3 and 3 times. None reaches the threshold
    // alone, so a report proves that they share a key.
    for (int i = 0; i < NYX::RepeatedMessageTracker::criticalThreshold; ++i)
        report += tracker.track(QtCriticalMsg, variants.at(i % variants.size()));
    QVERIFY(report.contains(u"message  : [graphics] D3D/RHI swapchain or device-loss failure\n"_s));
    // The first and the tenth message are both variant 0, since 9 % 3 is 0.
    QVERIFY(report.contains(u"sample   : %1\n"_s.arg(variants.at(0))));

    // A message whose first 160 characters are the key itself gets no sample line.
    NYX::RepeatedMessageTracker plain;
    QString plainReport;
    for (int i = 0; i < NYX::RepeatedMessageTracker::criticalThreshold; ++i)
        plainReport += plain.track(QtCriticalMsg, u"short"_s);
    QVERIFY(!plainReport.contains(u"sample"_s));
}

void TestStderrLog::handlerWritesPrefixedLinesAndFilesRepeats()
{
    StderrRestore restore;
    // A fixed, recognisable line, looked for in the incident file at the end to show that the
    // trace was included.
    NYX::setProtocolTraceDump([] { return u"12:00:00.000 > <ENVELOPE/>"_s; });
    NYX::setMessageHandlerMainWindow(true, true);
    const QtMessageHandler previous = qInstallMessageHandler(NYX::qtMessageHandler);
    qDebug("a debug line");
    qInfo("an info line");
    qWarning("a warning line");
    qCritical("a critical line");
    // Goes five past the threshold: the 40th gives the report, and the rest must not file another.
    for (int i = 0; i < NYX::RepeatedMessageTracker::warningThreshold + 5; ++i)
        qWarning("repeating warning");
    // Put back before the first check, because a failing check leaves the function and would
    // otherwise keep the handler installed for whatever follows.
    qInstallMessageHandler(previous);
    NYX::setMessageHandlerMainWindow(false, false);

    const QByteArray text = restore.capture.text();
    QVERIFY(text.contains("Debug: a debug line\n"));
    QVERIFY(text.contains("Info: an info line\n"));
    QVERIFY(text.contains("Warning: a warning line\n"));
    QVERIFY(text.contains("Critical1: a critical line\n"));

    // The incident is filed later on the GUI thread, exactly once.
    QTRY_COMPARE(pendingIncidents(u"qtwarning"_s).size(), 1);
    // The first file is there by now; running the event loop a little longer lets a second one
    // show up before the files are counted again.
    QTest::qWait(50);
    const QStringList files = pendingIncidents(u"qtwarning"_s);
    QCOMPARE(files.size(), 1);
    const QByteArray incident = readFile(NYX::pendingIncidentDir() + u'/' + files.first());
    QVERIFY2(incident.contains("message  : repeating warning"), incident.constData());
    QVERIFY(incident.contains("<ENVELOPE/>"));
}

QTEST_GUILESS_MAIN(TestStderrLog)
#include "tst_stderrlog.moc"
