/*
 * Runs one SSH login on its own thread: run() connects, checks the host key, authenticates,
 * requests a forwarded port, waits at the launch gate and stays in the shell loop of execute()
 * until the session ends. Answers from the GUI thread arrive as flags under m_gateMutex, and
 * m_stop ends the shell loop. Tunnels and the help-chat forwarder borrow the session and share its
 * mutex, so their references are cleared before the session is freed. The destructor then waits
 * for these threads before it deletes them.
 */
#include "protocol/ssh/nssh.h"

#include "core/incident/deploymentsettings.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/crashhandler.h"
#include "core/settings/localsettings.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/hilfechatforward.h"
#include "protocol/ssh/keepaliveinterval.h"
#include "protocol/ssh/sshtunnel.h"
#include "protocol/ssh/updatemanifestfetcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSettings>

#include <cstdio>
#include <cstring>

namespace {

const QString startupLog = QStringLiteral("startup.log");

constexpr int connectTimeoutSeconds = 30;
constexpr int shellReadBytes = 255;
constexpr int firstOutputBytes = 256;
constexpr int shellPassMs = 50;
// This wait and the tunnel wait block the thread that destroys the login object, so both are kept
// to a few seconds.
constexpr int forwarderWaitMs = 5000;
constexpr int tunnelWaitMs = 3000;
constexpr int consoleAnswerBytes = 128;
constexpr int ptyColumns = 80;
constexpr int ptyRows = 24;
constexpr int protocolLogVerbosity = 2;
// Longest wait for the end of a session thread when the object is destroyed while the thread still runs:
// a blocking libssh call ends at the latest with the connect time-out.
constexpr unsigned long runEndWaitMs = (connectTimeoutSeconds + 5) * 1000;

const char *const keepAliveText = "nyx5-keepalive";
const char *const remoteLang = "de_DE.UTF-8";

const QString forwardRefusedText =
    QStringLiteral("Portforwarding konnte nicht auf dem Server initialisiert werden");

// The override cursor belongs to the GUI thread.
void restoreCursor()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [] {
                // An application without a GUI has no override cursor, so the type is tested
                // first.
                if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                    QGuiApplication::restoreOverrideCursor();
            },
            Qt::QueuedConnection);
    }
}

QString keyTypeName(ssh_key key)
{
    // libssh gives null for a type it has no name for; the fallback keeps the log lines and the
    // question to the user readable.
    const char *name = ssh_key_type_to_char(ssh_key_type(key));
    return name ? QString::fromLatin1(name) : QStringLiteral("unknown");
}

} // namespace

// Only allocates the session; the connection is opened on the session thread after start(). If the
// allocation fails, the host stays empty and run() ends with connectionfailed, because
// connectSession() returns SSH_ERROR without a session.
NSSH::NSSH(const QString &host, const QString &user, const QString &password, const QString &command,
           QObject *parent)
    : QThread(parent)
    , m_session(ssh_new())
    , m_sessionMutex(std::make_shared<QMutex>())
{
    if (!m_session) {
        qDebug() << "Session cant be established";
        debugError(4);
        return;
    }
    if (!host.isEmpty()) {
        m_host = host;
        m_user = user;
        m_password = password;
        m_command = command;
    }
}

// Order matters here: the session thread ends first, then the workers lose their session
// reference, then the session is freed, and the workers are waited for last. After a full run
// teardown() has already set m_session to null, so nothing is freed twice.
NSSH::~NSSH()
{
    if (isRunning()) {
        // Only when the panel goes before the login has ended: release every wait of the session thread.
        {
            // The flags change under the gate mutex, so the session thread cannot test them, miss
            // the wake-up and then go to sleep.
            QMutexLocker gate(&m_gateMutex);
            m_aborting = true;
            m_cancel = true;
            m_gateCondition.wakeAll();
        }
        m_stop.store(1);
        wait(runEndWaitMs);
    }
    {
        // Clearing the references and freeing the session share one lock, so no worker can pick up
        // the pointer between the two steps.
        QMutexLocker lock(m_sessionMutex.get());
        detachWorkers();
        if (m_session) {
            ssh_free(m_session);
            m_session = nullptr;
        }
    }
    // The wait comes after the session mutex is released, because a worker may need that mutex to
    // finish its last libssh call. A thread still running after the limit is left to its finished
    // signal, since destroying a running QThread aborts the program.
    if (m_forwarder) {
        if (m_forwarder->wait(forwarderWaitMs))
            delete m_forwarder;
        else
            connect(m_forwarder, &QThread::finished, m_forwarder, &QObject::deleteLater);
        m_forwarder = nullptr;
    }
    // The tunnels see their session reference cleared and end their loops; release them once they have.
    for (const QPointer<SSHTunnel> &tunnel : std::as_const(m_tunnels)) {
        // QPointer turns null when its tunnel was deleted elsewhere, which prevents a second
        // delete.
        if (!tunnel)
            continue;
        if (tunnel->wait(tunnelWaitMs))
            delete tunnel.data();
        else
            connect(tunnel.data(), &QThread::finished, tunnel.data(), &QObject::deleteLater);
    }
    m_tunnels.clear();
}

QString NSSH::sessionError() const
{
    // libssh keeps the text of the latest error only, so this must be called before another
    // failing call on the session replaces it.
    return m_session ? QString::fromLocal8Bit(ssh_get_error(m_session)) : QString();
}

void NSSH::debugError(int number) const
{
    qDebug().noquote() << QStringLiteral("SSH Error %1: ").arg(number) + sessionError();
}

QString NSSH::manifestSource() const
{
    // Written on the session thread and read from another; the lock covers the copy into the
    // return value.
    QMutexLocker lock(&m_manifestMutex);
    return m_manifestSource;
}

void NSSH::allowLaunch()
{
    // Both gate calls set both flags, so of two quick calls the later one counts as long as the
    // session thread has not yet woken.
    QMutexLocker gate(&m_gateMutex);
    m_allow = true;
    m_cancel = false;
    m_gateCondition.wakeAll();
}

void NSSH::cancelLaunch()
{
    QMutexLocker gate(&m_gateMutex);
    m_allow = false;
    m_cancel = true;
    m_gateCondition.wakeAll();
}

void NSSH::answerHostKey(bool trusted)
{
    QMutexLocker gate(&m_gateMutex);
    // Only the first answer to a question counts, so a late call cannot turn a rejection into
    // trust. askHostKeyConfirmation() sets the state back to Pending for a new question.
    if (m_hostKeyAnswer != HostKeyAnswer::Pending)
        return;
    m_hostKeyAnswer = trusted ? HostKeyAnswer::Trusted : HostKeyAnswer::Rejected;
    m_gateCondition.wakeAll();
}

// A step that fails before the forward stands returns without teardown() and leaves the session to
// the destructor. From the launch gate on, teardown() runs whether the launch was allowed, was
// cancelled or failed in execute().
void NSSH::run()
{
    NYX::Platform::installThreadSignalStack();
    m_tunnelCounter = 0;
    applyOptions();

    int rc = connectSession();
    // SSH_AGAIN means the connection is not complete yet. It gets one more attempt, and a second
    // SSH_AGAIN counts as a failure.
    if (rc == SSH_AGAIN) {
        rc = connectSession();
        if (rc == SSH_ERROR || rc == SSH_AGAIN) {
            Q_EMIT connectionfailed(rc, m_host);
            restoreCursor();
            debugError(6);
            return;
        }
    }
    // Also reached for a changed or unconfirmed host key, because connectSession() reports those
    // as SSH_ERROR.
    if (rc != SSH_OK) {
        Q_EMIT connectionfailed(rc, m_host);
        debugError(5);
        return;
    }

    rc = authenticate();
    // For a refused login authenticate() has already emitted authfailed or error, so no further
    // signal is sent here.
    if (rc == -1) {
        restoreCursor();
        debugError(7);
        return;
    }
    qDebug().noquote() << "rc: " + QString::number(rc);

    // The request below asks for port 0, which lets the server choose a free one and write it
    // here. If it chooses 40123, execute() passes AFGLPORT=40123 to the remote shell.
    int forwardedPort = 0;
    {
        QMutexLocker lock(m_sessionMutex.get());
        // Only programs on the server itself may reach this client through the forward.
        rc = ssh_channel_listen_forward(m_session, "127.0.0.1", 0, &forwardedPort);
    }
    if (rc != SSH_OK) {
        Q_EMIT error(forwardRefusedText);
        restoreCursor();
        debugError(8);
        return;
    }
    m_forwardedPort = forwardedPort;

    // Must stay ahead of the launch gate, so that a slot of readyToLaunch already finds the result
    // in manifestSource().
    fetchUpdateDescriptor();

    if (waitAtLaunchGate()) {
        // The main window is closed by a queued call because this is the session thread. With the
        // argument -squish, or when no frame object is registered, it stays open and the launch
        // goes on.
        if (!QCoreApplication::arguments().contains(QStringLiteral("-squish"))) {
            if (IMainFrameLink *link = MainFrameLink::get()) {
                if (QObject *mainFrame = link->mainFrameObject())
                    QMetaObject::invokeMethod(mainFrame, "close", Qt::QueuedConnection);
            }
        }
        execute(forwardedPort);
    }
    teardown();
}

void NSSH::applyOptions()
{
    if (!m_session) {
        qDebug() << "No session established";
        debugError(20);
        return;
    }
    const int verbosity =
        NYX::readLocalSetting(QString(), QStringLiteral("debugNYX")).toInt() == 1 ? protocolLogVerbosity : 0;
    const int storedPort = QSettings().value(QStringLiteral("port")).toInt();
    // An absent or unreadable port reads as 0, so it gets the default in the same way as a
    // negative one.
    m_port = storedPort > 0 ? storedPort : defaultPort;

    const QByteArray host = m_host.toLocal8Bit();
    const QByteArray user = m_user.toLocal8Bit();
    // ssh_options_set() takes untyped pointers and reads a fixed type for each option: long for
    // the time-out, unsigned int for the port, int for the verbosity. Changing one of these local
    // types would make it read the wrong bytes.
    const long timeout = connectTimeoutSeconds;
    const int noDelay = 1;
    const unsigned int port = unsigned(m_port);
    // The user's own SSH folder (known hosts, keys) below the home folder the client runs with.
    const QByteArray sshDir =
        QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/.ssh")).toLocal8Bit();
    ssh_options_set(m_session, SSH_OPTIONS_SSH_DIR, sshDir.constData());
    ssh_options_set(m_session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(m_session, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
    ssh_options_set(m_session, SSH_OPTIONS_PORT, &port);
    ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout);
    // Turns off the gathering of small packets, which would delay short messages. A refusal costs
    // only response time, so it is logged and the login goes on.
    if (ssh_options_set(m_session, SSH_OPTIONS_NODELAY, &noDelay) != SSH_OK)
        NYX::writeDiagnosticLog(startupLog,
                                QStringLiteral("LOGIN ssh TCP_NODELAY not set: %1").arg(sessionError()));
    // This call sets both directions and the next one replaces the server-to-client choice, so
    // their order matters. The named method starts compressing only after authentication.
    ssh_options_set(m_session, SSH_OPTIONS_COMPRESSION, "zlib@openssh.com");
    ssh_options_set(m_session, SSH_OPTIONS_COMPRESSION_S_C, "yes");
}

int NSSH::connectSession()
{
    if (!m_session) {
        qDebug() << "Session is not established";
        debugError(10);
        return SSH_ERROR;
    }
    const int rc = ssh_connect(m_session);
    if (rc != SSH_OK) {
        qDebug() << "Connect failed";
        debugError(11);
        return rc;
    }
    // The key is checked before authenticate() can run, so the password is not sent to a server
    // whose key was not accepted.
    if (verifyHostKey() != SSH_OK)
        return SSH_ERROR;
    Q_EMIT connection_established();
    return SSH_OK;
}

// The server's key against the user's known hosts: a known key goes on, a changed key ends the login,
// an unknown key is recorded only after the user has confirmed its fingerprint.
int NSSH::verifyHostKey()
{
    ssh_key serverKey = nullptr;
    if (ssh_get_server_publickey(m_session, &serverKey) != SSH_OK || !serverKey) {
        qDebug().noquote() << "SSH host key not available: " + sessionError();
        return SSH_ERROR;
    }
    QString fingerprint;
    unsigned char *hash = nullptr;
    size_t hashLength = 0;
    if (ssh_get_publickey_hash(serverKey, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == SSH_OK) {
        // The text and the hash belong to libssh and are released with its own functions, after
        // the text has been copied into the QString.
        char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
        fingerprint = QString::fromLatin1(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    // The name is taken while the key still exists. The comparison below works on the session, so
    // this copy of the key can go.
    const QString keyType = keyTypeName(serverKey);
    ssh_key_free(serverKey);

    switch (ssh_session_is_known_server(m_session)) {
    case SSH_KNOWN_HOSTS_OK:
        return SSH_OK;
    case SSH_KNOWN_HOSTS_CHANGED:
    // Here the server is recorded with a key of another type only. The presented key cannot be
    // matched with it, so the case ends like a changed key.
    case SSH_KNOWN_HOSTS_OTHER:
        NYX::writeDiagnosticLog(startupLog, QStringLiteral("LOGIN ssh host key mismatch server=%1 key=%2 %3")
                                                .arg(m_host, keyType, fingerprint));
        Q_EMIT error(tr("The host key of the server %1 does not match the key recorded for it. The "
                        "connection was ended: someone may be intercepting it, or the server was "
                        "reinstalled.\n\nPresented key: %2 %3")
                         .arg(m_host, keyType, fingerprint));
        return SSH_ERROR;
    // Either there is no known-hosts file yet, or it has no entry for this server; both lead to
    // the question.
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        if (!askHostKeyConfirmation(keyType, fingerprint)) {
            NYX::writeDiagnosticLog(startupLog,
                                    QStringLiteral("LOGIN ssh host key not confirmed server=%1").arg(m_host));
            return SSH_ERROR;
        }
        // Failing to record the key does not end the login, because the user has confirmed it for
        // this session. Without a record the question comes again at the next login.
        if (ssh_session_update_known_hosts(m_session) != SSH_OK) {
            NYX::writeDiagnosticLog(
                startupLog, QStringLiteral("LOGIN ssh host key not recorded: %1").arg(sessionError()));
        } else {
            NYX::writeDiagnosticLog(startupLog,
                                    QStringLiteral("LOGIN ssh host key recorded server=%1 key=%2 %3")
                                        .arg(m_host, keyType, fingerprint));
        }
        return SSH_OK;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        qDebug().noquote() << "SSH known hosts cannot be read: " + sessionError();
        return SSH_ERROR;
    }
}

bool NSSH::askHostKeyConfirmation(const QString &keyType, const QString &fingerprint)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&NSSH::hostKeyUnknown)))
        return false; // nobody can confirm the key
    {
        // The reset comes before the signal, since a directly connected slot may answer before the
        // emit returns and a later reset would discard that answer. The mutex is free during the
        // emit because answerHostKey() locks it and QMutex is not recursive.
        QMutexLocker gate(&m_gateMutex);
        m_hostKeyAnswer = HostKeyAnswer::Pending;
    }
    Q_EMIT hostKeyUnknown(m_host, keyType, fingerprint);
    QMutexLocker gate(&m_gateMutex);
    // The condition is shared with the launch gate and can wake without a cause, so the state is
    // tested again after each wake-up.
    while (m_hostKeyAnswer == HostKeyAnswer::Pending && !m_aborting)
        m_gateCondition.wait(&m_gateMutex);
    return m_hostKeyAnswer == HostKeyAnswer::Trusted && !m_aborting;
}

// Tries password, keyboard-interactive and public key in this order, as far as the server offers
// them, and stops at the first success. A refused method leads on to the next; authfailed is
// emitted only after the last one.
int NSSH::authenticate()
{
    if (!m_session) {
        qDebug() << "Session not established";
        debugError(12);
        return -1;
    }
    // The server names its methods in the reply to a login request, so this empty request must
    // come before the list is read.
    ssh_userauth_none(m_session, nullptr);
    const int methods = ssh_userauth_list(m_session, nullptr);
    qDebug().noquote() << "method: " + QString::number(methods);

    if (methods & SSH_AUTH_METHOD_PASSWORD) {
        const QByteArray password = m_password.toLocal8Bit();
        if (ssh_userauth_password(m_session, nullptr, password.constData()) == SSH_AUTH_SUCCESS) {
            // Set for the password method alone; fetchUpdateDescriptor() requires it because it
            // passes the same password on.
            m_passwordLoginDone = true;
            Q_EMIT authsuccess();
            return 0;
        }
    }
    if (methods & SSH_AUTH_METHOD_INTERACTIVE) {
        if (answerKeyboardInteractive() == SSH_AUTH_SUCCESS) {
            Q_EMIT authsuccess();
            return 0;
        }
    }
    if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
        const int rc = ssh_userauth_publickey_auto(m_session, nullptr, nullptr);
        if (rc == SSH_AUTH_SUCCESS) {
            Q_EMIT authsuccess();
            return 0;
        }
        if (rc == SSH_AUTH_ERROR)
            qDebug().noquote() << "AUTH ERROR ON PUBLICKEY" << sessionError();
    }
    const int offered = SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE | SSH_AUTH_METHOD_PUBLICKEY;
    // Separates a server that offers none of the three methods from a refused login. The value is
    // a bit mask, so the message shows the sum of the offered bits.
    if (!(methods & offered)) {
        debugError(13);
        Q_EMIT error(
            QStringLiteral("SSH Method \"%1\" is not supported. Please contact KORVEL.").arg(methods));
        return -1;
    }
    Q_EMIT authfailed(1, QString());
    return -1;
}

// SSH_AUTH_INFO stands for one round of prompts. The answers of a round are stored one by one, and
// the next ssh_userauth_kbdint() call sends them and returns either a new round or the final
// result. A server that asks for a password and then for a code may need two rounds.
int NSSH::answerKeyboardInteractive()
{
    const QByteArray password = m_password.toLocal8Bit();
    int rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
    while (rc == SSH_AUTH_INFO) {
        const char *name = ssh_userauth_kbdint_getname(m_session);
        const char *instruction = ssh_userauth_kbdint_getinstruction(m_session);
        if (name && *name)
            std::printf("%s\n", name);
        if (instruction && *instruction)
            std::printf("%s\n", instruction);
        std::fflush(stdout);
        const int prompts = ssh_userauth_kbdint_getnprompts(m_session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            const char *prompt = ssh_userauth_kbdint_getprompt(m_session, unsigned(i), &echo);
            if (!prompt)
                break; // the server is asked again
            char answer[consoleAnswerBytes];
            std::memset(answer, 0, sizeof answer);
            int answerRc;
            // Only a hidden prompt containing exactly "Password:" gets the login password;
            // "password:" in lower case goes to the console. There, visible prompts are read with
            // fgets and hidden ones with ssh_getpass, which does not show the typing.
            if (!echo && std::strstr(prompt, "Password:")) {
                answerRc = ssh_userauth_kbdint_setanswer(m_session, unsigned(i), password.constData());
            } else if (echo) {
                std::printf("%s", prompt);
                std::fflush(stdout);
                if (!std::fgets(answer, consoleAnswerBytes, stdin))
                    return -1;
                // Cuts the line end that fgets keeps: "1234\n" becomes "1234". Otherwise it would
                // be sent as part of the answer.
                answer[std::strcspn(answer, "\r\n")] = '\0';
                answerRc = ssh_userauth_kbdint_setanswer(m_session, unsigned(i), answer);
            } else {
                if (ssh_getpass(prompt, answer, sizeof answer, 0, 0) < 0)
                    return -1;
                answerRc = ssh_userauth_kbdint_setanswer(m_session, unsigned(i), answer);
            }
            std::memset(answer, 0, sizeof answer);
            if (answerRc < 0)
                return -1;
        }
        rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
    }
    return rc;
}

void NSSH::fetchUpdateDescriptor()
{
    // The manifest is fetched only over the server's SFTP port.
    if (m_port != NYX::DeploymentSettings::load().sftpPort() || !m_passwordLoginDone)
        return;
    QElapsedTimer stopwatch;
    stopwatch.start();
    NYX::UpdateManifestFetch fetch;
    {
        QMutexLocker lock(m_sessionMutex.get());
        fetch = NYX::fetchUpdateManifest(m_session, m_user, m_password, m_host);
    }
    QString line = QStringLiteral("LOGIN ssh update fetch ok=%1 total=%2ms")
                       .arg(fetch.ok ? 1 : 0)
                       .arg(stopwatch.elapsed());
    line +=
        fetch.ok ? QStringLiteral(" file=") + fetch.fileName : QStringLiteral(" error=") + fetch.errorText;
    NYX::writeDiagnosticLog(startupLog, line);
    // A failed fetch is only logged: manifestSource() stays empty and the login goes on.
    if (fetch.ok) {
        QMutexLocker lock(&m_manifestMutex);
        m_manifestSource = QStringLiteral("sftp:%1:%2").arg(m_host, fetch.fileName);
    }
}

// True when the launch may go on, false when it was cancelled.
bool NSSH::waitAtLaunchGate()
{
    {
        QMutexLocker gate(&m_gateMutex);
        m_allow = false;
        m_cancel = false;
    }
    // Emitted while the gate mutex is free, because allowLaunch() and cancelLaunch() lock it. An
    // answer given before the wait begins stays in the flags, and the loop then does not wait at
    // all.
    Q_EMIT readyToLaunch(m_command);
    QMutexLocker gate(&m_gateMutex);
    while (!m_allow && !m_cancel)
        m_gateCondition.wait(&m_gateMutex);
    return m_allow;
}

// Opens a shell, writes the port and the command into it, and then holds the session until the
// channel ends or m_stop is set. The return value is 0, -1 or a libssh code; run() tears down in
// each case.
int NSSH::execute(int forwardedPort)
{
    if (!m_session) {
        qDebug() << "Session not established";
        debugError(15);
        return -1;
    }
    ssh_channel channel;
    {
        QMutexLocker lock(m_sessionMutex.get());
        channel = ssh_channel_new(m_session);
    }
    if (!channel)
        return -1;
    int rc = ssh_channel_open_session(channel);
    if (rc != SSH_OK) {
        qDebug() << "Channel cannot open at Execute";
        ssh_channel_free(channel);
        debugError(16);
        return rc;
    }
    // The terminal and LANG have to be requested before the shell starts. Neither is essential, so
    // a refusal is only noted.
    if (ssh_channel_request_pty_size(channel, "xterm", ptyColumns, ptyRows) != SSH_OK)
        qDebug() << "Cannot change PTY size";
    if (ssh_channel_request_env(channel, "LANG", remoteLang) == SSH_OK)
        Q_EMIT enviorment_set();
    else
        qDebug().noquote() << "LANG not accepted by the server: " + sessionError();
    rc = ssh_channel_request_shell(channel);
    if (rc != SSH_OK) {
        ssh_channel_close(channel);
        ssh_channel_free(channel);
        debugError(17);
        return rc;
    }
    char buffer[firstOutputBytes + 1];
    // Blocks until the shell sends its first output or ends, so the command is not written before
    // the shell has responded. The text itself is overwritten by the next read.
    int lastRead = ssh_channel_read(channel, buffer, firstOutputBytes, 0);

    m_forwarder = new HilfeChatForward(m_session, m_sessionMutex);
    m_forwarder->start(QThread::currentThread()->priority());

    // A setting of 30 gives 30000 ms, and the upper bound of 600 seconds stays far inside int.
    // With 0 the keep-alive is off.
    const int keepAliveMs = NYX::keepAliveSeconds() * 1000;
    QElapsedTimer keepAlive;
    keepAlive.start();

    const QString notFound = m_command + QStringLiteral(": command not found");
    bool firstPass = true;
    for (;;) {
        {
            // The mutex is taken in short blocks and released before the sleep, so the tunnels can
            // use the session in between.
            QMutexLocker lock(m_sessionMutex.get());
            if (!ssh_channel_is_open(channel) || ssh_channel_is_eof(channel))
                break;
        }
        if (m_stop.load() != 0)
            break;
        {
            QMutexLocker lock(m_sessionMutex.get());
            // A blocking read would hold the mutex for as long as the shell is silent and stall
            // the tunnels.
            lastRead = ssh_channel_read_nonblocking(channel, buffer, shellReadBytes, 0);
        }
        // An SSH ignore message has no effect on the server but keeps the connection from looking
        // idle. The timer restarts even when nothing was sent, so the next try is a full interval
        // away.
        if (keepAliveMs > 0 && keepAlive.elapsed() >= keepAliveMs) {
            QMutexLocker lock(m_sessionMutex.get());
            if (ssh_is_connected(m_session))
                ssh_send_ignore(m_session, keepAliveText);
            keepAlive.restart();
        }
        if (lastRead > 0) {
            // The length is passed because libssh does not end the buffer with a zero.
            const QString output = QString::fromUtf8(buffer, lastRead);
            qDebug().noquote() << output;
            if (output.contains(notFound))
                Q_EMIT commandnotfound(0, m_command);
        }
        // The command is sent once. Port 40123 and the command "app" give "export
        // AFGLPORT=40123\napp\n", which is 26 bytes.
        if (firstPass) {
            firstPass = false;
            QByteArray input;
            if (forwardedPort > 0)
                input += QStringLiteral("export AFGLPORT=%1\n").arg(forwardedPort).toLatin1();
            input += m_command.toLocal8Bit();
            input += '\n';
            // Tested before anything is written, so the shell does not get part of a command.
            // Encoded bytes count, not characters: 999 pass, 1000 do not.
            if (input.size() > maxShellInputBytes) {
                NYX::writeDiagnosticLog(startupLog,
                                        QStringLiteral("LOGIN ssh command too long bytes=%1 max=%2")
                                            .arg(input.size())
                                            .arg(maxShellInputBytes));
                Q_EMIT error(tr("The application command is too long (at most %1 bytes with the port line).")
                                 .arg(maxShellInputBytes));
                break;
            }
            {
                QMutexLocker lock(m_sessionMutex.get());
                ssh_channel_write(channel, input.constData(), uint32_t(input.size()));
                // Tells the shell that no input follows, so it can exit once the command returns.
                // Output can still be read afterwards.
                ssh_channel_send_eof(channel);
            }
            Q_EMIT command_executed(m_command);
            // Locks the session mutex itself, so the block above must have released it.
            requestNewThread();
        }
        QThread::msleep(shellPassMs);
    }

    {
        // stopTunnels() does not lock by itself. Its tunnels then find no session and leave their
        // loops.
        QMutexLocker lock(m_sessionMutex.get());
        stopTunnels();
    }
    static const char logout[] = "\nlogout\n";
    ssh_channel_write(channel, logout, uint32_t(std::strlen(logout)));
    const int eofRc = ssh_channel_send_eof(channel);
    ssh_channel_close(channel);
    ssh_channel_free(channel);
    // Still holds the result of the last read, so a loop that ended on a read error is reported as
    // a failure.
    if (lastRead == SSH_ERROR) {
        debugError(18);
        return -1;
    }
    if (eofRc == SSH_ERROR) {
        debugError(19);
        return -1;
    }
    return 0;
}

void NSSH::requestNewThread()
{
    // The mutex also guards the tunnel list and the counter, because this method runs on the
    // session thread and on the GUI thread. It keeps teardown() from freeing the session while a
    // tunnel is being created.
    QMutexLocker lock(m_sessionMutex.get());
    if (!m_session || m_stop.load() != 0)
        return; // the login is over; no program will come any more
    auto *tunnel = new SSHTunnel(m_session, m_sessionMutex);
    tunnel->setObjectName(QString::number(m_tunnelCounter));
    ++m_tunnelCounter;
    // Each accepted program asks for the next tunnel: with three programs connected, a fourth
    // tunnel waits. The connections are made before start(), as a quick signal would otherwise be
    // lost.
    connect(tunnel, &SSHTunnel::bound, this, &NSSH::requestNewThread, Qt::QueuedConnection);
    connect(tunnel, &SSHTunnel::unBound, this, &NSSH::deleteThread, Qt::QueuedConnection);
    // The tunnel has no parent, so the destructor finds it through this list.
    m_tunnels.append(tunnel);
    tunnel->start(QThread::NormalPriority);
}

void NSSH::deleteThread()
{
    // Deletes nothing; the tunnels are released in the destructor. A tunnel emits unBound after
    // its closeAllScreenHandler() call, so the count is read after that call.
    if (ScreenHandlerList::count() == 0)
        m_stop.store(1);
}

void NSSH::stopTunnels()
{
    detachWorkers();
}

// Caller holds the session mutex.
void NSSH::detachWorkers()
{
    // Runs from execute(), teardown() and the destructor, so it must cope with tunnels that are
    // already detached or deleted.
    for (const QPointer<SSHTunnel> &tunnel : std::as_const(m_tunnels)) {
        if (tunnel)
            tunnel->clearSession();
    }
    if (m_forwarder) {
        m_forwarder->clearSession();
        m_forwarder->quit();
    }
}

void NSSH::teardown()
{
    // One lock covers detaching, disconnecting and freeing, so a tunnel that gets the mutex
    // afterwards finds its reference null. The null m_session then also makes requestNewThread()
    // return early.
    QMutexLocker lock(m_sessionMutex.get());
    detachWorkers();
    if (m_session) {
        if (ssh_is_connected(m_session))
            ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
}
