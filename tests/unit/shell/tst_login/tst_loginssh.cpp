/*
 * Drives the login form through real SSH logins against an sshd that is started once for the whole
 * class. Each test fills the form, presses OK and then polls what the login leaves behind: lines
 * in the startup log, the error box, the known_hosts file and files written by the remote command.
 * The log is the main witness, since its lines show how far a login came and in which order.
 * Settings, log and known_hosts are shared by all tests, so init resets them before each one.
 */
#include "tst_loginssh.h"

#include "../../../servers/sshd/sshdfixture.h"
#include "loginstandins.h"

#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/platform/credentialstore.h"
#include "core/settings/localsettings.h"
#include "protocol/seams/screenhandlerlist.h"
#include "shell/login/loginform.h"

#include <QErrorMessage>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

#include <libssh/libssh.h>

namespace {

// Upper limit in milliseconds for one polled condition; a QTRY macro goes on as soon as its
// condition holds, so only a failing test waits this long.
constexpr int waitMs = 30000;

// Gives an empty array for a file that cannot be opened, which lets callers poll for content
// before the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString knownHostsPath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QByteArray knownHostLine(int port, const QString &publicKeyFile)
{
    const QList<QByteArray> parts = readFile(publicKeyFile).trimmed().split(' ');
    return "[127.0.0.1]:" + QByteArray::number(port) + ' ' + parts.value(0) + ' ' + parts.value(1) + '\n';
}

// Replaces the whole file, because WriteOnly truncates it; the directory is made first since QFile
// does not create one.
void writeKnownHosts(const QByteArray &text)
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    QFile file(knownHostsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Keeps the order of the log and drops startup lines that are not about the login, so that a test
// can compare the complete list.
QStringList loginLines()
{
    QStringList picked;
    for (const QString &line : startupLogLines()) {
        if (line.startsWith(QLatin1String("LOGIN")) ||
            line.startsWith(QLatin1String("STARTUP checkForUpdate")))
            picked << line;
    }
    return picked;
}

// Returns the text only while the box is visible. A missing or hidden box gives an empty string,
// so the result can be polled until the error appears.
QString errorBoxText(LoginForm &form)
{
    auto *box = form.findChild<QErrorMessage *>();
    auto *text = box ? box->findChild<QTextEdit *>() : nullptr;
    return text && box->isVisible() ? text->toPlainText() : QString();
}

void fillLogin(LoginForm &form, int port, const QString &password, const QString &command)
{
    form.findChild<QLineEdit *>(QStringLiteral("server"))->setText(QStringLiteral("127.0.0.1"));
    form.findChild<QLineEdit *>(QStringLiteral("user"))->setText(SshdFixture::user());
    form.findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
    form.findChild<QLineEdit *>(QStringLiteral("port"))->setText(QString::number(port));
    form.findChild<QLineEdit *>(QStringLiteral("application"))->setText(command);
}

} // namespace

TestLoginSsh::TestLoginSsh() = default;

// The body runs before the members are destroyed, so the fixture is gone before m_root removes the
// directory it worked in.
TestLoginSsh::~TestLoginSsh()
{
    delete m_sshd;
}

void TestLoginSsh::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_sshd = new SshdFixture;
    QString error;
    QVERIFY2(m_sshd->start(m_root.filePath(QStringLiteral("sshd")), {}, &error), qPrintable(error));
    ssh_init();
}

void TestLoginSsh::cleanupTestCase()
{
    m_sshd->stop();
}

// Without a known_hosts file the server counts as unknown and the host key prompt comes up; tests
// that need a known or a changed key write the file themselves.
void TestLoginSsh::init()
{
    QSettings().clear();
    NYX::Platform::setCredentialStore(std::make_unique<NYX::Platform::MemoryCredentialStore>());
    removeStartupLog();
    QFile::remove(knownHostsPath());
}

void TestLoginSsh::cleanup()
{
    // Objects passed to deleteLater normally wait for the event loop; this deletes them now, so
    // that none reaches into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLoginSsh::loginStartsRemoteProgram()
{
    const QString out = m_sshd->remoteDir() + QStringLiteral("/panel-out");
    // A file left by an earlier run would satisfy the wait for its content below.
    QFile::remove(out);
    const QString command = QStringLiteral("%1 %2 --pid 501 --out %3")
                                .arg(SshdFixture::remotePython(), m_sshd->remoteProgram(), out);
    MainWindowStandIn window;
    LoginForm form(&window);
    QString shownFingerprint;
    // The check doubles as the user's answer: if the file already existed, the prompt would return
    // false and refuse the key.
    form.setHostKeyPrompt(
        [&shownFingerprint](QWidget *, const QString &, const QString &, const QString &fingerprint) {
            shownFingerprint = fingerprint;
            // The key is not recorded before the user has answered.
            return !QFile::exists(knownHostsPath());
        });
    fillLogin(form, m_sshd->port(), SshdFixture::password(), command);
    form.okPressed();

    // The waits follow the launch from the program's request to the log line for the executed
    // command. That line is the last one expected, so the full comparison below must not start
    // before it.
    QTRY_COMPARE_WITH_TIMEOUT(window.requests, QStringList{QStringLiteral("1/501")}, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(out).contains("nyx5"), waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        loginLines().contains(QStringLiteral("LOGIN ssh command executed cmd=") + command), waitMs);
    QVERIFY(!form.isLoginInProgress());

    const QString port = QString::number(m_sshd->port());
    // Built from the fingerprint the prompt received, so the log must name the same key the user
    // agreed to.
    const QString key = QStringLiteral("key=ssh-ed25519 ") + shownFingerprint;
    // Compares the whole list, so a missing, extra or swapped line fails. The order matters: the
    // update check comes after authentication and has to finish before the environment is set and
    // the command runs.
    QCOMPARE(
        loginLines(),
        (QStringList{
            QStringLiteral("LOGIN attempt user=nyxtest server=127.0.0.1 port=%1 app=%2 method=ssh")
                .arg(port, command),
            QStringLiteral("LOGIN ssh start user=nyxtest server=127.0.0.1 port=%1 app=%2").arg(port, command),
            QStringLiteral("LOGIN ssh host key trusted server=127.0.0.1 ") + key,
            QStringLiteral("LOGIN ssh host key recorded server=127.0.0.1 ") + key,
            QStringLiteral("LOGIN ssh connected server=127.0.0.1"),
            QStringLiteral("LOGIN ssh authenticated user=nyxtest"),
            QStringLiteral("LOGIN ssh ready to launch cmd=") + command,
            QStringLiteral(
                "STARTUP checkForUpdate user=nyxtest server=127.0.0.1 interactive=0 reason=ssh_prelaunch"),
            QStringLiteral(
                "LOGIN update check finished reason=ssh_prelaunch updateAvailable=0 waitingForSsh=1"),
            QStringLiteral("LOGIN ssh launch continuing after update check"),
            QStringLiteral("LOGIN ssh environment set"),
            QStringLiteral("LOGIN ssh command executed cmd=") + command}));
    QVERIFY(shownFingerprint.startsWith(QLatin1String("SHA256:")));
    // The entry splits at blanks into host, key type and key; only the key, without its line end,
    // is looked up, so the way the host is written does not matter.
    QVERIFY(readFile(knownHostsPath())
                .contains(knownHostLine(m_sshd->port(), m_sshd->hostKeyPublic()).split(' ').at(2).trimmed()));
    // The port is stored twice, as "port" in QSettings and as the local setting "sshport"; both
    // must hold the one that was used.
    QCOMPARE(QSettings().value(QStringLiteral("port")).toInt(), m_sshd->port());
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("sshport")), port);
    // Flushed first, so that the search for the password covers lines still waiting to be written.
    NYX::flushDiagnosticLogs();
    QVERIFY(!readFile(NYX::writableTmpDir() + QStringLiteral("/startup.log"))
                 .contains(SshdFixture::password().toUtf8()));
    // The program stops; its controller goes and, with it the last one, the login logs out.
    QTRY_COMPARE_WITH_TIMEOUT(ScreenHandlerList::count(), 0, waitMs);
}

void TestLoginSsh::wrongPassword()
{
    // With the right key on record the login gets to the password without asking about the host.
    writeKnownHosts(knownHostLine(m_sshd->port(), m_sshd->hostKeyPublic()));
    MainWindowStandIn window;
    LoginForm form(&window);
    fillLogin(form, m_sshd->port(), QStringLiteral("not-the-password"), QStringLiteral("true"));
    form.okPressed();

    const QString message =
        QStringLiteral("Die Kombination aus Username und Passwort existiert nicht. Fehlercode : 1");
    // The number at the end of the message is the return code of the authentication, the same 1 as
    // in the log line below; libssh uses it for a denied login.
    QTRY_COMPARE_WITH_TIMEOUT(errorBoxText(form), message, waitMs);
    QVERIFY(loginLines().contains(QStringLiteral("LOGIN ssh auth failed rc=1 user=nyxtest")));
    QVERIFY(loginLines().contains(QStringLiteral("LOGIN error=") + message));
    QVERIFY(!form.isLoginInProgress());
    QVERIFY(!form.isWaitingForSshLaunch());
}

void TestLoginSsh::changedHostKeyEndsLogin()
{
    const QString otherKey = m_root.filePath(QStringLiteral("other_key"));
    // ssh-keygen asks before it overwrites an existing key, which would stall the test.
    QFile::remove(otherKey);
    QCOMPARE(QProcess::execute(QStringLiteral("ssh-keygen"),
                               {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                QStringLiteral("-N"), QString(), QStringLiteral("-f"), otherKey}),
             0);
    // Same host and port but another key, so the server counts as changed and not as unknown.
    const QByteArray recorded = knownHostLine(m_sshd->port(), otherKey + QStringLiteral(".pub"));
    writeKnownHosts(recorded);

    MainWindowStandIn window;
    LoginForm form(&window);
    // The prompt would accept the key, so a login that wrongly asked would go on and be caught by
    // the checks below.
    bool asked = false;
    form.setHostKeyPrompt([&asked](QWidget *, const QString &, const QString &, const QString &) {
        asked = true;
        return true;
    });
    fillLogin(form, m_sshd->port(), SshdFixture::password(), QStringLiteral("true"));
    form.okPressed();

    QTRY_VERIFY_WITH_TIMEOUT(
        errorBoxText(form).startsWith(QLatin1String("The host key of the server 127.0.0.1 does not match")),
        waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(loginLines().contains(QStringLiteral(
                                 "LOGIN ssh connection failed rc=-1 err=127.0.0.1 server=127.0.0.1")),
                             waitMs);
    QVERIFY(!loginLines().contains(QStringLiteral("LOGIN ssh connected server=127.0.0.1")));
    QVERIFY(!asked);
    // The recorded key must survive byte for byte; a changed key must not replace it.
    QCOMPARE(readFile(knownHostsPath()), recorded);
    QVERIFY(!form.isLoginInProgress());
}

void TestLoginSsh::availableUpdateCancelsLaunch()
{
    writeKnownHosts(knownHostLine(m_sshd->port(), m_sshd->hostKeyPublic()));
    const QString marker = m_sshd->remoteDir() + QStringLiteral("/launched");
    QFile::remove(marker);
    // Leaves the end of the update check to the test, which can then look at the login while the
    // launch is held.
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    fillLogin(form, m_sshd->port(), SshdFixture::password(), QStringLiteral("touch ") + marker);
    form.okPressed();

    // The empty test comes first because at(0) needs an element; the check must also be running
    // before it is finished.
    QTRY_VERIFY_WITH_TIMEOUT(!checks.checks.isEmpty() && checks.checks.at(0)->searching, waitMs);
    QVERIFY(form.isWaitingForSshLaunch());
    checks.checks.at(0)->finish(true);
    // Tested without waiting: the form has to give up the launch within the call to finish.
    QVERIFY(!form.isWaitingForSshLaunch());
    QTRY_VERIFY_WITH_TIMEOUT(
        loginLines().contains(QStringLiteral("LOGIN ssh launch canceled due to available update")), waitMs);
    // The session tears down without a shell; its object goes once its thread has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!form.findChild<QThread *>(), waitMs);
    // Meaningful only after the thread has ended, since until then the command could still run and
    // create the marker.
    QVERIFY(!QFile::exists(marker));
    QVERIFY(!loginLines().contains(QStringLiteral("LOGIN ssh environment set")));
}
