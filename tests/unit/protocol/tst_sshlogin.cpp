// The SSH login session against a real OpenSSH server on loopback: host-key check with confirmation,
// the login methods and their failures, the reverse forward, the launch gate and the remote shell.
#include "../../servers/sshd/sshdfixture.h"

#include "core/log/diagnosticlog.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/ssh/keepaliveinterval.h"
#include "protocol/ssh/nssh.h"
#include "protocol/ssh/updatemanifestfetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

constexpr int loginTimeoutMs = 30000;

enum class GateAnswer { Allow, Cancel };

// The addresses (as /proc/net/tcp* write them) on which something listens on the port.
QStringList listenAddresses(int port)
{
    // A table that can't be opened, such as the IPv6 one on a machine without it, is skipped and
    // adds no address.
    QStringList addresses;
    // The kernel prints ports as four upper-case hex digits, so port 8080 is looked up as ":1F90".
    // The colon and the padding keep a shorter number from matching the end of a longer one.
    const QString wanted = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> rows = file.readAll().split('\n');
        // The first row holds the column titles.
        for (const QByteArray &row : rows.mid(1)) {
            const QList<QByteArray> fields = row.simplified().split(' ');
            // Field 1 is the local address with its port and field 3 the socket state. 0A means
            // listening; without that test, open connections on the same port would be counted
            // too.
            if (fields.size() > 3 && fields[1].endsWith(wanted.toLatin1()) && fields[3] == "0A")
                addresses << QString::fromLatin1(fields[1].left(fields[1].indexOf(':')));
        }
    }
    return addresses;
}

// The main window as far as the login sees it: only its close slot.
class MainWindowStandIn : public QObject, public IMainFrameLink
{
    Q_OBJECT
public:
    // Registers itself for its whole life, so at most one instance may exist at a time: the
    // destructor clears the link whoever is registered by then.
    MainWindowStandIn() { MainFrameLink::set(this); }
    ~MainWindowStandIn() override { MainFrameLink::set(nullptr); }
    void requestScreenHandler(int, int) override {}
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return QString(); }
    int closes = 0;
public Q_SLOTS:
    void close() { ++closes; }
};

// Records the login's signals in the order they arrive on the test's thread and answers its questions.
class LoginRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList events;
    // The local addresses the server listens on for the forward, read while the session waits at its gate.
    QStringList forwardAddresses;
    bool trustHostKey = true;
    GateAnswer gate = GateAnswer::Cancel;

    // Must be called before the session starts, or early signals are missed. With the recorder as
    // context object, the handlers run on the test's thread once its event loop turns, which
    // happens while runLogin() waits.
    void attach(NSSH *session)
    {
        connect(session, &NSSH::connection_established, this,
                [this] { events << QStringLiteral("established"); });
        connect(session, &NSSH::authsuccess, this, [this] { events << QStringLiteral("authsuccess"); });
        // The message is left out of the event, so tests compare the code alone.
        connect(session, &NSSH::connectionfailed, this, [this](int code, const QString &) {
            events << QStringLiteral("connectionfailed(%1)").arg(code);
        });
        connect(session, &NSSH::authfailed, this, [this](int code, const QString &text) {
            events << QStringLiteral("authfailed(%1,%2)").arg(code).arg(text);
        });
        connect(session, &NSSH::error, this,
                [this](const QString &text) { events << QStringLiteral("error:") + text; });
        // The listening sockets are read before the gate is answered, because the forward can be
        // gone as soon as the session goes on to its end.
        connect(session, &NSSH::readyToLaunch, this, [this, session](const QString &command) {
            events << QStringLiteral("readyToLaunch:") + command;
            forwardAddresses = listenAddresses(session->forwardedPort());
            if (gate == GateAnswer::Allow)
                session->allowLaunch();
            else
                session->cancelLaunch();
        });
        connect(session, &NSSH::enviorment_set, this, [this] { events << QStringLiteral("envset"); });
        connect(session, &NSSH::command_executed, this,
                [this](const QString &command) { events << QStringLiteral("executed:") + command; });
        connect(session, &NSSH::commandnotfound, this, [this, session](int code, const QString &command) {
            events << QStringLiteral("notfound(%1):").arg(code) + command;
            session->deleteThread(); // no program runs: the session logs out
        });
        connect(session, &NSSH::hostKeyUnknown, this,
                [this, session](const QString &host, const QString &type, const QString &fingerprint) {
                    // Noting the question before answering it keeps it ahead of the events that
                    // the answer sets off.
                    events << QStringLiteral("hostKeyUnknown:%1 %2 %3").arg(host, type, fingerprint);
                    session->answerHostKey(trustHostKey);
                });
    }
    // Compares beginnings only, for events that end in something that changes from run to run,
    // such as a fingerprint.
    bool has(const QString &prefix) const
    {
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                return true;
        }
        return false;
    }
};

// A file that can't be opened gives the same empty result as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString knownHostsPath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

// "[127.0.0.1]:port <type> <base64>" for the public key file.
QByteArray knownHostLine(int port, const QString &publicKeyFile)
{
    // A public key file holds type, key and an optional comment; the comment is dropped. With
    // fewer than two parts the result is empty, so a caller that writes it adds no entry.
    const QList<QByteArray> parts = readFile(publicKeyFile).trimmed().split(' ');
    if (parts.size() < 2)
        return {};
    return "[127.0.0.1]:" + QByteArray::number(port) + ' ' + parts[0] + ' ' + parts[1] + '\n';
}

bool runKeygen(const QString &file)
{
    // ssh-keygen asks before it overwrites a key file, which would stall an unattended run, so
    // both halves of an old pair are removed first.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".pub"));
    return QProcess::execute(QStringLiteral("ssh-keygen"),
                             {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                              QStringLiteral("-N"), QString(), QStringLiteral("-f"), file}) == 0;
}

} // namespace

// Every server test starts its own sshd, since the rows differ in login methods, accepted keys and
// forwarding. The fixture and the window live from the test's start to cleanup(), and the client
// key is made once for all tests.
class TestSshLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passwordLoginRunsCommandWithForwardedPort();
    void hostKey_data();
    void hostKey();
    void authentication_data();
    void authentication();
    void refusedForwardOpensNoShell();
    void cancelAtGateStartsNothing();
    void commandNotFoundIsReported();
    void keepAliveInterval_data();
    void keepAliveInterval();

private:
    bool startServer(const SshdFixture::Options &options);
    // Runs one login to its end (the thread finished).
    bool runLogin(LoginRecorder &recorder, const QString &password, const QString &command);
    // Needs a running server, because port and host key are read from the fixture.
    void trustServer();

    // No blanks in the path: remote command lines name files below it.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/nyx-ssh-XXXXXX")};
    std::unique_ptr<SshdFixture> m_sshd;
    std::unique_ptr<MainWindowStandIn> m_mainWindow;
    QString m_clientKey;
};

void TestSshLogin::initTestCase()
{
    // A default QSettings finds its store through these two names, so they must be set before
    // startServer() writes the port.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QVERIFY(m_root.isValid());
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    // This key and the known_hosts file are replaced under the home directory of the process, so
    // the run needs a home of its own.
    m_clientKey = QDir::homePath() + QStringLiteral("/.ssh/id_ed25519");
    QVERIFY(runKeygen(m_clientKey));
    // Sets up libssh on the test's thread before the first session thread uses it.
    ssh_init();
}

void TestSshLogin::init()
{
    // The previous window must be gone by now, which cleanup() sees to. The assignment destroys an
    // old object only after the new one has registered, and the old destructor would then clear
    // the new link.
    m_mainWindow = std::make_unique<MainWindowStandIn>();
    // Every test begins with an unknown server; those that want no host-key question call
    // trustServer().
    QFile::remove(knownHostsPath());
}

void TestSshLogin::cleanup()
{
    m_sshd.reset();
    m_mainWindow.reset();
    // The fetcher is global and the lambda of the password test refers to a local counter, so it
    // must not outlive that test.
    NYX::setUpdateManifestFetcher({});
}

// Each row gets its own directory, named after function and row with blanks replaced: hostKey with
// the row "unknown, refused" uses "hostKeyunknown,_refused". Returns false and logs the reason if
// sshd doesn't start.
bool TestSshLogin::startServer(const SshdFixture::Options &options)
{
    m_sshd = std::make_unique<SshdFixture>();
    QString error;
    const QString dir = m_root.filePath(
        QString::fromLatin1(QTest::currentTestFunction()) +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    if (!m_sshd->start(dir, options, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    // The NSSH constructor takes no port; it is handed over through the settings, so this must
    // happen before a login starts.
    QSettings().setValue(QStringLiteral("port"), m_sshd->port());
    return true;
}

void TestSshLogin::trustServer()
{
    QFile file(knownHostsPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write(knownHostLine(m_sshd->port(), m_sshd->hostKeyPublic()));
}

bool TestSshLogin::runLogin(LoginRecorder &recorder, const QString &password, const QString &command)
{
    auto *session = new NSSH(QStringLiteral("127.0.0.1"), SshdFixture::user(), password, command);
    recorder.attach(session);
    // The spy is created before start(), so that even a very short session can't finish unseen.
    QSignalSpy finished(session, &QThread::finished);
    session->start();
    // wait() reports only a signal that comes after the call, so isFinished() covers a thread that
    // had already ended. False means that the session was still running after 30 seconds.
    const bool ended = finished.wait(loginTimeoutMs) || session->isFinished();
    // Signals queued before the end are delivered now.
    QCoreApplication::processEvents();
    // Comes after the queued signals are delivered, because several handlers of the recorder use
    // the session pointer.
    delete session;
    return ended;
}

void TestSshLogin::passwordLoginRunsCommandWithForwardedPort()
{
    QVERIFY(startServer({}));
    trustServer();
    // Atomic because the fetcher would be called from the session's side, which runs on another
    // thread.
    std::atomic<int> fetches{0};
    NYX::setUpdateManifestFetcher([&fetches](ssh_session, const QString &, const QString &, const QString &) {
        ++fetches;
        return NYX::UpdateManifestFetch{true, QStringLiteral("nyx5update_win.xml"), QString()};
    });

    const QString portFile = m_sshd->remoteDir() + QStringLiteral("/port.txt");
    // The shell expands the variable on the server, so the file shows what was really exported.
    // The exit ends the shell and with it the session.
    const QString command = QStringLiteral("echo $AFGLPORT > %1; exit").arg(portFile);
    LoginRecorder recorder;
    recorder.gate = GateAnswer::Allow;
    QVERIFY(runLogin(recorder, SshdFixture::password(), command));

    // Comparing the whole list also proves the order and that no host-key question came up, since
    // the key was recorded beforehand.
    QCOMPARE(recorder.events, (QStringList{QStringLiteral("established"), QStringLiteral("authsuccess"),
                                           QStringLiteral("readyToLaunch:") + command,
                                           QStringLiteral("envset"), QStringLiteral("executed:") + command}));
    // The shell got the forwarded port exported before the command ran.
    const int exported = readFile(portFile).trimmed().toInt();
    // toInt() gives 0 for a missing file or an unset variable, so both fail here.
    QVERIFY2(exported > 0, readFile(portFile).constData());
    // The forward listens on the server's loopback address only (127.0.0.1 as /proc writes it).
    QCOMPARE(recorder.forwardAddresses, QStringList{QStringLiteral("0100007F")});
    // Only logins on port 22 fetch the manifest.
    QCOMPARE(fetches.load(), 0);
    // The close request may still be queued for the window, so events are handled once more before
    // counting.
    QCoreApplication::processEvents();
    QCOMPARE(m_mainWindow->closes, 1);
}

void TestSshLogin::hostKey_data()
{
    QTest::addColumn<QString>("recorded"); // "none", "same" or "other"
    QTest::addColumn<bool>("trust");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("recordedAfter");

    QTest::newRow("unknown, confirmed") << "none" << true << true << true << true;
    QTest::newRow("unknown, refused") << "none" << false << true << false << false;
    // The recorder would refuse if asked, so a connection here shows that a recorded key raises no
    // question.
    QTest::newRow("known") << "same" << false << false << true << true;
    // The recorder would confirm if asked, so the failed connection shows that a changed key is
    // rejected without giving the user a choice.
    QTest::newRow("changed") << "other" << true << false << false << false;
}

void TestSshLogin::hostKey()
{
    QFETCH(QString, recorded);
    QFETCH(bool, trust);
    QFETCH(bool, asked);
    QFETCH(bool, connects);
    QFETCH(bool, recordedAfter);

    QVERIFY(startServer({}));
    if (recorded == QLatin1String("same")) {
        trustServer();
    } else if (recorded == QLatin1String("other")) {
        // A second genuine ed25519 key stands under the server's own address and port, so the
        // entry is found and only the key differs.
        const QString otherKey = m_root.filePath(QStringLiteral("other_host_key"));
        QVERIFY(runKeygen(otherKey));
        QFile file(knownHostsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(knownHostLine(m_sshd->port(), otherKey + QStringLiteral(".pub")));
    }
    // Taken after the preparation, so that the comparison at the end sees only what the login
    // changed.
    const QByteArray before = readFile(knownHostsPath());

    LoginRecorder recorder;
    recorder.trustHostKey = trust;
    QVERIFY(runLogin(recorder, SshdFixture::password(), QStringLiteral("true")));

    QCOMPARE(recorder.has(QStringLiteral("hostKeyUnknown:127.0.0.1 ssh-ed25519 SHA256:")), asked);
    QCOMPARE(recorder.has(QStringLiteral("established")), connects);
    QCOMPARE(recorder.has(QStringLiteral("connectionfailed(-1)")), !connects);
    QCOMPARE(recorder.has(QStringLiteral("error:The host key of the server 127.0.0.1 does not match")),
             recorded == QLatin1String("other"));
    const QByteArray serverLine = knownHostLine(m_sshd->port(), m_sshd->hostKeyPublic()).trimmed();
    // Cuts off the host and keeps type and key, so the search doesn't depend on how the host was
    // written in the file.
    const QByteArray serverKey = serverLine.mid(serverLine.indexOf(' ') + 1);
    const QByteArray after = readFile(knownHostsPath());
    QCOMPARE(after.contains(serverKey), recordedAfter);
    if (!asked || !trust)
        QCOMPARE(after, before); // nothing is written without a confirmation
}

void TestSshLogin::authentication_data()
{
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expected");

    // The recorder's gate stays at Cancel in these rows, so a successful login ends with the
    // readyToLaunch event and nothing runs.
    const QString good = SshdFixture::password();
    const QString ready = QStringLiteral("readyToLaunch:true");
    // The event holds code 1 and no text after the comma.
    QTest::newRow("wrong password, no key") << QStringList{"password", "publickey"} << false << "wrong"
                                            << QStringList{"established", "authfailed(1,)"};
    // The 8 is libssh's bit for the host-based method, the only one this server offers. The right
    // password doesn't help here.
    QTest::newRow("only host-based")
        << QStringList{"hostbased"} << false << good
        << QStringList{"established", "error:SSH Method \"8\" is not supported. Please contact KORVEL."};
    // Same wrong password as in the first row; only the accepted key differs, so the success must
    // come from the key.
    QTest::newRow("public key after wrong password")
        << QStringList{"password", "publickey"} << true << "wrong"
        << QStringList{"established", "authsuccess", ready};
    QTest::newRow("keyboard-interactive password prompt")
        << QStringList{"keyboard-interactive"} << false << good
        << QStringList{"established", "authsuccess", ready};
}

void TestSshLogin::authentication()
{
    QFETCH(QStringList, methods);
    QFETCH(bool, withKey);
    QFETCH(QString, password);
    QFETCH(QStringList, expected);

    SshdFixture::Options options;
    options.auth = methods;
    // The client's key pair lies in the home directory in all rows. Whether it works is decided
    // here, by listing it on the server or not.
    if (withKey)
        options.authorizedKey = m_clientKey + QStringLiteral(".pub");
    QVERIFY(startServer(options));
    trustServer();

    LoginRecorder recorder;
    QVERIFY(runLogin(recorder, password, QStringLiteral("true")));
    QCOMPARE(recorder.events, expected);
}

// The gate is set to Allow, yet readyToLaunch is missing from the events: the forward is requested
// before the gate, and its refusal ends the login there.
void TestSshLogin::refusedForwardOpensNoShell()
{
    SshdFixture::Options options;
    options.forwarding = false;
    QVERIFY(startServer(options));
    trustServer();

    LoginRecorder recorder;
    recorder.gate = GateAnswer::Allow;
    QVERIFY(runLogin(recorder, SshdFixture::password(), QStringLiteral("true")));
    QCOMPARE(recorder.events,
             (QStringList{
                 QStringLiteral("established"), QStringLiteral("authsuccess"),
                 QStringLiteral("error:Portforwarding konnte nicht auf dem Server initialisiert werden")}));
    // The main window stays open after a failed forward, unlike after a command that ran.
    QCOMPARE(m_mainWindow->closes, 0);
}

void TestSshLogin::cancelAtGateStartsNothing()
{
    QVERIFY(startServer({}));
    trustServer();
    // The command would create this file, so its absence proves that nothing ran on the server,
    // beyond what the events say.
    const QString marker = m_sshd->remoteDir() + QStringLiteral("/ran");
    const QString command = QStringLiteral("touch ") + marker;

    LoginRecorder recorder;
    recorder.gate = GateAnswer::Cancel;
    QVERIFY(runLogin(recorder, SshdFixture::password(), command));
    QCOMPARE(recorder.events, (QStringList{QStringLiteral("established"), QStringLiteral("authsuccess"),
                                           QStringLiteral("readyToLaunch:") + command}));
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(m_mainWindow->closes, 0);
}

void TestSshLogin::commandNotFoundIsReported()
{
    QVERIFY(startServer({}));
    trustServer();
    const QString command = QStringLiteral("nyx-no-such-program");

    LoginRecorder recorder;
    recorder.gate = GateAnswer::Allow;
    QVERIFY(runLogin(recorder, SshdFixture::password(), command));
    // The recorder answers this event with deleteThread(), without which the shell would stay
    // open. The other events are not compared, only that this one and "executed" are among them.
    QVERIFY2(recorder.events.contains(QStringLiteral("notfound(0):") + command),
             qPrintable(recorder.events.join('|')));
    QVERIFY(recorder.events.contains(QStringLiteral("executed:") + command));
}

void TestSshLogin::keepAliveInterval_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("seconds");

    QTest::newRow("absent") << "-1" << 0;
    // Positive numbers are brought into the range 10 to 600: 5 becomes 10, 45 stays and 900
    // becomes 600. Zero, negative numbers and words give 0.
    QTest::newRow("below the minimum") << "5" << 10;
    QTest::newRow("in range") << "45" << 45;
    QTest::newRow("above the maximum") << "900" << 600;
    QTest::newRow("empty") << "" << 30;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("not a number") << "often" << 0;
    QTest::newRow("negative") << "-20" << 0;
}

void TestSshLogin::keepAliveInterval()
{
    QFETCH(QString, stored);
    QFETCH(int, seconds);
    QCOMPARE(NYX::keepAliveSecondsFromSetting(stored), seconds);
}

QTEST_GUILESS_MAIN(TestSshLogin)
#include "tst_sshlogin.moc"
