/*
 * Checks the update lock, the reading of versions.xml and the build id. The lock tests write a
 * process id and a time stamp into the one lock file and ask whether an update is in progress, a
 * question that also deletes a stale lock. They take their ids from helper processes that
 * initTestCase starts, one kept running and one already ended. The build id is kept after its
 * first read, so that test starts a copy of this program as a child, which changes versions.xml
 * between two reads.
 */
#include "core/log/diagnosticlog.h"
#include "core/update/updatelock.h"
#include "core/update/versionsxml.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

const char kPrintBuildIdOption[] = "--print-build-id";
constexpr qint64 kMinuteMs = 60 * 1000;

// Child mode: prints the build id, replaces versions.xml beside the program, prints it again.
int printBuildId()
{
    // This call has to come before the file is replaced, since it is the one that reads the
    // original content.
    const QByteArray first = NYX::readBuildId().toUtf8();
    QFile versions(NYX::installationDir() + QStringLiteral("/versions.xml"));
    if (versions.open(QIODevice::WriteOnly | QIODevice::Truncate))
        versions.write("<VERSIONS><WINDOWS><NYX_CHECKSUM>changed</NYX_CHECKSUM></WINDOWS></VERSIONS>");
    // Closing writes the buffered text to disk. Without it a second read of the file could miss
    // the change, and the test would not show that the id is kept.
    versions.close();
    // The brackets keep an empty id visible, as "[]".
    std::printf("[%s]\n[%s]\n", first.constData(), NYX::readBuildId().toUtf8().constData());
    return 0;
}

void writeLock(const QByteArray &content)
{
    QFile file(NYX::updateLockPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QStringList s_debugMessages;

void collectDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        s_debugMessages.append(message);
}

} // namespace

class TestUpdateLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void writtenLockIsLiveAndRemovable();
    void lockJudgement_data();
    void lockJudgement();
    void lockOfAProcessThatEndsBecomesStale();
    void readVersionsXml_data();
    void readVersionsXml();
    void buildIdIsReadOnceFromTheInstallation_data();
    void buildIdIsReadOnceFromTheInstallation();

private:
    // Runs from initTestCase to cleanupTestCase, so m_livePid belongs to a running process during
    // every test in between.
    QProcess m_sleeper;
    qint64 m_livePid = 0;
    // Id of a process that has ended. The tests rely on the system not giving the number to a new
    // process meanwhile.
    qint64 m_deadPid = 0;
};

void TestUpdateLock::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QCOMPARE(NYX::updateLockPath(), NYX::writableTmpDir() + QStringLiteral("/update.lock"));

    m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    QVERIFY(m_sleeper.waitForStarted());
    m_livePid = m_sleeper.processId();

    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    // Has to be read before waitForFinished, after which processId() gives 0. The wait is needed
    // too: until the parent has collected the ended process, its id still exists in the system.
    m_deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
}

void TestUpdateLock::cleanupTestCase()
{
    m_sleeper.kill();
    m_sleeper.waitForFinished();
}

void TestUpdateLock::writtenLockIsLiveAndRemovable()
{
    // Longer than a real lock and full of blanks, so a write that did not truncate would leave a
    // tail, and the split below would give more than two pieces.
    writeLock("stale content that is longer than any real lock");
    // The times before and after the call enclose the stamp, so the check needs no tolerance.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    NYX::writeUpdateLock();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    QFile file(NYX::updateLockPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pieces = file.readAll().split(' ');
    file.close();
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(pieces.at(0), QByteArray::number(QCoreApplication::applicationPid()));
    QVERIFY(!pieces.at(1).endsWith('\n'));
    const qint64 stamp = pieces.at(1).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);

    // This process is the owner and the stamp is fresh, so the lock counts as live and has to
    // survive the question.
    QVERIFY(NYX::isUpdateInProgress());
    QVERIFY(QFile::exists(NYX::updateLockPath()));
    NYX::removeUpdateLock();
    QVERIFY(!QFile::exists(NYX::updateLockPath()));
    NYX::removeUpdateLock(); // no lock: nothing happens
    QVERIFY(!NYX::isUpdateInProgress());
}

void TestUpdateLock::lockJudgement_data()
{
    // owner: "live" (a running child), "dead" (an ended child), "init" (pid 1, another user's process for
    // an ordinary user), "zero", "none" (time stamp alone) or "raw" (content taken as it is).
    QTest::addColumn<QString>("owner");
    QTest::addColumn<qint64>("ageMs"); // now minus the time stamp
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("live");

    QTest::newRow("running, 1 min") << "live" << kMinuteMs << QByteArray() << true;
    QTest::newRow("running, 29 min") << "live" << 29 * kMinuteMs << QByteArray() << true;
    // The limit itself is already stale: 29 minutes is live, 30 is not. The time the test takes
    // only adds to the age, so the row cannot slip below the limit.
    QTest::newRow("running, 30 min") << "live" << 30 * kMinuteMs << QByteArray() << false;
    QTest::newRow("running, 31 min") << "live" << 31 * kMinuteMs << QByteArray() << false;
    // A stamp ahead of the clock gives an age of -60000 ms and makes the lock stale, even though
    // its owner runs.
    QTest::newRow("running, 1 min in the future") << "live" << -kMinuteMs << QByteArray() << false;
    // An ended owner makes the lock stale at once, however fresh the stamp is.
    QTest::newRow("ended, 1 s") << "dead" << qint64(1000) << QByteArray() << false;
    QTest::newRow("not ours to signal, 1 min") << "init" << kMinuteMs << QByteArray() << true;
    // With pid 0 no process can be looked up, so the age alone decides: live after 1 minute, stale
    // after 31. A stamp without a pid is judged the same way.
    QTest::newRow("pid 0, 1 min") << "zero" << kMinuteMs << QByteArray() << true;
    QTest::newRow("pid 0, 31 min") << "zero" << 31 * kMinuteMs << QByteArray() << false;
    QTest::newRow("stamp alone, 1 min") << "none" << kMinuteMs << QByteArray() << true;
    QTest::newRow("stamp alone, 31 min") << "none" << 31 * kMinuteMs << QByteArray() << false;
    // White space around the content is ignored, but between pid and stamp exactly one blank is
    // accepted, as the next row shows.
    QTest::newRow("surrounding white space")
        << "raw" << kMinuteMs << QByteArray("\n  %pid %stamp \r\n") << true;
    QTest::newRow("two blanks") << "raw" << kMinuteMs << QByteArray("%pid  %stamp") << false;
    // Content that cannot be parsed counts as stale, so a damaged lock does not block later
    // updates. The age of 0 has no effect in this and the following rows, because their text has
    // no %stamp.
    QTest::newRow("word that is no number") << "raw" << qint64(0) << QByteArray("garbage") << false;
    QTest::newRow("empty file") << "raw" << qint64(0) << QByteArray() << false;
    QTest::newRow("stamp not a number") << "raw" << qint64(0) << QByteArray("%pid soon") << false;
    QTest::newRow("negative stamp") << "raw" << qint64(0) << QByteArray("%pid -5") << false;
}

void TestUpdateLock::lockJudgement()
{
    QFETCH(QString, owner);
    QFETCH(qint64, ageMs);
    QFETCH(QByteArray, raw);
    QFETCH(bool, live);

    // Computed here and not in the data function, which builds all rows before the first one runs;
    // the stamps would age while earlier rows execute.
    const QByteArray stamp = QByteArray::number(QDateTime::currentMSecsSinceEpoch() - ageMs);
    QByteArray content;
    if (owner == QLatin1String("live"))
        content = QByteArray::number(m_livePid) + ' ' + stamp;
    else if (owner == QLatin1String("dead"))
        content = QByteArray::number(m_deadPid) + ' ' + stamp;
    else if (owner == QLatin1String("init"))
        content = "1 " + stamp;
    else if (owner == QLatin1String("zero"))
        content = "0 " + stamp;
    else if (owner == QLatin1String("none"))
        content = stamp;
    else
        content = QByteArray(raw).replace("%pid", QByteArray::number(m_livePid)).replace("%stamp", stamp);
    writeLock(content);

    QCOMPARE(NYX::isUpdateInProgress(), live);
    QCOMPARE(QFile::exists(NYX::updateLockPath()), live); // a stale lock is deleted
    // A live row leaves its file behind, which would otherwise still be there for the next test.
    // After a stale row there is nothing left to remove.
    NYX::removeUpdateLock();
}

void TestUpdateLock::lockOfAProcessThatEndsBecomesStale()
{
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    QVERIFY(owner.waitForStarted());
    // The stamp is current, so age plays no part and only the end of the owner can change the
    // answer.
    writeLock(QByteArray::number(owner.processId()) + ' ' +
              QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(NYX::isUpdateInProgress());
    owner.kill();
    // Collects the killed child. Until then its id would still exist, and the lock could go on
    // looking owned.
    QVERIFY(owner.waitForFinished());
    QVERIFY(!NYX::isUpdateInProgress());
    QVERIFY(!QFile::exists(NYX::updateLockPath()));
}

void TestUpdateLock::readVersionsXml_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no file
    QTest::addColumn<QStringList>("expected"); // "key=value" in key order

    // Only the first WINDOWS element counts, at any depth: the LINUX version, the comment and the
    // later WINDOWS with OTHER are left out. The expected list is sorted because QMap iterates in
    // key order, not in document order.
    QTest::newRow("entries of WINDOWS")
        << QByteArray("<?xml version=\"1.0\"?><VERSIONS><LINUX><NYX_VERSION>9</NYX_VERSION></LINUX>"
                      "<GROUP><WINDOWS><NYX_CHECKSUM>abc123</NYX_CHECKSUM><!-- note -->"
                      "<NYX_VERSION>5.1.166</NYX_VERSION><NYX_RELEASE_DATE>2025-12-01</NYX_RELEASE_DATE>"
                      "</WINDOWS></GROUP><WINDOWS><OTHER>x</OTHER></WINDOWS></VERSIONS>")
        << QStringList{"NYX_CHECKSUM=abc123", "NYX_RELEASE_DATE=2025-12-01", "NYX_VERSION=5.1.166"};
    QTest::newRow("no WINDOWS element")
        << QByteArray("<VERSIONS><LINUX><A>1</A></LINUX></VERSIONS>") << QStringList{};
    QTest::newRow("not XML") << QByteArray("NYX_CHECKSUM=abc\n<WINDOWS><") << QStringList{};
    QTest::newRow("no file") << QByteArray() << QStringList{};
}

void TestUpdateLock::readVersionsXml()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("versions.xml"));
    if (!content.isEmpty()) {
        // Lives only in this block, so that it is flushed and closed before readVersionsXml opens
        // the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    s_debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    const QMap<QString, QString> entries = NYX::readVersionsXml(path);
    qInstallMessageHandler(previous);

    QStringList actual;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        actual += it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(actual, expected);
    // One debug line is expected for each entry, and none when nothing is read.
    QCOMPARE(s_debugMessages.size(), expected.size());
    // Fits the one row that has entries. Another such row would have to start with the same
    // checksum, or this text has to move into a data column.
    if (!expected.isEmpty())
        QCOMPARE(s_debugMessages.first(), QStringLiteral("key: NYX_CHECKSUM - value: abc123"));
}

void TestUpdateLock::buildIdIsReadOnceFromTheInstallation_data()
{
    QTest::addColumn<QByteArray>("versions"); // empty: no versions.xml beside the program
    QTest::addColumn<QByteArray>("expected");
    // The child writes "changed" into the file between its two lines, so an id read again from
    // disk would show as [changed] in the second.
    QTest::newRow("checksum present")
        << QByteArray("<VERSIONS><WINDOWS><NYX_CHECKSUM>f00dfeed</NYX_CHECKSUM></WINDOWS></VERSIONS>")
        << QByteArray("[f00dfeed]\n[f00dfeed]\n");
    QTest::newRow("no checksum key")
        << QByteArray("<VERSIONS><WINDOWS><NYX_VERSION>1</NYX_VERSION></WINDOWS></VERSIONS>")
        << QByteArray("[]\n[]\n");
    QTest::newRow("no WINDOWS element") << QByteArray("<VERSIONS/>") << QByteArray("[]\n[]\n");
    // Here the child itself creates versions.xml, and the empty id from the first read still has
    // to stand.
    QTest::newRow("no file") << QByteArray() << QByteArray("[]\n[]\n");
}

void TestUpdateLock::buildIdIsReadOnceFromTheInstallation()
{
    QFETCH(QByteArray, versions);
    QFETCH(QByteArray, expected);

    // A copy of this program in a folder of its own plays the installation.
    QTemporaryDir installation;
    const QString program = installation.filePath(QStringLiteral("nyx"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // Sets the owner's rights explicitly, so that starting the copy does not depend on the rights
    // taken over from the original.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
    if (!versions.isEmpty()) {
        QFile file(installation.filePath(QStringLiteral("versions.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(versions);
    }
    QProcess child;
    child.start(program, {QString::fromLatin1(kPrintBuildIdOption)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // Compares the whole output, so a single extra line on standard output fails the test.
    QCOMPARE(child.readAllStandardOutput(), expected);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kPrintBuildIdOption) == 0) {
        // Debug lines of readVersionsXml would mix with the answer on standard output otherwise.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return printBuildId();
    }
    TestUpdateLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatelock.moc"
