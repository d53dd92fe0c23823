#pragma once

#include "protocol/engine/inputlimit.h"
#include "protocol/ssh/sshsessionmutex.h"
#include "protocol/ssh/sshwakeup.h"

#include <QStringList>
#include <QThread>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <atomic>

class ProtocolHandler;

// Serves one 4GL program of an SSH login: waits for the program's connection to arrive through the
// login's reverse forward, feeds what the program sends to a protocol handler of its own and writes the
// handler's replies back into the forwarded channel. Every libssh call takes the login's session mutex.
// A tunnel serves exactly one connection and is never restarted.
class SSHTunnel : public QThread
{
    Q_OBJECT
public:
    // Bytes read from the channel per call.
    static constexpr int readChunkBytes = 255;
    // The most bytes one read collects before the worker gets them.
    static constexpr qsizetype collectLimitBytes = 1024 * 1024;
    // Pause between the end of the program's connection and the release of its screen controllers.
    static constexpr int endPauseMs = 1000;
    // Longest idle wait before a tunnel looks again without being woken (a safety net: the socket, the
    // channel's data and queued replies wake it at once).
    static constexpr int acceptPollMs = 100;
    static constexpr int servePollMs = 100;

    SSHTunnel(ssh_session session, SshSessionMutex sessionMutex, QObject *parent = nullptr);
    ~SSHTunnel() override;

    // The login tears down: the tunnel ends its loops. Caller holds the session mutex.
    void clearSession();

    ProtocolHandler *protocolHandler() const { return m_handler; }

    // The bytes of one reply as they go into the channel: the text and "\n", UTF-8 when the code set
    // names UTF-8, else Latin-1.
    static QByteArray encodeReply(const QString &reply, const QString &serverCodeSet);

public Q_SLOTS:
    // Queues one reply (any thread); the serving loop writes it.
    void sendData(const QString &reply);

Q_SIGNALS:
    void bound();
    void unBound();

protected:
    void run() override;

private:
    enum class ReadResult { Data, Empty, SessionGone };

    bool acceptConnection();
    bool channelUsable();
    ReadResult readAvailable(QByteArray &collected, int &socketFd);
    bool writeQueued();
    void closeChannel();
    void watchChannel();

    static int onChannelData(ssh_session, ssh_channel, void *, uint32_t, int, void *userdata);
    static void onChannelEvent(ssh_session, ssh_channel, void *userdata);

    std::atomic<ssh_session> m_session;
    SshSessionMutex m_sessionMutex;
    ssh_channel m_channel = nullptr;
    ProtocolHandler *m_handler = nullptr;
    QStringList m_sendQueue; // guarded by the session mutex
    SshWakeup m_wakeup;
    // What the tunnel's program may make the client hold (InputLimit).
    const qint64 m_inputLimit = InputLimit::bytes();
    ssh_channel_callbacks_struct m_channelCallbacks{};
};
