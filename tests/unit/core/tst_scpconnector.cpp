// The SFTP download against a private OpenSSH server on loopback.

#include "support/filebytes.h"
#include "../../servers/sshd/sshdfixture.h"

#include "core/log/diagnosticlog.h"
#include "core/update/scpconnector.h"
#include "core/updater/mirrortransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using NYX::ScpConnector;

namespace {

// The threads of this process.
int threadCount()
{
    // Linux lists one folder per thread of the process here, named by its thread id.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The fixed seed gives the same bytes for the same size on each run, so a failed comparison can be
// repeated.
QByteArray patternBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    for (char &byte : data)
        byte = char(generator.generate() & 0xff);
    return data;
}

} // namespace

class TestScpConnector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The server is started once for the whole run, while init() runs before each test and each
    // data row. A test may therefore change the known hosts or its local folder without affecting
    // the next one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void downloadsFiles_data();
    void downloadsFiles();
    void fetchesTheAlternativeName();
    void missingFileLeavesNoLocalFile();
    void growingFileLeavesNoLocalFile();
    void refusesUnknownHostKey();
    void failsOnKeyOnlyServer();
    void mirrorTransferRunsBesideTheEventLoop();
    void mirrorTransferCancelLeavesNoThread();

private:
    // A connector for the fixture's program folder, downloading into the local folder.
    std::unique_ptr<ScpConnector> connector(const QString &file, const QString &password = SshdFixture::password());
    void writeKnownHosts(const QByteArray &lines);
    // The deployment settings that MirrorTransfer's connector reads name this fixture.
    void useFixtureForDeployment();

    // Declared before the server, so it is destroyed after it: the folder the server runs in
    // outlasts the server object.
    QTemporaryDir m_root;
    SshdFixture m_sshd;
    QString m_localDir;
};

void TestScpConnector::initTestCase()
{
    // These two names select the settings store that a plain QSettings() opens, so
    // useFixtureForDeployment() depends on them being set first.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QVERIFY(m_root.isValid());
    SshdFixture::Options options;
    options.serverFolders = true;
    QString error;
    QVERIFY2(m_sshd.start(m_root.filePath(QStringLiteral("sshd")), options, &error), qPrintable(error));
    // Sets up libssh on the main thread before a transfer thread makes use of it.
    ssh_init();
}

void TestScpConnector::cleanupTestCase()
{
    m_sshd.stop();
}

void TestScpConnector::init()
{
    // Tests that replace the known hosts rely on this line to bring the main server's key back for
    // the next one.
    writeKnownHosts(m_sshd.knownHostLine());
    // Function name and data tag together give each row its own folder, for example
    // "local-downloadsFilesempty". Without data the tag is null and adds nothing.
    m_localDir = m_root.filePath(QStringLiteral("local-%1").arg(QTest::currentTestFunction()) +
                                 QString::fromLatin1(QTest::currentDataTag()));
    QDir(m_localDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_localDir));
}

// Returns a connector that is set up but not started, so a caller can still attach to its signals
// or drive its steps by hand.
std::unique_ptr<ScpConnector> TestScpConnector::connector(const QString &file, const QString &password)
{
    auto scp = std::make_unique<ScpConnector>(SshdFixture::user(), password, QStringLiteral("127.0.0.1"), file);
    scp->setPort(m_sshd.port());
    scp->setRemoteDir(m_sshd.srvProgramDir());
    scp->setLocalDir(m_localDir);
    return scp;
}

void TestScpConnector::writeKnownHosts(const QByteArray &lines)
{
    // Replaces the whole known_hosts file in the home folder of the process. An empty argument
    // therefore leaves no host known.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    QVERIFY(writeFileBytes(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"), lines));
}

void TestScpConnector::downloadsFiles_data()
{
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("localName");
    QTest::newRow("empty") << QStringLiteral("empty.bin") << qsizetype(0) << QStringLiteral("empty.bin");
    // Several rounds of 16 requests in flight, and a short last block.
    QTest::newRow("3 MiB") << QStringLiteral("setup.bin") << qsizetype(3 * 1024 * 1024 + 17)
                           << QStringLiteral("setup.bin");
    // Both manifest names are stored locally as nyx.xml. The match is case-sensitive: the row with
    // "NYX5update.xml" keeps its own name.
    QTest::newRow("manifest") << QStringLiteral("nyx5update_win.xml") << qsizetype(300) << QStringLiteral("nyx.xml");
    QTest::newRow("other manifest") << QStringLiteral("nyx5update.xml") << qsizetype(10) << QStringLiteral("nyx.xml");
    QTest::newRow("case differs") << QStringLiteral("NYX5update.xml") << qsizetype(10)
                                  << QStringLiteral("NYX5update.xml");
}

void TestScpConnector::downloadsFiles()
{
    QFETCH(QString, remoteName);
    QFETCH(qsizetype, size);
    QFETCH(QString, localName);
    const QByteArray data = patternBytes(size);
    QVERIFY(writeFileBytes(m_sshd.srvProgramDir() + remoteName, data));

    auto scp = connector(remoteName);
    // Starts at -1 so that a first report of 0 bytes, as the empty file may give, still counts as
    // progress.
    qint64 lastDone = -1;
    bool inOrder = true;
    // The direct connection runs this in the thread that emits the signal. A queued call would
    // have to wait for this thread's event loop, which doesn't run while wait() blocks, and no
    // report would arrive before the checks. The two locals are read here only after wait() has
    // returned.
    connect(scp.get(), &ScpConnector::bytesChanged, this, [&] {
        inOrder = inOrder && scp->bytesDone() > lastDone && scp->bytesDone() <= scp->bytesTotal();
        lastDone = scp->bytesDone();
    }, Qt::DirectConnection);
    scp->start();
    QVERIFY(scp->wait(60000));

    QCOMPARE(scp->errorText(), QString());
    QCOMPARE(scp->exitCode(), 0);
    // The opened name stays the one on the server, even where the local file is called nyx.xml.
    QCOMPARE(scp->openedName(), remoteName);
    QCOMPARE(scp->bytesTotal(), qint64(size));
    QCOMPARE(scp->bytesDone(), qint64(size));
    QVERIFY(inOrder);
    // Existence is checked on its own because for the empty row there are no bytes whose
    // comparison could prove that a file was written.
    QVERIFY(QFile::exists(m_localDir + QLatin1Char('/') + localName));
    QVERIFY(readFileBytes(m_localDir + QLatin1Char('/') + localName) == data);
}

void TestScpConnector::fetchesTheAlternativeName()
{
    QVERIFY(writeFileBytes(m_sshd.srvProgramDir() + QStringLiteral("alternative.bin"), "second"));
    auto scp = connector(QStringLiteral("absent.bin"));
    // Runs the connector's steps on this thread instead of calling start(): connect, authenticate,
    // then download. The connector was made for absent.bin, so a success shows that the name given
    // to download() counts, in the opened name as well as in the local file.
    ssh_session session = ssh_new();
    QVERIFY(scp->connectHost(session));
    QVERIFY(scp->authenticate(session));
    const bool ok = scp->download(session, QStringLiteral("alternative.bin"));
    // The session is closed and freed before the result is checked, since a failing check would
    // leave the function at once.
    ssh_disconnect(session);
    ssh_free(session);
    QVERIFY2(ok, qPrintable(scp->errorText()));
    QCOMPARE(scp->openedName(), QStringLiteral("alternative.bin"));
    QCOMPARE(readFileBytes(m_localDir + QStringLiteral("/alternative.bin")), QByteArray("second"));
}

void TestScpConnector::missingFileLeavesNoLocalFile()
{
    auto scp = connector(QStringLiteral("nowhere.bin"));
    scp->start();
    QVERIFY(scp->wait(60000));
    QCOMPARE(scp->exitCode(), 1);
    // Only the start of the message is fixed; the reason after the colon is left open.
    QVERIFY2(scp->errorText().startsWith(QStringLiteral("cannot open ") + m_sshd.srvProgramDir() +
                                         QStringLiteral("nowhere.bin on server: ")),
             qPrintable(scp->errorText()));
    QVERIFY(QDir(m_localDir).isEmpty());
}

void TestScpConnector::growingFileLeavesNoLocalFile()
{
    const QString remote = m_sshd.srvProgramDir() + QStringLiteral("growing.bin");
    QVERIFY(writeFileBytes(remote, patternBytes(700000)));
    auto scp = connector(QStringLiteral("growing.bin"));
    // Makes the file grow just once. It turns true only when the four bytes were accepted, so a
    // failed attempt is repeated at the next report.
    bool grown = false;
    // The size was taken when the file was opened; it grows before the transfer ends.
    connect(scp.get(), &ScpConnector::bytesChanged, this, [&] {
        if (grown)
            return;
        QFile file(remote);
        grown = file.open(QIODevice::Append) && file.write("more") == 4;
    }, Qt::DirectConnection);
    // The direct connection above matters here as well: the appending is done before the
    // transfer's thread goes on from its report, thus while the transfer is still under way.
    scp->start();
    QVERIFY(scp->wait(60000));
    // Confirms that the file really changed; the error checked below would otherwise have another
    // cause.
    QVERIFY(grown);
    QCOMPARE(scp->exitCode(), 1);
    // Both numbers are 700000: the announced size was read completely, and it is the data found
    // beyond it that makes the download fail. The finished-looking local file has to go too.
    QCOMPARE(scp->errorText(), QStringLiteral("read error after 700000 of 700000 bytes: the file on the server "
                                              "grew while it was read"));
    QVERIFY(!QFile::exists(m_localDir + QStringLiteral("/growing.bin")));
}

void TestScpConnector::refusesUnknownHostKey()
{
    QVERIFY(writeFileBytes(m_sshd.srvProgramDir() + QStringLiteral("plain.bin"), "data"));
    // Empties what init() wrote, so the same server that the other tests reach is now unknown.
    writeKnownHosts(QByteArray());
    auto scp = connector(QStringLiteral("plain.bin"));
    scp->start();
    QVERIFY(scp->wait(60000));
    QCOMPARE(scp->exitCode(), 1);
    QVERIFY2(scp->errorText().startsWith(QStringLiteral("connect to 127.0.0.1 failed: ")),
             qPrintable(scp->errorText()));
    // The connection has to fail before a local file is created.
    QVERIFY(QDir(m_localDir).isEmpty());
    // Nothing was recorded on the way.
    QCOMPARE(readFileBytes(QDir::homePath() + QStringLiteral("/.ssh/known_hosts")), QByteArray());
}

void TestScpConnector::failsOnKeyOnlyServer()
{
    SshdFixture keyOnly;
    SshdFixture::Options options;
    // This server offers public keys only, while the connector brings a password, so no login
    // method is left in common.
    options.auth = {QStringLiteral("publickey")};
    options.serverFolders = true;
    QString error;
    QVERIFY2(keyOnly.start(m_root.filePath(QStringLiteral("sshd-keys")), options, &error), qPrintable(error));
    // The second server's key must be known, or the attempt would already end at the host key
    // check and never reach authentication.
    writeKnownHosts(keyOnly.knownHostLine());
    QVERIFY(writeFileBytes(keyOnly.srvProgramDir() + QStringLiteral("plain.bin"), "data"));

    // Built by hand because connector() fills in the port and folder of the main server.
    ScpConnector scp(SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1"),
                     QStringLiteral("plain.bin"));
    scp.setPort(keyOnly.port());
    scp.setRemoteDir(keyOnly.srvProgramDir());
    scp.setLocalDir(m_localDir);
    scp.start();
    QVERIFY(scp.wait(60000));
    QCOMPARE(scp.exitCode(), 1);
    QCOMPARE(scp.errorText(), QStringLiteral("authentication at 127.0.0.1 failed"));
    QVERIFY(QDir(m_localDir).isEmpty());
}

// The updater's transfer: it reports while this thread's event loop runs and ends with finished.
void TestScpConnector::mirrorTransferRunsBesideTheEventLoop()
{
    const QByteArray data = patternBytes(5 * 1024 * 1024);
    QVERIFY(writeFileBytes(m_sshd.srvProgramDir() + QStringLiteral("NYX5-Setup.exe"), data));
    // Must come before the transfer is created and started: the test has no setter for port or
    // folder here, only the settings.
    useFixtureForDeployment();
    const auto mirror = NYX::MirrorTransfer::create(SshdFixture::user(), SshdFixture::password(),
                                                    QStringLiteral("127.0.0.1"));
    QList<qint64> seen;
    // An ordinary connection with this object as receiver, so the list is filled on this thread
    // while its event loop runs. No lock is needed for it.
    connect(mirror.get(), &NYX::MirrorTransfer::bytesChanged, this, [&] { seen << mirror->bytesDone(); });
    QSignalSpy finished(mirror.get(), &NYX::MirrorTransfer::finished);
    mirror->start(QStringLiteral("NYX5-Setup.exe"));
    QVERIFY(mirror->isRunning());
    // Waiting on the spy runs the event loop, which also delivers the progress reports.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), 0);
    // At least two reports are required, so that a single one at the end wouldn't pass as
    // progress.
    QVERIFY(seen.size() >= 2);
    // Equal neighbours are allowed: a report reads the current count when it is delivered, so two
    // of them may see the same number.
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    // The full size, 5 * 1024 * 1024 = 5242880 bytes, must have been reported by the time finished
    // arrives.
    QCOMPARE(seen.last(), qint64(data.size()));
    QCOMPARE(mirror->bytesTotal(), qint64(data.size()));
    QVERIFY(readFileBytes(NYX::writableTmpDir() + QStringLiteral("/NYX5-Setup.exe")) == data);
    QFile::remove(NYX::writableTmpDir() + QStringLiteral("/NYX5-Setup.exe"));
}

// Cancel while the bytes flow: the transfer's thread has ended when cancel returns, nothing is reported
// after it, and the partial file is gone.
void TestScpConnector::mirrorTransferCancelLeavesNoThread()
{
    const QString remote = m_sshd.srvProgramDir() + QStringLiteral("big-setup.exe");
    QFile sparse(remote);
    // A sparse file of 1 GiB takes hardly any disk space, yet takes long enough to send that the
    // transfer is still running when it is cancelled.
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(1) << 30));
    sparse.close();
    useFixtureForDeployment();
    // Counted before the transfer exists, as the base for both later comparisons.
    const int threadsBefore = threadCount();
    const auto mirror = NYX::MirrorTransfer::create(SshdFixture::user(), SshdFixture::password(),
                                                    QStringLiteral("127.0.0.1"));
    QList<qint64> seen;
    connect(mirror.get(), &NYX::MirrorTransfer::bytesChanged, this, [&] { seen << mirror->bytesDone(); });
    QSignalSpy finished(mirror.get(), &NYX::MirrorTransfer::finished);
    mirror->start(QStringLiteral("big-setup.exe"));
    // Waits until two reports differ, which shows that bytes are flowing and not merely that the
    // transfer has begun.
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 2 && seen.first() < seen.last(), 60000);
    // Without this proof that an extra thread was running, the later count could not show that one
    // had ended.
    QVERIFY(threadCount() > threadsBefore);
    mirror->cancel();
    QVERIFY(!mirror->isRunning());
    // The transfer's thread has returned; the system takes a moment to retire the task it ran on.
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= threadsBefore, 5000);
    const qsizetype reported = seen.size();
    // The event loop runs for these 200 ms, so a report still queued from before the cancel would
    // be delivered now and lengthen the list.
    QTest::qWait(200);
    QCOMPARE(seen.size(), reported);
    // A cancelled transfer doesn't announce an end; the caller knows it from cancel() returning.
    QVERIFY(finished.isEmpty());
    QVERIFY(!QFile::exists(NYX::writableTmpDir() + QStringLiteral("/big-setup.exe")));
    QFile::remove(remote);
}

void TestScpConnector::useFixtureForDeployment()
{
    // Written to the default settings store, where the values stay until they are replaced; both
    // mirror tests write them anew.
    QSettings().setValue(QStringLiteral("Deployment/sftpPort"), m_sshd.port());
    QSettings().setValue(QStringLiteral("Deployment/sftpProgramFolder"), m_sshd.srvProgramDir());
}

QTEST_GUILESS_MAIN(TestScpConnector)
#include "tst_scpconnector.moc"
