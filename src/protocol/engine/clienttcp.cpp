/*
 * Turns connections and WebSocket messages into ClientSocket sessions and sends their replies back
 * out. An accepted socket becomes a session whose makeResponse signal reaches clientReturn and
 * then replyWith, where sender() identifies the socket to write to. WebSocket messages all feed
 * one socket-less session, and its replies come through webSocketReturn to a transport that is
 * reached by method name. The sessions are children of the listener, while the session list and
 * the WebSocket members hold guarded pointers that turn null when their object is destroyed.
 */
#include "protocol/engine/clienttcp.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "protocol/engine/clientsocket.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/engine/replyline.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/userstatistic.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <cstdio>

namespace {

constexpr char traceClass[] = "ClientTcp";
constexpr int webSocketTraceChars = 100;
const QLatin1String startupLog("startup.log");
const QLatin1String terminalConnection("terminal");

struct SocketErrorText
{
    QString text;
    bool tellUser = false;
};

// Gives the log text of an error and whether the user sees a warning for it. A peer closing its
// connection is an ordinary end of a session, so it is only logged. An error without a case of its
// own keeps its number: SocketAccessError, value 3, becomes "Socket error 3".
SocketErrorText describe(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {QStringLiteral("Connection refused"), true};
    case QAbstractSocket::RemoteHostClosedError:
        return {QStringLiteral("Remote host closed connection"), false};
    case QAbstractSocket::HostNotFoundError:
        return {QStringLiteral("Host not found"), true};
    case QAbstractSocket::SocketTimeoutError:
        return {QStringLiteral("Connection timed out"), true};
    case QAbstractSocket::NetworkError:
        return {QStringLiteral("Network error (connection lost?)"), true};
    default:
        return {QStringLiteral("Socket error %1").arg(int(error)), false};
    }
}

} // namespace

ClientTcp::ClientTcp(QObject *parent)
    : QTcpServer(parent)
    , m_debugFiles(SessionDebugFiles::fromArguments(QCoreApplication::arguments()))
{
    NYX::traceFunction(traceClass, "ClientTcp", "QObject *parent");
}

ClientTcp::~ClientTcp()
{
    // Every session goes before the listener.
    const QList<ClientSocket *> children = findChildren<ClientSocket *>(Qt::FindDirectChildrenOnly);
    // The order matters: the disconnect removes every slot and lambda that has the listener as
    // receiver, so neither the socket's close nor destroyed() can call back into a listener that
    // is being torn down. findChildren returned a list of its own, so deleting sessions does not
    // disturb the loop.
    for (ClientSocket *session : children) {
        session->setParent(nullptr);
        disconnect(session, nullptr, this, nullptr);
        session->closeConnection();
        delete session;
    }
}

void ClientTcp::setDebugModus(bool debugModus, QObject *parent)
{
    Q_UNUSED(parent)
    NYX::traceFunction(traceClass, "setDebugModus", "bool debugModus, QWidget *parent");
    m_debugModus = debugModus;
}

QList<ClientSocket *> ClientTcp::sessions() const
{
    QList<ClientSocket *> live;
    for (const QPointer<ClientSocket> &session : m_sessions) {
        if (session) {
            live.append(session.data());
        }
    }
    return live;
}

// Registers a session and arranges its removal. Qt clears the guarded pointers before it emits
// destroyed(), so at that moment the entry of the dying session is already null, and removing the
// null entries takes out the right one.
void ClientTcp::addSession(ClientSocket *session)
{
    m_sessions.append(session);
    connect(session, &QObject::destroyed, this, [this] {
        m_sessions.removeIf([](const QPointer<ClientSocket> &entry) { return entry.isNull(); });
    });
}

void ClientTcp::incomingConnection(qintptr socketID)
{
    NYX::traceFunction(traceClass, "incomingConnection", "int socketID");
    // Accepted sessions answer the handshake questions for user, password and program with empty lines.
    auto *session = new ClientSocket(this, QString(), QString(), QString());
    addSession(session);

    auto *statistic = new UserStatistic;
    statistic->setConnectionType(terminalConnection);
    statistic->setUser(MainFrameLink::userName());
    statistic->send();

    // Connected before the descriptor is taken over, so nothing the socket signals from then on is
    // missed.
    connect(session, &ClientSocket::makeResponse, this, &ClientTcp::clientReturn);
    connect(session, &QAbstractSocket::disconnected, this, &ClientTcp::socketDisconnected);
    connect(session, &QAbstractSocket::errorOccurred, this, &ClientTcp::socketError);

    // On failure the session is deleted from the event loop, and its destroyed() signal takes it
    // out of m_sessions again.
    if (!session->setSocketDescriptor(socketID, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qWarning().noquote() << "ClientTcp: cannot take over the accepted connection:"
                             << session->errorString();
        session->deleteLater();
        return;
    }
    // Keep-alive lets the system notice a peer that vanished during a long idle time. Low delay
    // turns off the collecting of small packets, so that a short reply leaves at once.
    session->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    session->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The handler stores these settings without a lock, so they are given to it before its first
    // run.
    session->handler()->setDebugFiles(m_debugFiles);
}

void ClientTcp::clientReturn(const QString &qs_returnString)
{
    NYX::traceFunction(traceClass, "clientReturn", "QString qs_returnString");
    replyWith(qs_returnString);
}

void ClientTcp::replyWith(const QString &qs_replyString)
{
    NYX::traceFunction(traceClass, "replyWith", "QString qs_replyString");
    // Each reply goes back the way its session came: a session with a socket answers on that socket, the
    // socket-less WebSocket session (whose handler is the sender) through the gateway.
    if (auto *session = qobject_cast<ClientSocket *>(sender())) {
        writeReply(session, qs_replyString);
        return;
    }
    // Nothing tells what this text holds: its log line shows none of it.
    sendThroughTransport(qs_replyString, QString());
}

void ClientTcp::webSocketReturn(const QString &reply, const QString &diagnosticCopy)
{
    NYX::traceFunction(traceClass, "webSocketReturn", "QString reply, QString diagnosticCopy");
    sendThroughTransport(reply, diagnosticCopy);
}

void ClientTcp::sendThroughTransport(const QString &reply, const QString &diagnosticCopy)
{
    if (transportConnected()) {
        QMetaObject::invokeMethod(m_webSocketTransport.data(), "send", Qt::DirectConnection,
                                  Q_ARG(QString, reply), Q_ARG(QString, diagnosticCopy));
    }
    // A reply of the socket-less session while no transport is connected has nowhere to go.
}

// The encoding is looked up for each reply, because the handler's code set can change during the
// connection.
void ClientTcp::writeReply(ClientSocket *session, const QString &reply)
{
    const bool utf8 = session->handler() && session->handler()->repliesInUtf8();
    session->write(ReplyLine::encode(reply, utf8));
}

bool ClientTcp::transportConnected() const
{
    if (!m_webSocketTransport) {
        return false;
    }
    // Stays false when the transport has no invokable method of this name, so such a transport
    // counts as not connected.
    bool connected = false;
    QMetaObject::invokeMethod(m_webSocketTransport.data(), "isConnected", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, connected));
    return connected;
}

void ClientTcp::processWebSocketData(const QString &message)
{
    NYX::traceFunction(traceClass, "processWebSocketData", message.left(webSocketTraceChars));
    // The gateway's stream has a session of its own, apart from the programs connected over TCP.
    if (!m_webSocketSession) {
        m_webSocketSession = new ClientSocket(this, QString(), QString(), QString());
        // The gateway's stream reaches the listener only through the login's WebSocket transport.
        m_webSocketSession->handler()->setStartedByLogin(true);
        addSession(m_webSocketSession);
        // Taken from the handler instead of the session's makeResponse, because only this signal
        // carries the copy meant for logs. A reply sent from the worker thread is queued to the
        // listener's thread.
        connect(m_webSocketSession->handler(), &ProtocolHandler::responseWithDiagnosticCopy, this,
                &ClientTcp::webSocketReturn);
    }
    // A session that is closing accepts no more input. Messages are dropped until it has been
    // destroyed and a new one can take its place.
    if (m_webSocketSession->isClosing()) {
        return;
    }
    m_webSocketSession->appendToLineBuffer(message.toUtf8());
    // Tested a second time because appending can itself close the session, when the bytes held
    // pass the input limit.
    if (m_webSocketSession->isClosing()) {
        // Past the bound the gateway's stream is closed with the session: the rest of the envelope would
        // only fill the next session.
        closeTransport();
        return;
    }
    m_webSocketSession->startRun();
}

void ClientTcp::closeTransport()
{
    if (m_webSocketTransport) {
        QMetaObject::invokeMethod(m_webSocketTransport.data(), "disconnectFromServer", Qt::DirectConnection);
    }
}

void ClientTcp::setWebSocketTransport(QObject *transport)
{
    m_webSocketTransport = transport;
}

void ClientTcp::socketDisconnected()
{
    NYX::writeDiagnosticLog(startupLog, QStringLiteral("SESSION socket disconnected"));
}

void ClientTcp::socketError(QAbstractSocket::SocketError error)
{
    const SocketErrorText described = describe(error);
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("socketError"), described.text);
    fprintf(stderr, "ClientTcp::socketError: %s\n", described.text.toUtf8().constData());
    fflush(stderr);
    NYX::writeDiagnosticLog(startupLog, QStringLiteral("SESSION socket error=%1").arg(described.text));
    // The tracing and logging above happen for every error; the warning only for those that
    // describe marks for the user.
    if (described.tellUser) {
        Q_EMIT connectionWarning(
            QString::fromLatin1(connectionErrorTitle),
            described.text + QStringLiteral("\n\nThe connection to the server may have been lost.\n"
                                            "Please restart NYX if the application is unresponsive."));
    }
}
