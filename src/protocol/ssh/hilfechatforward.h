#pragma once

#include "protocol/ssh/sshsessionmutex.h"

#include <QList>
#include <QPointer>
#include <QThread>

#include <libssh/libssh.h>

#include <atomic>

class QTcpServer;
class QTcpSocket;
class QTimer;

// Makes the server's help-chat service (its local port 8771) reachable from this client: listens on an
// ephemeral port of 127.0.0.1, forwards every connection there through the login's SSH session to the
// server's 127.0.0.1:8771 and publishes its local port to the help-chat client. Every libssh call takes
// the login's session mutex.
class HilfeChatForward : public QThread
{
    Q_OBJECT
public:
    static constexpr int helpChatServerPort = 8771;
    static constexpr int pumpIntervalMs = 10;
    static constexpr int readsPerTick = 4;
    static constexpr int readChunkBytes = 16384;

    HilfeChatForward(ssh_session session, SshSessionMutex sessionMutex, QObject *parent = nullptr);
    ~HilfeChatForward() override;

    // The login tears down: no libssh call any more. Caller holds the session mutex.
    void clearSession();

    // The local port while the forwarder listens, else 0.
    int localPort() const { return m_localPort.load(); }

protected:
    void run() override;

private:
    struct PendingConnection
    {
        QPointer<QTcpSocket> socket;
        ssh_channel channel = nullptr;
        bool open = false;
    };

    void acceptHelpChatConnections();
    void pump();
    bool pumpOpenConnection(PendingConnection &connection);
    static void closeSocket(PendingConnection &connection);

    std::atomic<ssh_session> m_session;
    SshSessionMutex m_sessionMutex;
    std::atomic<int> m_localPort{0};

    // Forwarder thread only.
    QTcpServer *m_server = nullptr;
    QTimer *m_pumpTimer = nullptr;
    QList<PendingConnection> m_connections;
    bool m_refusalLogged = false;
};
