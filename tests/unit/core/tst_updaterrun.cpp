// nyx-test: x11
// The real updater program, started as the client hands over: session values on the command line, the
// password through a pipe, the manifest and the setup from a loopback download folder.
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/updater/installersignature.h"

#include "../../servers/sshd/sshdfixture.h"
#include "support/httprecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 30000;
// Cancel ends the updater within a second; the bound leaves room for the key presses of a busy desktop
// and stays far below the 30 s a blocking session call would wait.
constexpr int kCancelBoundMs = 5000;
// A sparse file on the server: large enough that its transfer takes a moment.
constexpr qint64 kLargeSetup = qint64(1) << 30;
const QByteArray kPassword = "S3cr3tPw";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray manifest(const QByteArray &checksum, const QByteArray &setupSha = {})
{
    QByteArray xml = "<NYX5UPDATE><NYX_VERSION>5.1.167</NYX_VERSION><NYX_CHECKSUM>" + checksum + "</NYX_CHECKSUM>";
    if (!setupSha.isEmpty())
        xml += "<DMG_CHECKSUM>" + setupSha + "</DMG_CHECKSUM>";
    return xml + "</NYX5UPDATE>";
}

} // namespace

class TestUpdaterRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
        QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
        QVERIFY(m_root.isValid());
        m_inst = m_root.filePath("inst");
        m_served = m_root.filePath("served");
        QVERIFY(QDir().mkpath(m_inst) && QDir().mkpath(m_served + "/downloads"));
        QVERIFY(QFile::copy(QStringLiteral(NYX_BINARY_DIR "/update"), m_inst + "/update"));
        QVERIFY(writeFile(m_inst + "/NYX5", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../client-starts.log\"\n"));
        QFile(m_inst + "/NYX5").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(writeFile(m_inst + "/versions.xml",
                          "<VERSIONS><WINDOWS><NYX_VERSION>5.1.166</NYX_VERSION><NYX_CHECKSUM>build166</NYX_CHECKSUM>"
                          "</WINDOWS></VERSIONS>"));
        m_data = NYX::writableTmpDir();
    }

    void init()
    {
        for (const QString &name : {"update.lock", "update_failed_version", "update_skip_version", "NYX5-Setup.exe", "nyx.xml"})
            QFile::remove(m_data + "/" + name);
        QDir(NYX::pendingIncidentDir()).removeRecursively();
        QFile::remove(m_root.filePath("client-starts.log"));
        // A snapshot place that a failed test left blocked.
        if (QFileInfo(m_root.filePath("NYX5_BACKUP")).isFile())
            QFile::remove(m_root.filePath("NYX5_BACKUP"));
    }

    // The installed build offered: the run says so, holds the lock under its own pid, keeps the password
    // out of every file, and Escape ends it with 0 and no lock.
    void upToDateThenEscape()
    {
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml", manifest("build166")));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server);

        QProcess updater;
        startUpdater(updater);
        QTRY_VERIFY_WITH_TIMEOUT(patchLog().contains("[DEBUG] Der Client ist aktuell.\r\n"), kWaitMs);

        const QString log = QString::fromUtf8(patchLog());
        QVERIFY2(log.startsWith("[DEBUG] ###START: Initialisiere Patchlauf - " +
                                QDate::currentDate().toString(Qt::TextDate) + "\r\n"),
                 qPrintable(log));
        QVERIFY(log.contains("[DEBUG] user: nyxtest - password: <redacted> - server: 127.0.0.1\r\n"));
        QVERIFY(!log.contains(QRegularExpression("[^\r]\n")));
        const QList<QByteArray> lock = readAll(m_data + "/update.lock").split(' ');
        QCOMPARE(lock.size(), 2);
        QCOMPARE(lock.at(0).toLongLong(), updater.processId());
        QVERIFY(qAbs(lock.at(1).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 600000);

        QVERIFY(pressUntilExit(updater, "^NYX5 Update$", "Escape"));
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), 0);
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QVERIFY(!updater.readAllStandardError().contains(kPassword));
        assertPasswordInNoFile();
    }

    // The client's copy of the manifest is used as it stands; the download folder is not asked for one.
    void manifestFetchedByTheClient()
    {
        QVERIFY(writeFile(m_root.filePath("client-copy.xml"), manifest("build166")));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server);
        QProcess updater;
        startUpdater(updater, {"--manifest=" + m_root.filePath("client-copy.xml")});
        QTRY_VERIFY_WITH_TIMEOUT(patchLog().contains("[DEBUG] Der Client ist aktuell.\r\n"), kWaitMs);
        QVERIFY(patchLog().contains("[DEBUG] Using " + m_root.filePath("client-copy.xml").toUtf8() + " fetched by NYX5\r\n"));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(readAll(m_data + "/nyx.xml"), manifest("build166"));
        updater.kill();
        updater.waitForFinished();
    }

    // Cancel while the setup is on its way: the run ends at once with 0 and releases the lock.
    void escapeDuringDownload()
    {
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml", manifest("build167")));
        QFile::remove(m_served + "/downloads/NYX5-Setup.exe");
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}, {"/downloads/NYX5-Setup.exe hang"}));
        configure(server);
        QProcess updater;
        startUpdater(updater);
        QVERIFY(server.waitForRequests(2, kWaitMs));
        QCOMPARE(server.requests().at(1).path, QStringLiteral("/downloads/NYX5-Setup.exe"));
        QVERIFY(QFile::exists(m_data + "/update.lock"));
        QVERIFY(pressUntilExit(updater, "^NYX5 Update$", "Escape"));
        QCOMPARE(updater.exitCode(), 0);
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QVERIFY(incidents().isEmpty());
    }

    // Every download attempt breaks: four attempts in the incident, no setup left, the client restarted;
    // the second failure of the same version skips it.
    void brokenDownloadsCountTowardsTheSkip()
    {
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml", manifest("build167")));
        QVERIFY(writeFile(m_served + "/downloads/NYX5-Setup.exe", QByteArray(20000, 'x')));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served, "--break-after", "1000"}));
        configure(server);

        for (const QByteArray &expected : {QByteArray("failed once"), QByteArray("failed twice")}) {
            QProcess updater;
            startUpdater(updater);
            QTRY_VERIFY_WITH_TIMEOUT(patchLog().contains("[DEBUG] Restart current NYX5 after failed update"), kWaitMs);
            QVERIFY2(patchLog().contains("[UPDATE] version 5.1.167 " + expected), patchLog().constData());
            QVERIFY(!QFile::exists(m_data + "/NYX5-Setup.exe"));
            QVERIFY(!QFile::exists(m_data + "/update.lock"));
            QVERIFY(incidents().contains("attempts: 4\n"));
            updater.kill();
            updater.waitForFinished();
        }
        QCOMPARE(readAll(m_data + "/update_skip_version"), QByteArray("5.1.167"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_root.filePath("client-starts.log")), QByteArray("started\nstarted\n"), kWaitMs);
        assertPasswordInNoFile();
    }

    // A setup that is not the file the manifest names is rejected before anything looks inside it.
    void checksumMismatchRunsNothing()
    {
        QVERIFY(writeFile(m_served + "/downloads/NYX5-Setup.exe", QByteArray(4096, 's')));
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml", manifest("build167", QByteArray(64, 'a'))));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server);
        QProcess updater;
        startUpdater(updater);
        QTRY_VERIFY_WITH_TIMEOUT(patchLog().contains("[DEBUG] Restart current NYX5 after failed update"), kWaitMs);
        const QByteArray log = patchLog();
        QVERIFY(log.contains("does not match DMG_CHECKSUM"));
        QVERIFY(!log.contains("Installer signature check"));
        QVERIFY(!log.contains("[BACKUP]"));
        QVERIFY(incidents().contains("stage  : pre-install verify\n"));
        updater.kill();
        updater.waitForFinished();
    }

    // A signed setup that the installer accepts: snapshot, marker, the new tree, the lock gone before the
    // installer runs. One that the installer fails: every file is as before, the version skipped, the old
    // client started.
    void installUnderTheWatchdog_data()
    {
        QTest::addColumn<int>("installerCode");
        QTest::newRow("installed") << 0;
        QTest::newRow("installer fails") << 3;
    }
    void installUnderTheWatchdog()
    {
        QFETCH(int, installerCode);
        prepareSignedSetup();
        QVERIFY(writeFile(m_root.filePath("stub-rc"), QByteArray::number(installerCode)));
        QVERIFY(writeFile(m_inst + "/lib/libnyxcore.so.5", "old library"));
        QVERIFY(writeFile(m_inst + "/old.txt", "old text"));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, true);
        const QMap<QString, QString> before = treeDigest(m_inst);

        QProcess updater;
        startUpdater(updater);
        QVERIFY(updater.waitForFinished(kWaitMs));
        QCOMPARE(updater.exitCode(), 0);
        // The lock went before the snapshot; the watchdog does not take it again.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_root.filePath("stub-lock")), QByteArray("none\n"), kWaitMs);
        const QByteArray log = patchLog();
        QVERIFY2(log.contains("[BACKUP] snapshot done (rc=0)\r\n"), log.constData());
        QVERIFY(QFile::exists(m_root.filePath("NYX5_BACKUP.complete")));
        QCOMPARE(treeDigest(m_root.filePath("NYX5_BACKUP")), before);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_root.filePath("stub-args")), kWaitMs);
        QCOMPARE(readAll(m_root.filePath("stub-args")),
                 (m_data + "/NYX5-Setup.exe /SILENT /SUPPRESSMSGBOXES /NORESTART /NOCANCEL\n").toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_data + "/update.lock"), kWaitMs);

        if (installerCode == 0) {
            QCOMPARE(readAll(m_inst + "/lib/libnyxcore.so.5"), QByteArray("new library"));
            QVERIFY(!QFile::exists(m_data + "/update_skip_version"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_root.filePath("client-starts.log")), QByteArray("started\n"), kWaitMs);
        QCOMPARE(treeDigest(m_inst), before);
        QCOMPARE(readAll(m_data + "/update_skip_version"), QByteArray("5.1.167"));
        QVERIFY(
            patchLog().endsWith("[ERROR] Installer exited with code 3 - restoring the previous version\r\n"));
    }

    // Setups signed under the trusted CA by a certificate that only seems to be the publisher's:
    // "CN=<publisher>" inside another attribute of the subject, or in the signed description of a certificate
    // without a CN. Neither is run; the current version stays.
    void disguisedPublisherRunsNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("publisher inside the organisation") << "cn-in-other-attribute.exe";
        QTest::newRow("publisher only in the description") << "cn-in-description.exe";
    }
    void disguisedPublisherRunsNothing()
    {
        QFETCH(QString, setup);
        prepareSignedSetup();
        QFile::remove(m_served + "/downloads/NYX5-Setup.exe");
        QVERIFY(QFile::copy(m_signed.filePath(setup), m_served + "/downloads/NYX5-Setup.exe"));
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml",
                          manifest("build167", NYX::fileSha256(m_signed.filePath(setup)).toLatin1())));
        QVERIFY(writeFile(m_root.filePath("stub-rc"), "0"));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, true);
        const QMap<QString, QString> before = treeDigest(m_inst);

        QProcess updater;
        startUpdater(updater);
        QTRY_VERIFY_WITH_TIMEOUT(patchLog().contains("-> NOT running it"), kWaitMs);
        QVERIFY2(patchLog().contains("Installer signature check 1/"), patchLog().constData());
        QVERIFY(!patchLog().contains("[BACKUP]"));
        QVERIFY(!QFile::exists(m_root.filePath("stub-args")));
        QCOMPARE(treeDigest(m_inst), before);
        updater.kill();
        updater.waitForFinished();
        QVERIFY(!QFile::exists(m_root.filePath("stub-args")));
    }

    // With no installer command the setup runs itself: it is made executable for its owner once its
    // checks passed, runs with its switches and finishes the installation; nothing is rolled back.
    void setupRunsItself()
    {
        prepareSignedSetup("r=\"$NYX_SETUP_TEST_ROOT\"; echo \"$@\" > \"$r/setup-ran\"; \"$r/inst/NYX5\"; exit 0");
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, true, false);
        QProcess updater;
        startUpdater(updater);
        QVERIFY(updater.waitForFinished(kWaitMs));
        QCOMPARE(updater.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_root.filePath("setup-ran")), kWaitMs);
        QCOMPARE(readAll(m_root.filePath("setup-ran")),
                 QByteArray("/SILENT /SUPPRESSMSGBOXES /NORESTART /NOCANCEL\n"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions permissions = QFile::permissions(m_data + "/NYX5-Setup.exe");
        QVERIFY(permissions.testFlag(QFileDevice::ExeOwner));
        QVERIFY(!(permissions & others));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_root.filePath("client-starts.log")), QByteArray("started\n"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_data + "/update.lock"), kWaitMs);
        QVERIFY(!QFile::exists(m_data + "/update_skip_version"));
        QVERIFY(!patchLog().contains("Installer exited"));
        QVERIFY(incidents().isEmpty());
    }

    // The setup from the local mirror: the bar follows the transfer while the window answers, and Cancel
    // during it stops the transfer (its partial file goes with it) before the program ends with 0.
    void mirrorDownloadShowsProgressAndCancels()
    {
        SshdFixture sshd;
        SshdFixture::Options options;
        options.serverFolders = true;
        QString error;
        QVERIFY2(sshd.start(m_root.filePath("sshd"), options, &error), qPrintable(error));
        QVERIFY(writeFile(QDir::homePath() + "/.ssh/known_hosts", sshd.knownHostLine()));
        QVERIFY(writeFile(sshd.srvProgramDir() + "nyx5update_win.xml", manifest("build167")));
        QFile sparse(sshd.srvProgramDir() + "NYX5-Setup.exe");
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(kLargeSetup));
        sparse.close();
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, false, true,
                  "sftpPort=" + QByteArray::number(sshd.port()) +
                      "\nsftpProgramFolder=" + sshd.srvProgramDir().toUtf8() + "\n");

        QProcess updater;
        startUpdater(updater, {}, SshdFixture::password().toUtf8());
        const QString setup = m_data + "/NYX5-Setup.exe";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(setup).size() > 0, kWaitMs);
        const QString window = windowId("^NYX5 Update$");
        QVERIFY(!window.isEmpty());
        QSet<int> barWidths;
        while (barWidths.size() < 2 && QFileInfo(setup).size() < kLargeSetup / 2)
            barWidths << goldPixels(window);
        QVERIFY2(barWidths.size() >= 2, "the progress bar did not move");
        QVERIFY(QFileInfo(setup).size() < kLargeSetup);
        QVERIFY(patchLog().contains("Rueckgabewert bei nyx5update_win.xml vom Server holen: 0\r\n"));

        QVERIFY(pressUntilExit(updater, "^NYX5 Update$", "Escape"));
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), 0);
        QVERIFY(!QFile::exists(setup));
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QVERIFY(!updater.readAllStandardError().contains("QThread: Destroyed while thread"));
        QVERIFY(incidents().isEmpty());
    }

    // A snapshot that cannot be written ends with its exit code in the patch log; the installation goes
    // on, without a rollback (the watchdog finds no completed snapshot).
    void failedSnapshotStillInstalls()
    {
        prepareSignedSetup();
        QVERIFY(writeFile(m_root.filePath("stub-rc"), "0"));
        QDir(m_root.filePath("NYX5_BACKUP")).removeRecursively();
        QFile::remove(m_root.filePath("NYX5_BACKUP.complete"));
        QVERIFY(writeFile(m_root.filePath("NYX5_BACKUP"), "a file where the snapshot folder goes"));
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, true);
        QProcess updater;
        startUpdater(updater);
        QVERIFY(updater.waitForFinished(kWaitMs));
        QCOMPARE(updater.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_root.filePath("stub-args")), kWaitMs);
        const QByteArray log = patchLog();
        QVERIFY2(log.contains("[BACKUP] snapshot done (rc=-1)\r\n"), log.constData());
        QVERIFY(log.contains("[WARN] No complete snapshot of " + m_inst.toUtf8() +
                             " - a failed installation cannot be rolled back\r\n"));
        QVERIFY(log.contains("[DEBUG] Launching installer under watchdog: " + m_data.toUtf8() + "/NYX5-Setup.exe\r\n"));
        QVERIFY(!log.contains("Restart current NYX5 after failed update"));
        QVERIFY(!QFile::exists(m_root.filePath("NYX5_BACKUP.complete")));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_inst + "/lib/libnyxcore.so.5"), QByteArray("new library"), kWaitMs);
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QVERIFY(!incidents().contains("stage  : snapshot"));
        QFile::remove(m_root.filePath("NYX5_BACKUP"));
    }

    // A setup that starts the client at its end: it finds no update lock, and the client it starts runs
    // (it is not turned away as during an update).
    void setupStartsTheClient()
    {
        // What the setup does, beside it (the setup itself holds only a short script).
        QVERIFY(writeFile(m_root.filePath("setup-body.sh"),
                          "r=\"$NYX_SETUP_TEST_ROOT\"\n"
                          "if [ -f \"$NYX_SETUP_TEST_DATA/update.lock\" ]; then echo present; else echo none; fi"
                          " > \"$r/setup-lock\"\n"
                          "NYX_LISTEN_PORT=\"$NYX_SETUP_TEST_CLIENT_PORT\" \"$NYX_SETUP_TEST_CLIENT\" </dev/null "
                          ">/dev/null 2>&1 &\necho $! > \"$r/client-pid\"\n"));
        prepareSignedSetup("sh \"$NYX_SETUP_TEST_ROOT/setup-body.sh\"; exit 0");
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, true, false);
        QProcess updater;
        startUpdater(updater);
        QVERIFY(updater.waitForFinished(kWaitMs));
        QCOMPARE(updater.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(m_root.filePath("setup-lock")), QByteArray("none\n"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!readAll(m_root.filePath("client-pid")).trimmed().isEmpty(), kWaitMs);
        const qint64 client = readAll(m_root.filePath("client-pid")).trimmed().toLongLong();
        QVERIFY(client > 0);
        // The client's main window comes up, and the client is still there after it did.
        const QString window = windowId("^NYX - Korvel Desktop Client$");
        const bool alive = QFileInfo::exists(QStringLiteral("/proc/%1").arg(client));
        QProcess::execute("kill", {QString::number(client)});
        QVERIFY2(!window.isEmpty(), "the client started by the setup showed no main window");
        QVERIFY(alive);
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(client)), kWaitMs);
    }

    // Cancel while the mirror's connect waits on a server that drops every packet, or that takes the
    // connection and never answers: the updater ends at once with 0 (well before the session's 30 s
    // time-out), and no file of the transfer is left.
    void cancelDuringAStalledConnect_data()
    {
        QTest::addColumn<bool>("dropsPackets");
        QTest::newRow("port drops packets") << true;
        QTest::newRow("server never answers") << false;
    }
    void cancelDuringAStalledConnect()
    {
        QFETCH(bool, dropsPackets);
        // A listener that never accepts: with a backlog of 0 and one connection waiting in it, the kernel
        // drops the SYN of every further one (the connect stays in SYN-SENT); with room in the backlog the
        // connection is made and the server's banner never comes.
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0);
        QVERIFY(::listen(listener, dropsPackets ? 0 : 8) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        const int port = ntohs(address.sin_port);
        int filler = -1;
        if (dropsPackets) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        }
        const auto closeAll = qScopeGuard([&] {
            if (filler >= 0)
                ::close(filler);
            ::close(listener);
        });

        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served}));
        configure(server, false, true, "sftpPort=" + QByteArray::number(port) + "\n");
        QProcess updater;
        startUpdater(updater);
        // The updater's own socket to the port, in SYN-SENT (dropped) or ESTABLISHED (never answered).
        const int wantedState = dropsPackets ? 2 : 1;
        QTRY_VERIFY_WITH_TIMEOUT(clientSocketsTo(port, wantedState) > 0, kWaitMs);
        QVERIFY(updater.state() == QProcess::Running);

        QElapsedTimer cancelled;
        cancelled.start();
        QVERIFY(pressUntilExit(updater, "^NYX5 Update$", "Escape"));
        const qint64 tookMs = cancelled.elapsed();
        qInfo("Cancel during a stalled connect ended the updater after %lld ms", tookMs);
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), 0);
        QVERIFY2(tookMs < kCancelBoundMs, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
        QVERIFY(!QFile::exists(m_data + "/nyx.xml"));
        QVERIFY(!QFile::exists(m_data + "/NYX5-Setup.exe"));
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        QVERIFY(!updater.readAllStandardError().contains("QThread: Destroyed while thread"));
    }

    // After an installation: intact files start the client and drop the snapshot; a changed library is
    // put back from a completed snapshot after the box; without a completed snapshot the run ends with 1.
    void verifyAndLaunch_data()
    {
        QTest::addColumn<bool>("damage");
        QTest::addColumn<bool>("snapshotMarker");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("intact") << false << true << 0;
        QTest::newRow("changed library rolled back") << true << true << 0;
        QTest::newRow("no completed snapshot") << true << false << 1;
    }
    void verifyAndLaunch()
    {
        QFETCH(bool, damage);
        QFETCH(bool, snapshotMarker);
        QTemporaryDir root;
        const QString inst = root.filePath("inst");
        QVERIFY(QDir().mkpath(inst + "/lib"));
        QVERIFY(QFile::copy(QStringLiteral(NYX_BINARY_DIR "/update"), inst + "/update"));
        QVERIFY(writeFile(inst + "/NYX5", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../client-starts.log\"\n"));
        QFile(inst + "/NYX5").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(writeFile(inst + "/lib/libnyxcore.so.5", "installed library"));
        QVERIFY(writeFile(inst + "/versions.xml", "<V><WINDOWS><NYX_VERSION>5.1.167</NYX_VERSION></WINDOWS></V>"));
        QByteArray sums;
        for (const QString &name : {"NYX5", "lib/libnyxcore.so.5", "versions.xml"})
            sums += NYX::fileSha256(inst + "/" + name).toLatin1() + "  " + name.toUtf8() + "\n";
        QVERIFY(writeFile(inst + "/manifest.sha256", sums));
        QProcess copy;
        copy.start("cp", {"-a", inst, root.filePath("NYX5_BACKUP")});
        QVERIFY(copy.waitForFinished() && copy.exitCode() == 0);
        if (snapshotMarker)
            QVERIFY(writeFile(root.filePath("NYX5_BACKUP.complete"), "5.1.166"));
        if (damage)
            QVERIFY(writeFile(inst + "/lib/libnyxcore.so.5", "broken library"));
        QFile::remove(m_data + "/update.log");

        QProcess updater;
        updater.start(inst + "/update", {"nyxtest", "127.0.0.1", "--verify-and-launch"});
        QVERIFY(updater.waitForStarted());
        if (damage)
            QVERIFY(pressUntilExit(updater, "^NYX5$", "Return"));
        else
            QVERIFY(updater.waitForFinished(kWaitMs));
        QTEST(updater.exitCode(), "exitCode");
        const QByteArray log = readAll(m_data + "/update.log");
        QVERIFY(!QFile::exists(m_data + "/update.lock"));
        if (!damage) {
            QVERIFY2(log.contains("[VERIFY] post-update files=3 missing=0 mismatched=0 manifest=yes critical=no result=OK"), log.constData());
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root.filePath("NYX5_BACKUP")), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(readAll(root.filePath("client-starts.log")), QByteArray("started\n"), kWaitMs);
            return;
        }
        QVERIFY(log.contains("mismatched=1 manifest=yes critical=yes result=FAIL"));
        QCOMPARE(readAll(m_data + "/update_skip_version"), QByteArray("5.1.167"));
        if (snapshotMarker) {
            QTRY_COMPARE_WITH_TIMEOUT(readAll(root.filePath("client-starts.log")), QByteArray("started\n"), kWaitMs);
            QCOMPARE(treeDigest(inst), treeDigest(root.filePath("NYX5_BACKUP")));
        } else {
            QVERIFY(log.contains("NO snapshot to restore; skip-marker=5.1.167"));
            QCOMPARE(readAll(inst + "/lib/libnyxcore.so.5"), QByteArray("broken library"));
        }
    }

private:
    // A loopback port that nothing listens on now.
    static int freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
    }

    // The sockets of this machine connected (or connecting) to the loopback port in that state of
    // /proc/net/tcp (1 ESTABLISHED, 2 SYN-SENT), the listener's side not counted.
    static int clientSocketsTo(int port, int state)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return -1;
        int count = 0;
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (const QByteArray &line : lines.mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 4)
                continue;
            const int remotePort = fields[2].split(':').value(1).toInt(nullptr, 16);
            if (remotePort == port && fields[3].toInt(nullptr, 16) == state)
                ++count;
        }
        return count;
    }

    // Activates the visible window of that title and presses the key, again every half second, until the
    // program has ended (a window may take a moment to accept focus).
    static bool pressUntilExit(QProcess &program, const QString &title, const QString &key)
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            QProcess xdotool;
            xdotool.start("xdotool", {"search", "--onlyvisible", "--name", title, "windowactivate", "key", key});
            if (!xdotool.waitForFinished(5000))
                xdotool.kill();
            xdotool.waitForFinished();
            if (program.waitForFinished(500))
                return true;
        }
        return false;
    }

    // The id of the visible window of that title, or empty.
    static QString windowId(const QString &title)
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            QProcess xdotool;
            xdotool.start("xdotool", {"search", "--onlyvisible", "--name", title});
            xdotool.waitForFinished(5000);
            const QByteArray id = xdotool.readAllStandardOutput().trimmed();
            if (!id.isEmpty())
                return QString::fromLatin1(id.split('\n').first());
            QTest::qWait(100);
        }
        return {};
    }

    // The pixels of the window in the progress bar's chunk colour (#c8a84e).
    static int goldPixels(const QString &window)
    {
        QProcess import;
        import.start("import", {"-window", window, "-depth", "8", "ppm:-"});
        if (!import.waitForFinished(kWaitMs))
            return -1;
        const QByteArray ppm = import.readAllStandardOutput();
        // P6, width, height, maximum 255, then the RGB triples.
        const QList<QByteArray> header = ppm.left(64).simplified().split(' ');
        if (header.size() < 4 || header[0] != "P6")
            return -1;
        const qsizetype pixelsAt = ppm.size() - qsizetype(header[1].toInt()) * header[2].toInt() * 3;
        int gold = 0;
        for (qsizetype i = pixelsAt; i + 2 < ppm.size(); i += 3) {
            const int r = uchar(ppm[i]), g = uchar(ppm[i + 1]), b = uchar(ppm[i + 2]);
            if (qAbs(r - 0xc8) < 12 && qAbs(g - 0xa8) < 12 && qAbs(b - 0x4e) < 12)
                ++gold;
        }
        return gold;
    }

    void configure(const HttpRecorder &server, bool withInstaller = false, bool installerCommand = true,
                   const QByteArray &more = {})
    {
        QByteArray ini = "[Deployment]\ndownloadFolderUrl=" + server.url("/downloads/").toString().toUtf8() +
                         "\ninstallerPublisher=Korvel Test Publisher\n" + more;
        if (withInstaller)
            ini += "installerTrustFile=" + m_signed.filePath("ca.pem").toUtf8() + "\n";
        if (withInstaller && installerCommand)
            ini += "installerCommand=" + m_root.filePath("stub.sh").toUtf8() + "\n";
        QVERIFY(writeFile(m_inst + "/deployment.ini", ini));
    }

    // script: the setup also runs as these shell commands (it then installs without an installer
    // command), signed by the test publisher.
    void prepareSignedSetup(const QByteArray &script = {})
    {
        if (!QFile::exists(m_signed.filePath("signed.exe"))) {
            QProcess make;
            make.setProcessChannelMode(QProcess::ForwardedChannels);
            make.start("/bin/sh", {QStringLiteral(NYX_TEST_SERVERS_DIR "/make_signed_setups.sh"), m_signed.path()});
            QVERIFY(make.waitForFinished(60000));
            QCOMPARE(make.exitCode(), 0);
            // The stub installer: records its arguments, writes a new tree, exits with the chosen code.
            QVERIFY(writeFile(m_root.filePath("stub.sh"),
                              "#!/bin/sh\nroot=\"$(dirname \"$0\")\"\n"
                              "if [ -f \"$NYX_SETUP_TEST_DATA/update.lock\" ]; then echo present; else echo none; fi"
                              " > \"$root/stub-lock\"\n"
                              "echo \"$@\" > \"$root/stub-args\"\n"
                              "printf 'new library' > \"$root/inst/lib/libnyxcore.so.5\"\n"
                              "rm -f \"$root/inst/old.txt\"\necho new > \"$root/inst/new.txt\"\n"
                              "exit \"$(cat \"$root/stub-rc\")\"\n"));
            QFile(m_root.filePath("stub.sh")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QString setup = m_signed.filePath("signed.exe");
        if (!script.isEmpty()) {
            setup = m_signed.filePath("script-setup.exe");
            QProcess make;
            make.setProcessChannelMode(QProcess::ForwardedChannels);
            make.start("python3", {QStringLiteral(NYX_TEST_SERVERS_DIR "/make_test_setup.py"),
                                   m_signed.filePath("script-unsigned.exe"), QString::fromUtf8(script)});
            QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
            QFile::remove(setup);
            make.start("osslsigncode", {"sign", "-certs", m_signed.filePath("publisher.pem"), "-key",
                                        m_signed.filePath("publisher.key"), "-in",
                                        m_signed.filePath("script-unsigned.exe"), "-out", setup});
            QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
        }
        QFile::remove(m_served + "/downloads/NYX5-Setup.exe");
        QVERIFY(QFile::copy(setup, m_served + "/downloads/NYX5-Setup.exe"));
        QVERIFY(writeFile(m_served + "/downloads/nyx5update_win.xml",
                          manifest("build167", NYX::fileSha256(setup).toLatin1())));
        for (const char *name : {"stub-args", "stub-lock", "setup-ran", "setup-lock", "client-pid"})
            QFile::remove(m_root.filePath(QString::fromLatin1(name)));
    }

    static QMap<QString, QString> treeDigest(const QString &folder)
    {
        QMap<QString, QString> digest;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            digest.insert(QDir(folder).relativeFilePath(path), NYX::fileSha256(path));
        }
        return digest;
    }

    void startUpdater(QProcess &updater, const QStringList &extraArguments = {},
                      const QByteArray &password = kPassword)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NYX_UPDATER_RETRY_MS", "50");
        environment.insert("NYX_SETUP_TEST_ROOT", m_root.path());
        environment.insert("NYX_SETUP_TEST_DATA", m_data);
        environment.insert("NYX_SETUP_TEST_CLIENT", QStringLiteral(NYX_BINARY_DIR "/NYX5"));
        environment.insert("NYX_SETUP_TEST_CLIENT_PORT", QString::number(freePort()));
        updater.setProcessEnvironment(environment);
        QFile::remove(m_data + "/logs/patchlog.log"); // waits below look at this run's log only
        updater.start(m_inst + "/update", QStringList{"nyxtest", "127.0.0.1"} + extraArguments);
        QVERIFY(updater.waitForStarted());
        updater.write(password + "\n");
        updater.closeWriteChannel();
    }

    QByteArray patchLog() const { return readAll(m_data + "/logs/patchlog.log"); }

    QByteArray incidents() const
    {
        QByteArray all;
        QDirIterator it(NYX::pendingIncidentDir(), QDir::Files);
        while (it.hasNext())
            all += readAll(it.next());
        return all;
    }

    void assertPasswordInNoFile()
    {
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!readAll(path).contains(kPassword), qPrintable(path));
        }
    }

    QTemporaryDir m_root;
    QTemporaryDir m_signed;
    QString m_inst;
    QString m_served;
    QString m_data;
};

QTEST_GUILESS_MAIN(TestUpdaterRun)
#include "tst_updaterrun.moc"
