// The update check end to end in the process: manifest sources, decision, hand-over to a stub updater.

#include "support/filebytes.h"
#include "support/stderrcapture.h"
#include "../../servers/sshd/sshdfixture.h"

#include "support/httprecorder.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/settings/localsettings.h"
#include "shell/login/updatedialogs.h"
#include "update/downloadmanager.h"
#include "widgets/dialog/dialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <libssh/libssh.h>

#include <cstdio>


using NYX::DownloadManager;

namespace {

// A server manifest has its fields directly under the root, while the installed versions.xml wraps
// them in a section for the platform. Both texts go in unescaped, so they must not contain markup
// characters.
QByteArray manifest(const char *version, const char *checksum)
{
    return QByteArray("<NYX5UPDATE><NYX_VERSION>") + version + "</NYX_VERSION><NYX_CHECKSUM>" + checksum +
           "</NYX_CHECKSUM><NYX_RELEASE_DATE>2025-01-01</NYX_RELEASE_DATE></NYX5UPDATE>";
}

// The folder shared with the check: the tests put nyx.xml there and find the log, the lock and the
// skipped version in it.
QString dataPath(const QString &name)
{
    return NYX::writableTmpDir() + QLatin1Char('/') + name;
}

// The texts of the waiting incidents of that kind.
QList<QByteArray> incidents(const QString &kind)
{
    // The underscore in the pattern ends the kind, so "updateok" finds "updateok_*.log" and
    // nothing whose kind merely starts that way. A missing folder gives an empty list.
    QList<QByteArray> texts;
    const QDir dir(NYX::pendingIncidentDir());
    for (const QString &name : dir.entryList({kind + QStringLiteral("_*.log")}, QDir::Files))
        texts << readFileBytes(dir.filePath(name));
    return texts;
}

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void handsOverWithTheLoginManifest();
    void missingUpdaterRecordsTheFailedVersion();
    void fetchesTheManifestOverSftp();
    void fallsBackToTheDownloadFolder();
    void answersToTheQuestion_data();
    void answersToTheQuestion();
    void sameBuildIsUpToDate();
    void completedUpdateFromTheLastRunVersion_data();
    void completedUpdateFromTheLastRunVersion();

private:
    // Builds a check on the prepared application folder. Each call gives a new one, as a new start
    // of the client would.
    std::unique_ptr<DownloadManager> manager(bool interactive = false);
    // A test that leaves this out gets the case of the missing updater.
    void installStub();
    // Waits for checkFinished; its arguments.
    QList<bool> finish(DownloadManager &check, QSignalSpy &spy, int settleMs = 0);

    QTemporaryDir m_root;
    // Set anew by init() for every test function and data row.
    QString m_appDir;
    // How often the check asked for the client to end; a hand-over must do so exactly once.
    int m_ends = 0;
};

void TestDownloadManager::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Prepares libssh once, on the main thread, before a check opens a connection.
    ssh_init();
}

void TestDownloadManager::init()
{
    // The name joins the function and the data tag, with blanks as hyphens: the row "F12" gives
    // "app-answersToTheQuestionF12". A folder of its own keeps the argv and stdin files of an
    // earlier stub from being taken for those of the current test.
    m_appDir = m_root.filePath(
        QStringLiteral("app-") + QString::fromLatin1(QTest::currentTestFunction()) +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(m_appDir));
    // The installed build for all tests is 5.1.166 with checksum b166. A manifest with 5.1.167 is
    // therefore an update, and one with 5.1.166 and b166 is not.
    QVERIFY(writeFileBytes(m_appDir + QStringLiteral("/versions.xml"),
                      "<versions><WINDOWS><NYX_VERSION>5.1.166</NYX_VERSION><NYX_CHECKSUM>b166</NYX_CHECKSUM>"
                      "<NYX_RELEASE_DATE>2024-12-01</NYX_RELEASE_DATE></WINDOWS></versions>"));
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    // Leftovers would change the decision: a remaining update_skip_version with 5.1.167, for
    // example, makes a start-up check pass over that version.
    for (const char *name : {"nyx.xml", "update_skip_version", "update.lock", "update.log"})
        QFile::remove(dataPath(QString::fromLatin1(name)));
    NYX::writeLocalSetting(QString(), QStringLiteral("updateWithoutAsk"), QStringLiteral("-1"));
    // Counts as a completed update in the next check, because the installed version is a different
    // text. Tests that need another starting point write their own value afterwards.
    NYX::writeLocalSetting(QString(), QStringLiteral("lastRunVersion"), QStringLiteral("-1"));
    // Drops the ports and folders that the SFTP and download tests set, since their servers are
    // gone by then.
    QSettings().remove(QStringLiteral("Deployment"));
    m_ends = 0;
}

std::unique_ptr<DownloadManager> TestDownloadManager::manager(bool interactive)
{
    auto check = std::make_unique<DownloadManager>(interactive);
    check->setApplicationDir(m_appDir);
    // User and host come back as the first two arguments of the updater, the password on its
    // standard input.
    check->setCredentials({SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1")});
    // Ending the client only counts here, so the test process lives on to look at the results.
    check->setClientEnd([this] { ++m_ends; });
    return check;
}

void TestDownloadManager::installStub()
{
    const QString stub = m_appDir + QStringLiteral("/update");
    // The stub writes its arguments one per line and copies its standard input until that is
    // closed. Both go to temporary names first and are then renamed, stdin before argv. Once argv
    // exists, both files are complete, which is why the tests wait for argv alone.
    QVERIFY(writeFileBytes(stub, "#!/bin/sh\n"
                            "out=\"$(dirname \"$0\")\"\n"
                            "printf '%s\\n' \"$@\" > \"$out/argv.tmp\"\n"
                            "cat > \"$out/stdin.tmp\"\n"
                            "mv \"$out/stdin.tmp\" \"$out/stdin\"; mv \"$out/argv.tmp\" \"$out/argv\"\n"));
    // Without the execute bit the system would refuse to start the script.
    QVERIFY(QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

QList<bool> TestDownloadManager::finish(DownloadManager &check, QSignalSpy &spy, int settleMs)
{
    // After 30 seconds the list stays empty and the comparison in the caller fails, so a check
    // that hangs does not block the run.
    QDeadlineTimer deadline(30000);
    // qWait keeps the event loop running, which the check needs to get on with its work and to
    // deliver its signal.
    while (spy.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    // The extra time lets a second signal or a late client end show up, instead of being missed
    // because the test looked too early.
    if (settleMs > 0)
        QTest::qWait(settleMs);
    Q_UNUSED(check);
    QList<bool> results;
    // One entry per signal: a check that finished twice would give two values and fail against a
    // list of one.
    for (const QList<QVariant> &arguments : spy)
        results << arguments.at(0).toBool();
    return results;
}

void TestDownloadManager::handsOverWithTheLoginManifest()
{
    installStub();
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("nyx.xml")), manifest("5.1.167", "b167")));
    auto check = manager();
    // Tells the check that nyx.xml came with the login. The test has written the file itself, so
    // no server is needed.
    check->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    QCOMPARE(finish(*check, spy, 100), QList<bool>{true});
    QCOMPARE(m_ends, 1);

    const QString manifestArgument = QStringLiteral("--manifest=") + dataPath(QStringLiteral("nyx.xml"));
    QDeadlineTimer deadline(20000);
    // The stub runs as a process of its own and may write its files only after checkFinished.
    while (!QFile::exists(m_appDir + QStringLiteral("/argv")) && !deadline.hasExpired())
        QTest::qWait(20);
    QCOMPARE(readFileBytes(m_appDir + QStringLiteral("/argv")),
             QByteArray("nyxtest\n127.0.0.1\n") + manifestArgument.toUtf8() + '\n');
    // The password arrives exactly as it is, without a line break at the end.
    QCOMPARE(readFileBytes(m_appDir + QStringLiteral("/stdin")), SshdFixture::password().toUtf8());

    const QByteArray log = readFileBytes(dataPath(QStringLiteral("update.log")));
    QVERIFY(log.contains("[UPDATE] Using nyx.xml fetched over the login session (sftp:127.0.0.1:nyx5update_win.xml)"));
    QVERIFY(log.contains("[UPDATE] Update available: 5.1.166 -> 5.1.167\n"));
    QVERIFY(log.contains("[UPDATE] Launching patcher: " + m_appDir.toUtf8() + "/update args=nyxtest 127.0.0.1 " +
                         manifestArgument.toUtf8() + "\n"));
    // The log names the arguments of the updater, so the password must appear in none of its
    // lines.
    QVERIFY(!log.contains(SshdFixture::password().toUtf8()));
    QVERIFY(QFile::exists(dataPath(QStringLiteral("update.lock"))));
    QCOMPARE(incidents(QStringLiteral("updatestarted")).size(), 1);
    // "-1" differs from every version: this first check counts as a completed update.
    QCOMPARE(incidents(QStringLiteral("updateok")).size(), 1);
    // The version that is installed now is stored, not the offered 5.1.167; the next start can
    // thus tell whether the version has changed.
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("lastRunVersion")), QStringLiteral("5.1.166"));
}

void TestDownloadManager::missingUpdaterRecordsTheFailedVersion()
{
    // Differs from the installed 5.1.166, so the check first files a completed update from 5.1.165
    // and then fails with the new one.
    NYX::writeLocalSetting(QString(), QStringLiteral("lastRunVersion"), QStringLiteral("5.1.165"));
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("nyx.xml")), manifest("5.1.167", "b167")));
    auto check = manager();
    check->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    // No stub is installed: the update is wanted, but nothing can be started, so the check reports
    // false and the client goes on.
    QCOMPARE(finish(*check, spy, 50), QList<bool>{false});
    QCOMPARE(m_ends, 0);
    // Holds the offered version, bare and without a line break.
    QCOMPARE(readFileBytes(dataPath(QStringLiteral("update_skip_version"))), QByteArray("5.1.167"));
    const QList<QByteArray> failures = incidents(QStringLiteral("updatefail"));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures[0].contains("stage  : openPatcher"));
    QVERIFY(failures[0].contains("reason : patcher binary not found"));
    QCOMPARE(incidents(QStringLiteral("updateok")).size(), 1);
    QVERIFY(incidents(QStringLiteral("updateok"))[0].contains("from   : 5.1.165"));

    // The next start-up check leaves the failed version alone.
    auto again = manager();
    again->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy againSpy(again.get(), &DownloadManager::checkFinished);
    again->searchForUpdate();
    QCOMPARE(finish(*again, againSpy), QList<bool>{false});
    QVERIFY(readFileBytes(dataPath(QStringLiteral("update.log"))).contains("previously failed to install; not retrying"));
}

// init() has removed nyx.xml and no login source is set, so the check has to fetch the manifest
// from the server.
void TestDownloadManager::fetchesTheManifestOverSftp()
{
    SshdFixture sshd;
    SshdFixture::Options options;
    options.serverFolders = true;
    QString error;
    QVERIFY2(sshd.start(m_root.filePath(QStringLiteral("sshd")), options, &error), qPrintable(error));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    // The server makes itself known with the key of the fixture; libssh looks it up in this file
    // under the home directory.
    QVERIFY(writeFileBytes(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"), sshd.knownHostLine()));
    QSettings().setValue(QStringLiteral("Deployment/sftpPort"), sshd.port());
    QSettings().setValue(QStringLiteral("Deployment/sftpProgramFolder"), sshd.srvProgramDir());
    QSettings().setValue(QStringLiteral("Deployment/sftpLogFolder"), sshd.srvLogDir());
    // With the first name missing, the check has to go on to nyx5update.xml, which the log line
    // below confirms. The folder already ends with a slash.
    QFile::remove(sshd.srvProgramDir() + QStringLiteral("nyx5update_win.xml")); // the second name serves
    installStub();

    auto check = manager();
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    QCOMPARE(finish(*check, spy), QList<bool>{true});
    const QByteArray log = readFileBytes(dataPath(QStringLiteral("update.log")));
    QVERIFY2(log.contains("[UPDATE] SCP fallback OK: nyx5update.xml\n"), log.constData());
    QVERIFY(log.contains("args=nyxtest 127.0.0.1 --manifest="));
    // The update log of the check reaches the server's log folder.
    QDeadlineTimer deadline(20000);
    // The upload may still be running when checkFinished arrives, so the folder is polled for up
    // to 20 seconds.
    while (QDir(sshd.srvLogDir()).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    QCOMPARE(QDir(sshd.srvLogDir()).entryList(QDir::Files).size(), 1);
}

void TestDownloadManager::fallsBackToTheDownloadFolder()
{
    // Listening for a moment yields a free port; after close() nobody answers there, so the SFTP
    // attempt fails at once and the check turns to the download folder.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int closedPort = closed.serverPort();
    closed.close();
    HttpRecorder http;
    // Each scripted answer consists of path, status and body; here the body is the manifest.
    QVERIFY2(http.start({}, {QStringLiteral("/downloads/nyx5update_win.xml 200 ") +
                             QString::fromLatin1(manifest("5.1.167", "b167"))}),
             qPrintable(http.errorString()));
    QSettings().setValue(QStringLiteral("Deployment/sftpPort"), closedPort);
    QSettings().setValue(QStringLiteral("Deployment/downloadFolderUrl"), http.url(QStringLiteral("/downloads/")).toString());
    installStub();

    auto check = manager();
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    QCOMPARE(finish(*check, spy), QList<bool>{true});
    // A single request: the first file name is found, so the second one is not asked for.
    QCOMPARE(http.requests().size(), 1);
    QCOMPARE(http.requests()[0].method, QStringLiteral("GET"));
    QCOMPARE(http.requests()[0].path, QStringLiteral("/downloads/nyx5update_win.xml"));
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(m_appDir + QStringLiteral("/argv")) && !deadline.hasExpired())
        QTest::qWait(20);
    // Only user and host: after a download the updater gets no --manifest argument, unlike after
    // the login session or SFTP.
    QCOMPARE(readFileBytes(m_appDir + QStringLiteral("/argv")), QByteArray("nyxtest\n127.0.0.1\n"));
}

void TestDownloadManager::answersToTheQuestion_data()
{
    // The text is both the way of answering and the key that the test compares, so a new row needs
    // its branch there.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("click on Ok") << QStringLiteral("click Ok") << true;
    QTest::newRow("Return on the default button") << QStringLiteral("Return") << true;
    QTest::newRow("F12") << QStringLiteral("F12") << true;
    QTest::newRow("click on Cancel") << QStringLiteral("click Cancel") << false;
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
    QTest::newRow("window closed") << QStringLiteral("close") << false;
}

// The question as the user answers it: every way decides once, and only the accepting ones hand over.
void TestDownloadManager::answersToTheQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    // With this value the check has to ask; the line with autoInstall() below makes sure of it
    // before the search starts.
    NYX::writeLocalSetting(QString(), QStringLiteral("updateWithoutAsk"), QStringLiteral("2"));
    installStub();
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("nyx.xml")), manifest("5.1.167", "b167")));
    auto check = manager();
    check->setBoxes(std::make_shared<UpdateDialogs>());
    QVERIFY(!check->autoInstall());
    check->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    Dialog *box = nullptr;
    QDeadlineTimer deadline(10000);
    // The question does not block: searchForUpdate() returns and the box appears later, so the
    // test looks through the visible top-level windows until it finds one.
    while (!box && !deadline.hasExpired()) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<Dialog *>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        QTest::qWait(20);
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("NYX5 Update"));
    QVERIFY(!box->isModal());
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QList<QPushButton *> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->text(), QStringLiteral("&Ok"));
    QCOMPARE(buttons[1]->text(), QStringLiteral("&Cancel"));
    // The keys for Return, F12 and Escape go to the box, which should be the active window by
    // then.
    QVERIFY(QTest::qWaitForWindowActive(box));
    // Nothing may be decided as long as the question is open.
    QVERIFY(spy.isEmpty());

    // Becomes null when the box is deleted, which shows below that it does not stay behind hidden.
    QPointer<Dialog> watched(box);
    StderrCapture stderrLines;
    if (answer == QLatin1String("click Ok"))
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    else if (answer == QLatin1String("click Cancel"))
        QTest::mouseClick(buttons[1], Qt::LeftButton);
    else if (answer == QLatin1String("close"))
        box->close();
    else
        QTest::keyClick(box, answer == QLatin1String("Return") ? Qt::Key_Return
                             : answer == QLatin1String("F12")  ? Qt::Key_F12
                                                               : Qt::Key_Escape);
    // A click also closes the box. If that counted as a second answer, the 300 milliseconds would
    // bring it to light as a second entry.
    QCOMPARE(finish(*check, spy, 300), QList<bool>{accepted});
    QTRY_VERIFY(!watched);
    QCOMPARE(m_ends, accepted ? 1 : 0);
    // The update log is closed while the question waits; the answer reaches standard error.
    const QByteArray lines = stderrLines.text();
    QCOMPARE(lines.count("[UPDATE] User accepted the update\n"), accepted ? 1 : 0);
    QCOMPARE(lines.count("[UPDATE] User declined the update — continuing with the current version\n"),
             accepted ? 0 : 1);
    if (accepted) {
        QDeadlineTimer handOver(20000);
        while (!QFile::exists(m_appDir + QStringLiteral("/argv")) && !handOver.hasExpired())
            QTest::qWait(20);
        QCOMPARE(readFileBytes(m_appDir + QStringLiteral("/stdin")), SshdFixture::password().toUtf8());
    } else {
        // That something does not happen can only be seen by waiting. The folder is new for each
        // row, so an argv file could only come from this answer.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(m_appDir + QStringLiteral("/argv")));
    }
}

void TestDownloadManager::sameBuildIsUpToDate()
{
    // The stub is there, so the false below comes from the comparison of the builds and not from a
    // missing updater.
    installStub();
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("nyx.xml")), manifest("5.1.166", "b166")));
    auto check = manager();
    check->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    QCOMPARE(finish(*check, spy, 50), QList<bool>{false});
    QVERIFY(readFileBytes(dataPath(QStringLiteral("update.log"))).contains("SKIP: same version and checksums match"));
    QVERIFY(!QFile::exists(dataPath(QStringLiteral("update.lock"))));
}

void TestDownloadManager::completedUpdateFromTheLastRunVersion_data()
{
    QTest::addColumn<QString>("lastRunVersion"); // empty: the key is absent
    QTest::addColumn<bool>("completed");
    // The empty text stands for a removed key, since a stored empty value would be a different
    // case.
    QTest::newRow("fresh installation (no key)") << QString() << true;
    QTest::newRow("older version") << QStringLiteral("5.1.165") << true;
    QTest::newRow("same version") << QStringLiteral("5.1.166") << false;
}

// The first check after an installation files "updateok" and forgets the version that failed before;
// a missing "lastRunVersion" reads as "-1", which differs from every version.
void TestDownloadManager::completedUpdateFromTheLastRunVersion()
{
    QFETCH(QString, lastRunVersion);
    QFETCH(bool, completed);
    // init() has written "-1", so the key must really be removed to test a fresh installation.
    if (lastRunVersion.isEmpty())
        NYX::removeLocalSetting(QString(), QStringLiteral("lastRunVersion"));
    else
        NYX::writeLocalSetting(QString(), QStringLiteral("lastRunVersion"), lastRunVersion);
    // A different file from update_skip_version. It is forgotten once an update has completed and
    // kept if the version is unchanged.
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("update_failed_version")), "5.1.167"));
    // The manifest offers the installed build, so no hand-over gets in the way and only the look
    // back at the last run counts.
    QVERIFY(writeFileBytes(dataPath(QStringLiteral("nyx.xml")), manifest("5.1.166", "b166")));
    auto check = manager();
    check->loginManifestSource = QStringLiteral("sftp:127.0.0.1:nyx5update_win.xml");
    QSignalSpy spy(check.get(), &DownloadManager::checkFinished);
    check->searchForUpdate();
    QCOMPARE(finish(*check, spy, 50), QList<bool>{false});
    const QList<QByteArray> done = incidents(QStringLiteral("updateok"));
    QCOMPARE(done.size(), completed ? 1 : 0);
    if (completed) {
        // The report names the default that was read, not an empty text: a fresh installation
        // gives "from   : -1".
        const QByteArray from = lastRunVersion.isEmpty() ? QByteArray("-1") : lastRunVersion.toUtf8();
        QVERIFY2(done[0].contains("NYX5 UPDATE SUCCEEDED\nfrom   : " + from + "\nto     : 5.1.166\n"),
                 done[0].constData());
    }
    QCOMPARE(QFile::exists(dataPath(QStringLiteral("update_failed_version"))), !completed);
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("lastRunVersion")), QStringLiteral("5.1.166"));
    // init() does not remove this file, and in the row with the same version it is still there.
    QFile::remove(dataPath(QStringLiteral("update_failed_version")));
}

// Creates a QApplication, which the test of the question needs for its widgets.
QTEST_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
