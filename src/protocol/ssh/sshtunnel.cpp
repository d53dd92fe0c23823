#include "protocol/ssh/sshtunnel.h"

#include "core/platform/crashhandler.h"
#include "core/text/codeset.h"
#include "protocol/engine/inputlimit.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/ssh/quitrequest.h"

#include <QCoreApplication>
#include <QDebug>

SSHTunnel::SSHTunnel(ssh_session session, SshSessionMutex sessionMutex, QObject *parent)
    : QThread(parent)
    , m_session(session)
    , m_sessionMutex(std::move(sessionMutex))
    , m_handler(new ProtocolHandler)
{
    // Every program of the SSH login arrives through the login's own forward.
    m_handler->setStartedByLogin(true);
    // The handler's replies reach the tunnel by a direct call on the thread that produced them.
    connect(m_handler, &ProtocolHandler::makeResponse, this, &SSHTunnel::sendData, Qt::DirectConnection);
    // The login may create a tunnel on its session thread; tunnel and handler belong to the GUI thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && thread() != app->thread()) {
        moveToThread(app->thread());
        m_handler->moveToThread(app->thread());
    }
}

SSHTunnel::~SSHTunnel()
{
    wait();
    if (m_handler->isRunning())
        m_handler->releaseWhenFinished(); // it closes its controllers and deletes itself after its run
    else
        delete m_handler;
}

void SSHTunnel::clearSession()
{
    m_session.store(nullptr);
    m_wakeup.wake();
}

QByteArray SSHTunnel::encodeReply(const QString &reply, const QString &serverCodeSet)
{
    const QString line = reply + QLatin1Char('\n');
    return NYX::isUtf8CodeSet(serverCodeSet) ? line.toUtf8() : line.toLatin1();
}

void SSHTunnel::sendData(const QString &reply)
{
    if (m_sessionMutex) {
        QMutexLocker lock(m_sessionMutex.get());
        m_sendQueue.append(reply);
    }
    m_wakeup.wake();
}

int SSHTunnel::onChannelData(ssh_session, ssh_channel, void *, uint32_t, int, void *userdata)
{
    // Another thread may have taken this channel's data off the socket: wake the tunnel, leave the data
    // in the channel for its own read.
    static_cast<SSHTunnel *>(userdata)->m_wakeup.wake();
    return 0;
}

void SSHTunnel::onChannelEvent(ssh_session, ssh_channel, void *userdata)
{
    static_cast<SSHTunnel *>(userdata)->m_wakeup.wake();
}

// Caller holds the session mutex.
void SSHTunnel::watchChannel()
{
    m_channelCallbacks = {};
    m_channelCallbacks.userdata = this;
    m_channelCallbacks.channel_data_function = &SSHTunnel::onChannelData;
    m_channelCallbacks.channel_eof_function = &SSHTunnel::onChannelEvent;
    m_channelCallbacks.channel_close_function = &SSHTunnel::onChannelEvent;
    ssh_callbacks_init(&m_channelCallbacks);
    ssh_set_channel_callbacks(m_channel, &m_channelCallbacks);
}

// Waits for the program's connection. False when the run is to end without a connection.
bool SSHTunnel::acceptConnection()
{
    while (!m_channel) {
        if (NYX::quitRequested())
            return false;
        if (!m_session.load()) {
            qDebug() << "SSH tunnel: base_session gone (teardown), exiting accept loop";
            return false;
        }
        if (!m_sessionMutex)
            return false;
        int socketFd = -1;
        {
            QMutexLocker lock(m_sessionMutex.get());
            ssh_session session = m_session.load();
            if (!session)
                return false;
            m_channel = ssh_channel_open_forward_port(session, 0, nullptr, nullptr, nullptr);
            if (m_channel)
                watchChannel();
            // A dead connection keeps its socket readable; then only the time bounds the wait.
            else if (ssh_is_connected(session))
                socketFd = ssh_get_fd(session);
        }
        if (!m_channel)
            m_wakeup.wait(socketFd, acceptPollMs);
    }
    return true;
}

bool SSHTunnel::channelUsable()
{
    QMutexLocker lock(m_sessionMutex.get());
    return m_session.load() && m_channel && ssh_channel_is_open(m_channel) && !ssh_channel_is_eof(m_channel);
}

SSHTunnel::ReadResult SSHTunnel::readAvailable(QByteArray &collected, int &socketFd)
{
    char buffer[readChunkBytes];
    for (;;) {
        int count;
        {
            QMutexLocker lock(m_sessionMutex.get());
            ssh_session session = m_session.load();
            if (!session)
                return ReadResult::SessionGone;
            count = ssh_channel_read_nonblocking(m_channel, buffer, readChunkBytes, 0);
            socketFd = ssh_is_connected(session) ? ssh_get_fd(session) : -1;
        }
        if (count <= 0)
            return collected.isEmpty() ? ReadResult::Empty : ReadResult::Data;
        collected.append(buffer, count);
        if (collected.size() >= collectLimitBytes)
            return ReadResult::Data;
    }
}

// Writes every queued reply; true when at least one was taken from the queue.
bool SSHTunnel::writeQueued()
{
    const QString codeSet = m_handler->serverCodeSet();
    QMutexLocker lock(m_sessionMutex.get());
    const bool any = !m_sendQueue.isEmpty();
    while (!m_sendQueue.isEmpty()) {
        const QString reply = m_sendQueue.takeFirst();
        if (reply.isEmpty())
            continue;
        const QByteArray bytes = encodeReply(reply, codeSet);
        int written = 0;
        if (m_session.load() && m_channel && ssh_channel_is_open(m_channel))
            written = ssh_channel_write(m_channel, bytes.constData(), uint32_t(bytes.size()));
        if (written < 1)
            qDebug() << "ERROR";
    }
    return any;
}

void SSHTunnel::closeChannel()
{
    if (!m_channel)
        return;
    {
        QMutexLocker lock(m_sessionMutex.get());
        // After the teardown the channel went with the session; it is only forgotten then.
        if (m_session.load() && ssh_channel_is_open(m_channel)) {
            ssh_remove_channel_callbacks(m_channel, &m_channelCallbacks);
            ssh_channel_send_eof(m_channel);
            ssh_channel_free(m_channel);
        } else if (m_session.load()) {
            ssh_remove_channel_callbacks(m_channel, &m_channelCallbacks);
            ssh_channel_free(m_channel);
        }
    }
    m_channel = nullptr;
}

void SSHTunnel::run()
{
    NYX::Platform::installThreadSignalStack();
    if (!acceptConnection())
        return;
    Q_EMIT bound();

    while (m_sessionMutex) {
        if (!channelUsable())
            break;
        QByteArray collected;
        int socketFd = -1;
        const ReadResult read = readAvailable(collected, socketFd);
        if (read == ReadResult::SessionGone) {
            // The login tore down in the middle of a read: no signal, but the program's windows go.
            m_handler->wait();
            m_handler->closeAllScreenHandler();
            return;
        }
        m_handler->wait();
        if (read == ReadResult::Data) {
            m_handler->appendInput(collected);
            if (m_handler->pendingInputSize() > m_inputLimit) {
                qWarning("SSHTunnel: tunnel closed: an envelope longer than the limit of %lld bytes "
                         "(max_envelope_mib of [protocol] in settings-local.ini)",
                         static_cast<long long>(m_inputLimit));
                m_handler->discardInput();
                break;
            }
            m_handler->startRun();
        }
        const bool wrote = writeQueued();
        if (read == ReadResult::Empty && !wrote)
            m_wakeup.wait(socketFd, servePollMs);
    }

    QThread::msleep(endPauseMs);
    closeChannel();
    m_handler->wait();
    m_handler->closeAllScreenHandler();
    Q_EMIT unBound();
}
