/*
 * Fetches one file over SFTP, either as a thread that builds its own SSH session or on a session
 * the caller passes to download(). In a thread, run() takes the steps in a fixed order: connect,
 * check the host key, log in, download. A failing step ends the chain, and the session and then
 * the socket are released at the end. The download keeps a queue of read requests in flight but
 * writes their answers strictly in file order. Progress and the cancel flag are atomics shared
 * with other threads; the error text and exit code are plain fields, to be read after the transfer
 * ends.
 */
#include "core/update/scpconnector.h"

#include "core/incident/deploymentsettings.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/crashhandler.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <fcntl.h>

#include <libssh/sftp.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace NYX {

namespace {

// Used twice in connectHost: as seconds for the session's own waits, and times 1000, so 30000 ms,
// for the TCP connect. The two limits run one after the other, not as one total.
constexpr long connectTimeoutSeconds = 30;

QString sshError(ssh_session session)
{
    return QString::fromLocal8Bit(ssh_get_error(session));
}

} // namespace

// Holds what one download has open. There is no destructor that frees the SFTP handles, so an exit
// taken after sftp_new succeeded has to go through closeRemote(). The local QFile closes itself.
struct ScpConnector::Transfer
{
    ssh_session session = nullptr;
    sftp_session sftp = nullptr;
    sftp_file remote = nullptr;
    QFile local;

    // The file handle goes before the SFTP session it belongs to. Both pointers are nulled, so a
    // second call, or one made before a file was opened, does nothing more.
    void closeRemote()
    {
        if (remote)
            sftp_close(remote);
        remote = nullptr;
        if (sftp)
            sftp_free(sftp);
        sftp = nullptr;
    }
};

ScpConnector::ScpConnector(const QString &user, const QString &password, const QString &host,
                           const QString &file)
    : m_user(user)
    , m_password(password)
    , m_host(host)
    , m_localDir(writableTmpDir())
    , m_fileName(file)
{
    const DeploymentSettings settings = DeploymentSettings::load();
    m_remoteDir = settings.sftpProgramFolder();
    m_port = settings.sftpPort();
}

ScpConnector::~ScpConnector()
{
    // The thread uses this object's members, so destruction has to block until run() has returned.
    // This does not cancel: without an earlier cancel() it waits for the transfer to end by
    // itself. It returns at once for a thread that was never started.
    wait();
}

void ScpConnector::cancel()
{
    // The flag goes first and covers the phases that poll it, such as the connect slices and the
    // download loop. The shutdown then wakes a call that is already blocked on the socket and
    // cannot see the flag. Relaxed order is enough, as no other data is published through the
    // flag.
    m_cancelled.store(true, std::memory_order_relaxed);
    m_socket.interrupt();
}

QString ScpConnector::localNameFor(const QString &remoteName)
{
    return remoteName.startsWith(QLatin1String("nyx5update")) ? QStringLiteral("nyx.xml") : remoteName;
}

QString ScpConnector::localPath() const
{
    // Built from the current m_fileName, so the result can change when download() falls back to
    // its alternative name.
    return m_localDir + QLatin1Char('/') + localNameFor(m_fileName);
}

bool ScpConnector::connectHost(ssh_session session)
{
    // The byte arrays are named locals because the option calls take raw pointers into them; the
    // numeric options likewise go by address, with the exact type libssh expects (unsigned int for
    // the port, long for the time-out).
    const QByteArray host = m_host.toLocal8Bit();
    const QByteArray user = m_user.toLocal8Bit();
    const QByteArray sshDir = QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/.ssh")).toLocal8Bit();
    const int verbosity = 0;
    const unsigned int port = unsigned(m_port);
    const long timeout = connectTimeoutSeconds;
    const int noDelay = 1;
    ssh_options_set(session, SSH_OPTIONS_SSH_DIR, sshDir.constData());
    ssh_options_set(session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(session, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(session, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
    ssh_options_set(session, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
    if (ssh_options_set(session, SSH_OPTIONS_NODELAY, &noDelay) != SSH_OK)
        qDebug().noquote() << "[SSH] TCP_NODELAY not set: " + sshError(session);
    // run() prefers this text over the session's own message when it is not empty, so a leftover
    // from an earlier attempt would hide the real reason.
    m_connectError.clear();
    // The TCP connect is made here, in slices that look at the cancel flag; the session then runs on
    // that socket (host and port above still name the server for the known-hosts check).
    if (!m_socket.connectTo(m_host, m_port, int(connectTimeoutSeconds * 1000), m_cancelled)) {
        m_connectError = m_socket.errorText();
        qDebug().noquote() << "[SSH] connect to host failed: " + m_connectError;
        return false;
    }
    // The descriptor must be set before ssh_connect; libssh then runs the handshake on this
    // connected socket instead of opening one itself, which is what lets interrupt() reach the
    // session.
    socket_t fd = m_socket.descriptor();
    if (ssh_options_set(session, SSH_OPTIONS_FD, &fd) != SSH_OK || ssh_connect(session) != SSH_OK) {
        qDebug().noquote() << "[SSH] connect to host failed: " + sshError(session);
        return false;
    }
    // Checked before any login, so the password is not sent to a server whose key is not already
    // known.
    const ssh_known_hosts_e known = ssh_session_is_known_server(session);
    if (known != SSH_KNOWN_HOSTS_OK) {
        qDebug().noquote() << QStringLiteral("[SSH] host key of %1 not accepted (state %2)")
                                  .arg(m_host)
                                  .arg(int(known));
        m_connectError = known == SSH_KNOWN_HOSTS_ERROR ? QStringLiteral("the known hosts cannot be read")
                                                        : QStringLiteral("the host key of the server is not known "
                                                                         "or has changed");
        return false;
    }
    return true;
}

bool ScpConnector::authenticate(ssh_session session)
{
    // The "none" attempt is made for its reply: the server's refusal carries the methods it
    // accepts, and ssh_userauth_list has nothing to report before that.
    ssh_userauth_none(session, nullptr);
    const int methods = ssh_userauth_list(session, nullptr);
    qDebug().noquote() << "method: " + QString::number(methods);
    // The list is a bit mask. With password (2) and public key (4) offered it is 6, and 6 & 2 is
    // non-zero, so the login goes on.
    if (!(methods & SSH_AUTH_METHOD_PASSWORD))
        return false;
    const QByteArray password = m_password.toLocal8Bit();
    // The null user name makes libssh use the user set in connectHost. Any result other than full
    // success, including a partial one that asks for a further method, counts as failed.
    if (ssh_userauth_password(session, nullptr, password.constData()) == SSH_AUTH_SUCCESS) {
        qDebug() << "auth success";
        return true;
    }
    qDebug() << "auth failed";
    return false;
}

void ScpConnector::run()
{
    NYX::Platform::installThreadSignalStack();
    ssh_session session = ssh_new();
    if (!session) {
        m_errorText = QStringLiteral("connect to %1 failed: %2").arg(m_host, QStringLiteral("no session"));
        m_exitCode = 1;
        return;
    }
    if (!connectHost(session)) {
        m_errorText = QStringLiteral("connect to %1 failed: %2")
                          .arg(m_host, m_connectError.isEmpty() ? sshError(session) : m_connectError);
        m_exitCode = 1;
    } else if (isCancelled()) {
        // A cancel that arrives after the connect succeeded is caught here, before the password is
        // sent.
        m_errorText = QStringLiteral("connect to %1 failed: %2").arg(m_host, QStringLiteral("cancelled"));
        m_exitCode = 1;
    } else if (!authenticate(session)) {
        m_errorText = QStringLiteral("authentication at %1 failed").arg(m_host);
        m_exitCode = 1;
    } else if (!download(session)) {
        // Just the exit code is set, because download() has already filled m_errorText.
        m_exitCode = 1;
    }
    // The session still uses the descriptor, so it is ended and freed before the socket is closed.
    // Closing first could leave it working on a number the system has handed to another file.
    ssh_disconnect(session);
    ssh_free(session);
    m_socket.close();
}

// Common exit for failures after the local file was opened. The reason arrives as finished text,
// so closing the remote side cannot replace the session message it came from. It returns false so
// that callers can return its result directly.
bool ScpConnector::readError(Transfer &transfer, const QString &reason)
{
    m_errorText =
        QStringLiteral("read error after %1 of %2 bytes: %3").arg(bytesDone()).arg(bytesTotal()).arg(reason);
    transfer.closeRemote();
    transfer.local.close();
    transfer.local.remove();
    return false;
}

bool ScpConnector::download(ssh_session session, const QString &alternativeName)
{
    Transfer transfer;
    transfer.session = session;

    // Large enough for any answer: no request is longer than chunkSize, and a repeated request
    // covers just the rest of an earlier one.
    std::vector<char> buffer(static_cast<size_t>(chunkSize));

    transfer.sftp = sftp_new(session);
    if (!transfer.sftp) {
        qDebug().noquote() << "Error allocating SFTP session: " + sshError(session);
        m_errorText = QStringLiteral("SFTP session failed: %1").arg(sshError(session));
        return false;
    }
    if (sftp_init(transfer.sftp) != SSH_OK) {
        const int code = sftp_get_error(transfer.sftp);
        qDebug().noquote() << "Error initializing SFTP session: " + QString::number(code);
        m_errorText = QStringLiteral("SFTP init failed: %1").arg(code);
        transfer.closeRemote();
        return false;
    }

    QString remotePath = m_remoteDir + m_fileName;
    transfer.remote = sftp_open(transfer.sftp, remotePath.toLocal8Bit().constData(), O_RDONLY, 0);
    if (!transfer.remote && !alternativeName.isEmpty()) {
        // The member itself is replaced, so the local path and openedName() follow the file that
        // was really opened.
        m_fileName = alternativeName;
        remotePath = m_remoteDir + m_fileName;
        transfer.remote = sftp_open(transfer.sftp, remotePath.toLocal8Bit().constData(), O_RDONLY, 0);
    }
    if (!transfer.remote) {
        qDebug().noquote() << "Can't open file for reading: " + remotePath + " - SSH Error: " + sshError(session);
        m_errorText = QStringLiteral("cannot open %1 on server: %2").arg(remotePath, sshError(session));
        transfer.closeRemote();
        return false;
    }

    m_openedName = m_fileName;
    // The size is asked of the open handle rather than the path, so it belongs to the file being
    // read even if the name is replaced on the server meanwhile.
    sftp_attributes attributes = sftp_fstat(transfer.remote);
    if (!attributes) {
        m_errorText = QStringLiteral("cannot read size of %1 on server").arg(remotePath);
        transfer.closeRemote();
        return false;
    }
    m_bytesTotal.store(qint64(attributes->size), std::memory_order_relaxed);
    sftp_attributes_free(attributes);

    transfer.local.setFileName(localPath());
    // Opened last, after the remote file and its size are known, so the failures above leave an
    // existing local copy untouched. From here on truncation has destroyed the old content.
    if (!transfer.local.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_errorText = QStringLiteral("cannot write %1").arg(transfer.local.fileName());
        transfer.closeRemote();
        return false;
    }

    // One read that has been sent but not yet collected. Offset and length are kept so that the
    // missing rest can be asked for after a short answer.
    struct Request
    {
        int id;
        quint64 offset;
        quint32 length;
    };
    std::deque<Request> pending;
    quint64 offset = 0;
    qint64 chunk = chunkSize;
    const quint64 total = quint64(bytesTotal());
    qint64 done = bytesDone();

    // Sends one read without waiting for its data. The seek is needed each time because a repeated
    // request moves the handle's position back, away from where the next new block starts. The
    // front flag puts such a repeat ahead of the later blocks.
    const auto request = [&](quint64 at, quint32 length, bool front) {
        if (sftp_seek64(transfer.remote, at) < 0)
            return false;
        const int id = sftp_async_read_begin(transfer.remote, length);
        if (id < 0)
            return false;
        const Request entry{id, at, length};
        if (front)
            pending.push_front(entry);
        else
            pending.push_back(entry);
        return true;
    };

    for (;;) {
        // Tops the queue up to 16 requests. A file of 600000 bytes gives blocks at 0 and 261120 of
        // 261120 bytes each, and one at 522240 of 77760. An empty file queues nothing and leaves
        // the loop at once.
        while (int(pending.size()) < maxRequestsInFlight && offset < total) {
            const quint32 length = quint32(std::min<quint64>(quint64(chunk), total - offset));
            if (!request(offset, length, false))
                return readError(transfer, sshError(session));
            offset += length;
        }
        if (pending.empty())
            break;
        if (isCancelled())
            return readError(transfer, QStringLiteral("cancelled"));
        const Request front = pending.front();
        pending.pop_front();
        const int received = sftp_async_read(transfer.remote, buffer.data(), front.length, uint32_t(front.id));
        if (received == 0)
            return readError(transfer, QStringLiteral("the file ended early"));
        if (received < 0)
            return readError(transfer, sshError(session));
        // The data is appended without a seek, which is correct because the queue front is the
        // next piece of the file in order.
        if (transfer.local.write(buffer.data(), received) != received) {
            m_errorText = QStringLiteral("write error after %1 bytes (disk full?): %2")
                              .arg(done)
                              .arg(transfer.local.fileName());
            transfer.closeRemote();
            transfer.local.close();
            transfer.local.remove();
            return false;
        }
        done += received;
        // Stored before the signal, so a directly connected listener reads the new count.
        m_bytesDone.store(done, std::memory_order_relaxed);
        Q_EMIT bytesChanged();
        // A server may answer with less than was asked. If 65536 of 261120 bytes arrive, later
        // blocks shrink to 65536, and the remaining 195584 bytes are requested at the front of the
        // queue, since they must be written before the blocks already waiting. The shrinking stops
        // at minChunkSize.
        if (quint32(received) < front.length) {
            chunk = std::min<qint64>(chunk, std::max<qint64>(received, minChunkSize));
            if (!request(front.offset + quint64(received), front.length - quint32(received), true))
                return readError(transfer, sshError(session));
        }
    }

    // The end check: nothing may follow the announced size.
    if (sftp_seek64(transfer.remote, total) < 0)
        return readError(transfer, sshError(session));
    char probe = 0;
    // Zero, the end of the file, is the wanted answer here; one byte received means the server's
    // file is longer than the size read at the start.
    const ssize_t beyond = sftp_read(transfer.remote, &probe, 1);
    if (beyond < 0)
        return readError(transfer, sshError(session));
    if (beyond > 0)
        return readError(transfer, QStringLiteral("the file on the server grew while it was read"));

    // Written data may still sit in Qt's buffer, so a full disk can first show up at this flush.
    const bool flushed = transfer.local.flush();
    transfer.local.close();
    if (!flushed || transfer.local.error() != QFileDevice::NoError || done != bytesTotal()) {
        m_errorText = QStringLiteral("incomplete: %1 of %2 bytes written to %3")
                          .arg(done)
                          .arg(bytesTotal())
                          .arg(transfer.local.fileName());
        transfer.closeRemote();
        transfer.local.remove();
        return false;
    }
    // Closed directly rather than through closeRemote(), because the result matters here. The
    // pointer is then nulled so that closeRemote() does not close the handle a second time.
    const int closed = sftp_close(transfer.remote);
    transfer.remote = nullptr;
    if (closed != SSH_NO_ERROR) {
        qDebug().noquote() << "Can't close the read file: " + sshError(session);
        m_errorText = QStringLiteral("SFTP close failed: %1").arg(sshError(session));
        transfer.closeRemote();
        return false;
    }
    transfer.closeRemote();
    return true;
}

} // namespace NYX
