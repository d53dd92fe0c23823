/*
 * Runs a local TCP server in its own thread and copies bytes between each accepted socket and an
 * SSH channel of the login session. run() owns the server and the timer; new connections get a
 * channel and start the timer, and each pump() tick opens channels, moves data and removes
 * finished pairs. The session is shared, so libssh is called under the session mutex, and the
 * session pointer is read again after each locking because clearSession() may have emptied it.
 */
#include "protocol/ssh/hilfechatforward.h"

#include "core/log/diagnosticlog.h"
#include "core/platform/crashhandler.h"
#include "protocol/ssh/helpchatport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char *const helpChatHost = "127.0.0.1";

} // namespace

HilfeChatForward::HilfeChatForward(ssh_session session, SshSessionMutex sessionMutex, QObject *parent)
    : QThread(parent)
    , m_session(session)
    , m_sessionMutex(std::move(sessionMutex))
{
}

HilfeChatForward::~HilfeChatForward()
{
    // run() uses the members, so the thread must end before they are destroyed. The caller must
    // not hold the session mutex: a pump() waiting for it could not return to the event loop.
    quit();
    wait();
}

void HilfeChatForward::clearSession()
{
    m_session.store(nullptr);
}

void HilfeChatForward::run()
{
    NYX::Platform::installThreadSignalStack();
    // Created inside run() so that the server, its sockets and the timer belong to this thread.
    QTcpServer server;
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                                QStringLiteral("LOGIN ssh help chat: no local port: ") +
                                    server.errorString());
        return;
    }
    const int port = server.serverPort();
    QTimer pumpTimer;
    pumpTimer.setInterval(pumpIntervalMs);
    m_server = &server;
    m_pumpTimer = &pumpTimer;
    // With the server as context the lambda runs in this thread; the HilfeChatForward object
    // itself belongs to the thread that created it.
    connect(&server, &QTcpServer::newConnection, &server, [this] { acceptHelpChatConnections(); });
    connect(&pumpTimer, &QTimer::timeout, &pumpTimer, [this] { pump(); });

    m_localPort.store(port);
    HelpChatPort::publish(port, 0);
    exec();
    HelpChatPort::publish(0, port);
    m_localPort.store(0);

    // The session and with it every channel may be gone already; only the local sockets are closed here.
    for (PendingConnection &connection : m_connections) {
        if (connection.socket)
            connection.socket->abort();
        delete connection.socket.data();
    }
    m_connections.clear();
    m_server = nullptr;
    m_pumpTimer = nullptr;
}

void HilfeChatForward::acceptHelpChatConnections()
{
    QMutexLocker lock(m_sessionMutex.get());
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ssh_session session = m_session.load();
        ssh_channel channel = session ? ssh_channel_new(session) : nullptr;
        if (!channel) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.append({socket, channel, false});
    }
    if (!m_connections.isEmpty() && !m_pumpTimer->isActive())
        m_pumpTimer->start();
}

void HilfeChatForward::closeSocket(PendingConnection &connection)
{
    QTcpSocket *socket = connection.socket;
    if (!socket)
        return;
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes still buffered for the client are sent before the socket closes, so the socket is
        // deleted only once it is disconnected.
        socket->disconnectFromHost();
    } else {
        socket->deleteLater();
    }
    connection.socket = nullptr;
}

// True when the connection failed.
bool HilfeChatForward::pumpOpenConnection(PendingConnection &connection)
{
    QTcpSocket *socket = connection.socket;
    if (socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->readAll();
        // A short write counts as a failure, because the bytes were already taken from the socket
        // and are not kept for another try.
        if (ssh_channel_write(connection.channel, bytes.constData(), uint32_t(bytes.size())) < bytes.size())
            return true;
    }
    char buffer[readChunkBytes];
    // Reads at most 4 x 16384 = 65536 bytes per connection and tick, so one busy channel does not
    // keep the mutex from the others.
    for (int i = 0; i < readsPerTick; ++i) {
        const int count = ssh_channel_read_nonblocking(connection.channel, buffer, readChunkBytes, 0);
        if (count < 0)
            return true;
        if (count == 0) {
            if (ssh_channel_is_eof(connection.channel) || !ssh_channel_is_open(connection.channel))
                return true;
            break;
        }
        socket->write(buffer, count);
    }
    return socket->state() != QAbstractSocket::ConnectedState;
}

void HilfeChatForward::pump()
{
    QMutexLocker lock(m_sessionMutex.get());
    ssh_session session = m_session.load();
    if (!session) {
        m_pumpTimer->stop();
        return;
    }
    // Runs backwards so that removeAt(i) does not shift entries still to be visited.
    for (qsizetype i = m_connections.size() - 1; i >= 0; --i) {
        PendingConnection &connection = m_connections[i];
        bool failed = false;
        bool refusedNow = false;
        if (!connection.open) {
            // Non-blocking, so an unanswered open returns SSH_AGAIN and is repeated at the next
            // tick instead of holding the mutex while waiting.
            ssh_set_blocking(session, 0);
            const int rc = ssh_channel_open_forward(connection.channel, helpChatHost, helpChatServerPort,
                                                    helpChatHost, int(m_server->serverPort()));
            ssh_set_blocking(session, 1);
            if (rc == SSH_OK) {
                connection.open = true;
            } else if (rc != SSH_AGAIN) {
                failed = true;
                refusedNow = true;
                if (!m_refusalLogged) {
                    m_refusalLogged = true;
                    NYX::writeDiagnosticLog(
                        QStringLiteral("startup.log"),
                        QStringLiteral("LOGIN ssh help chat: channel to 127.0.0.1:%1 refused: %2")
                            .arg(helpChatServerPort)
                            .arg(QString::fromLocal8Bit(ssh_get_error(session))));
                }
            }
        }
        if (connection.open && connection.socket) {
            failed = pumpOpenConnection(connection) || failed;
        } else if (!connection.open && connection.socket &&
                   connection.socket->state() != QAbstractSocket::ConnectedState) {
            failed = true;
        }

        bool remove = false;
        // The client left before the channel opened: its entry was kept without a socket until the
        // open was answered.
        if (connection.open && !connection.socket) {
            remove = true;
        } else if (failed) {
            closeSocket(connection);
        }
        if (!remove) {
            if (connection.open) {
                if (!connection.socket) {
                    if (ssh_channel_is_open(connection.channel))
                        ssh_channel_close(connection.channel);
                    remove = true;
                }
            } else if (refusedNow) {
                // A refused channel was not opened, so it is freed without a close.
                remove = true;
            }
        }
        if (remove) {
            ssh_channel_free(connection.channel);
            m_connections.removeAt(i);
        }
    }
    if (m_connections.isEmpty())
        m_pumpTimer->stop();
}
