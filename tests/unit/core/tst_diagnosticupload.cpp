// Diagnostic files copied to the server's log folder over SFTP (a private OpenSSH server on loopback).

#include "support/filebytes.h"
#include "../../servers/sshd/sshdfixture.h"

#include "core/incident/incidentreporter.h"
#include "core/platform/appdatapaths.h"
#include "core/update/diagnosticupload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <libssh/libssh.h>

#include <sys/stat.h>

using namespace NYX;

class TestDiagnosticUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void collectsTheFiles();
    void uploadsInCheckedWritesAndDeletes();
    void keyOnlyServerKeepsTheFile();

private:
    // Declared before the server, so it is destroyed after it and the server's files outlive the
    // server object.
    QTemporaryDir m_root;
    SshdFixture m_sshd;
};

void TestDiagnosticUpload::initTestCase()
{
    QVERIFY(m_root.isValid());
    SshdFixture::Options options;
    options.serverFolders = true;
    QString error;
    QVERIFY2(m_sshd.start(m_root.filePath(QStringLiteral("sshd")), options, &error), qPrintable(error));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    // The client needs this host key on file before its first connection, so the line is written
    // once the server has started.
    QVERIFY(writeFileBytes(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"), m_sshd.knownHostLine()));
    ssh_init();
}

void TestDiagnosticUpload::collectsTheFiles()
{
    const QString pending = pendingIncidentDir();
    // Files left by an earlier run would change the counts and positions checked below.
    QDir(pending).removeRecursively();
    QVERIFY(writeFileBytes(pending + QStringLiteral("/updatefail_20250101_120000.log"), "a"));
    QVERIFY(writeFileBytes(pending + QStringLiteral("/crash_report_20250102_000000.log"), "b"));
    // Without an underscore there is no kind or time to take from the name, so this file is
    // expected as an "incident" stamped with a generated date and time. It is collected although
    // it is empty.
    QVERIFY(writeFileBytes(pending + QStringLiteral("/nounderscore.log"), ""));
    QVERIFY(writeFileBytes(pending + QStringLiteral("/other.txt"), "c"));
    // Unlike an empty pending file, an empty update log is expected to be skipped.
    const QString emptyLog = m_root.filePath(QStringLiteral("update-empty.log"));
    QVERIFY(writeFileBytes(emptyLog, ""));
    const QString crash = Platform::localAppDataDir() + QStringLiteral("/NYX5/logs/nyx5-pending-crashreport.txt");
    QVERIFY(writeFileBytes(crash, "crash"));

    const QString folder = QStringLiteral("/srv/log/");
    QList<DiagnosticUploadItem> items = collectDiagnosticUploads(QStringLiteral("nyxtest"), emptyLog, folder);
    // Three pending .log files and the crash report make four; other.txt is left out for its
    // ending.
    QCOMPARE(items.size(), 4);
    // The name is cut at its first underscore: "crash" is the kind, the user name goes in after
    // it, and "report_20250102_000000" follows unchanged.
    QCOMPARE(items[0].remotePath, QStringLiteral("/srv/log/nyx5_crash_nyxtest_report_20250102_000000.log"));
    QVERIFY(items[1].remotePath.contains(
        QRegularExpression(QStringLiteral("^/srv/log/nyx5_incident_nyxtest_\\d{8}_\\d{6}\\.log$"))));
    QCOMPARE(items[2].remotePath, QStringLiteral("/srv/log/nyx5_updatefail_nyxtest_20250101_120000.log"));
    QVERIFY(items[2].deleteAfterUpload);
    // The crash report has a fixed local name and comes after the pending files.
    QCOMPARE(items[3].localPath, crash);
    QVERIFY(items[3].remotePath.startsWith(QStringLiteral("/srv/log/nyx5_crash_nyxtest_")));

    // A non-empty update log comes first and stays after the upload.
    QVERIFY(writeFileBytes(emptyLog, "[UPDATE] x\n"));
    items = collectDiagnosticUploads(QStringLiteral("nyxtest"), emptyLog, folder);
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0].localPath, emptyLog);
    QVERIFY(!items[0].deleteAfterUpload);
    // The report lies outside the temporary folder, so it would otherwise remain after the run.
    QFile::remove(crash);
}

void TestDiagnosticUpload::uploadsInCheckedWritesAndDeletes()
{
    // Larger than one SFTP message may be.
    QByteArray data(1024 * 1024 + 5, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run, and irregular content reveals a chunk that is
    // lost, repeated or out of place.
    QRandomGenerator generator(7);
    for (char &byte : data)
        byte = char(generator.generate());
    const QString local = pendingIncidentDir() + QStringLiteral("/updatefail_20250101_120000.log");
    QVERIFY(writeFileBytes(local, data));
    const QString remote = m_sshd.srvLogDir() + QStringLiteral("nyx5_updatefail_nyxtest_20250101_120000.log");
    // At 3 MiB the old file is longer than the new data of 1 MiB and 5 bytes, so a tail of x bytes
    // would remain if the upload did not truncate.
    QVERIFY(writeFileBytes(remote, QByteArray(3 * 1024 * 1024, 'x'))); // overwritten, not appended to
    QVERIFY(QFile::setPermissions(remote, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther));

    // The remote path is built by the function under test here and compared with the name written
    // out by hand above.
    const DiagnosticUploadItem item{local, remoteLogPath(QStringLiteral("updatefail"), SshdFixture::user(),
                                                         QStringLiteral("20250101_120000"), m_sshd.srvLogDir()),
                                    true};
    QCOMPARE(item.remotePath, remote);
    QVERIFY(uploadDiagnosticFile({SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1")}, item,
                                 m_sshd.port()));
    QVERIFY(readFileBytes(remote) == data);
    // The item asks for deletion, so the local copy must be gone once the upload has reported
    // success.
    QVERIFY(!QFile::exists(local));

    // A newly created file is private to its owner.
    const QString fresh = m_root.filePath(QStringLiteral("fresh.log"));
    QVERIFY(writeFileBytes(fresh, "x"));
    const DiagnosticUploadItem second{fresh, m_sshd.srvLogDir() + QStringLiteral("nyx5_update_nyxtest_1.log"), false};
    QVERIFY(uploadDiagnosticFile({SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1")},
                                 second, m_sshd.port()));
    struct stat info = {};
    // The server runs on this machine, so the remote path can be inspected directly as a local
    // file.
    QCOMPARE(::stat(second.remotePath.toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    QCOMPARE(int(info.st_mode & 0777), 0600);
    // This item has deleteAfterUpload set to false, so a successful upload leaves the source in
    // place.
    QVERIFY(QFile::exists(fresh));
}

void TestDiagnosticUpload::keyOnlyServerKeepsTheFile()
{
    SshdFixture keyOnly;
    SshdFixture::Options options;
    // The client offers a password but this server takes public keys only, so the login has to
    // fail.
    options.auth = {QStringLiteral("publickey")};
    options.serverFolders = true;
    QString error;
    QVERIFY2(keyOnly.start(m_root.filePath(QStringLiteral("sshd-keys")), options, &error), qPrintable(error));
    // Both host keys are listed, so the refused login, and not an unknown host, is what ends the
    // upload.
    QVERIFY(writeFileBytes(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"),
                      m_sshd.knownHostLine() + keyOnly.knownHostLine()));
    const QString local = pendingIncidentDir() + QStringLiteral("/updatefail_20250101_130000.log");
    QVERIFY(writeFileBytes(local, "kept"));
    const DiagnosticUploadItem item{local, keyOnly.srvLogDir() + QStringLiteral("nyx5_x.log"), true};
    QVERIFY(!uploadDiagnosticFile({SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1")}, item,
                                  keyOnly.port()));
    // The item asks for deletion, yet a failed upload must not cost the only copy.
    QCOMPARE(readFileBytes(local), QByteArray("kept"));
    QVERIFY(!QFile::exists(item.remotePath));
}

QTEST_GUILESS_MAIN(TestDiagnosticUpload)
#include "tst_diagnosticupload.moc"
