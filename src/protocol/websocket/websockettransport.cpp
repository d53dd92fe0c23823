/*
 * Carries protocol text over a WebSocket and turns the socket's events into signals of its own. A
 * connection is opened first, the login goes out as a JSON message once the socket is connected,
 * and the gateway's JSON answer decides whether authenticated or authenticationFailed is emitted.
 * Incoming messages that begin with a brace are handled here as control messages; other messages
 * are passed on as protocol text. Two flags track the state: one gates sending, the other decides
 * whether a gateway error counts as a failed login.
 */
#include "protocol/websocket/websockettransport.h"

#include "protocol/engine/inputlimit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketProtocol>

namespace {

constexpr int logPreviewLength = 100;

} // namespace

WebSocketTransport::WebSocketTransport(QObject *parent)
    : QObject(parent)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this))
{
    // A message holds protocol lines: it may not make the client hold more than a connection may. A frame
    // is read whole before its message is measured, so it has the same bound.
    m_socket->setMaxAllowedIncomingMessageSize(quint64(InputLimit::bytes()));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(InputLimit::bytes()));
    connect(m_socket, &QWebSocket::connected, this, &WebSocketTransport::onSocketConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &WebSocketTransport::onSocketDisconnected);
    // The error signal shares its name with a getter in QWebSocket, so the overload must be picked
    // by its argument type.
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &WebSocketTransport::onSocketError);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketTransport::onTextMessageReceived);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &WebSocketTransport::onBinaryMessageReceived);
    connect(m_socket, &QWebSocket::sslErrors, this, &WebSocketTransport::onSslErrors);
}

WebSocketTransport::~WebSocketTransport()
{
    // The socket is our child and goes with us; its last signals must not reach a half-destroyed object.
    m_socket->disconnect(this);
    // Runs after the signals are cut, so closing here emits no disconnected() to the owner.
    disconnectFromServer();
}

void WebSocketTransport::connectToServer(const QString &host, int port, bool secure)
{
    // Each attempt starts unauthenticated; a flag left from an earlier login would keep a gateway
    // error from being reported as a failed login.
    m_authenticated = false;
    const QString address = QStringLiteral("%1://%2:%3")
                                .arg(secure ? QStringLiteral("wss") : QStringLiteral("ws"), host)
                                .arg(port);
    qDebug().noquote() << "WebSocketTransport: Connecting to" << address;
    m_socket->open(QUrl(address));
}

void WebSocketTransport::disconnectFromServer()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Cleared at once rather than when the socket reports its end, so that send() and sendLogin()
    // refuse from here on.
    m_connected = false;
    m_authenticated = false;
}

QString WebSocketTransport::loginMessage(const QString &userName, const QString &password,
                                         const QString &application)
{
    // QJsonObject keeps its members sorted, which gives exactly the order application, password, username.
    QJsonObject login;
    login.insert(QStringLiteral("application"), application);
    login.insert(QStringLiteral("password"), password);
    login.insert(QStringLiteral("username"), userName);
    return QString::fromUtf8(QJsonDocument(login).toJson(QJsonDocument::Compact));
}

// Needs an open connection, so call it after connected(); before that the login is dropped with a
// warning, not queued. The log names the user but not the password.
void WebSocketTransport::sendLogin(const QString &userName, const QString &password,
                                   const QString &application)
{
    if (!m_connected) {
        qWarning().noquote() << "WebSocketTransport: Cannot send login - not connected";
        return;
    }
    qDebug().noquote() << "WebSocketTransport: Sending login for user" << userName;
    m_socket->sendTextMessage(loginMessage(userName, password, application));
}

// The caller supplies the log text separately, so a masked copy can be logged while the wire gets
// the real text. Text sent while disconnected is dropped, not kept for later.
void WebSocketTransport::send(const QString &text, const QString &logText)
{
    if (!m_connected) {
        qWarning().noquote() << "WebSocketTransport: Cannot send - not connected";
        return;
    }
    m_socket->sendTextMessage(text);
    qDebug().noquote() << "WebSocketTransport: Sent -" << logText.left(logPreviewLength);
}

void WebSocketTransport::onSocketConnected()
{
    qDebug().noquote() << "WebSocketTransport: WebSocket connected";
    // Set before the signal, so that a directly connected slot can call sendLogin() straight away.
    m_connected = true;
    Q_EMIT connected();
}

void WebSocketTransport::onSocketDisconnected()
{
    qDebug().noquote() << "WebSocketTransport: WebSocket disconnected";
    // This close code tells an exceeded size limit from an ordinary end, and the warning names the
    // setting that governs it.
    if (m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        qWarning("WebSocketTransport: WebSocket closed: a message longer than the limit of %lld bytes "
                 "(max_envelope_mib of [protocol] in settings-local.ini)",
                 static_cast<long long>(m_socket->maxAllowedIncomingMessageSize()));
    }
    m_connected = false;
    Q_EMIT disconnected();
}

// Only translates and reports the error; the connection flags are left to onSocketDisconnected.
// Common errors get a translatable text, the others the socket's own description.
void WebSocketTransport::onSocketError(QAbstractSocket::SocketError socketError)
{
    qWarning().noquote() << "WebSocketTransport: WebSocket error -" << m_socket->errorString();
    QString text;
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        text = tr("Connection refused by server");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        text = tr("Server closed the connection");
        break;
    case QAbstractSocket::HostNotFoundError:
        text = tr("Server not found");
        break;
    case QAbstractSocket::SocketTimeoutError:
        text = tr("Connection timeout");
        break;
    default:
        text = m_socket->errorString();
        break;
    }
    Q_EMIT connectionError(text);
}

void WebSocketTransport::onTextMessageReceived(const QString &message)
{
    // The trimmed copy serves the test and the JSON parser; protocol text goes on with its white
    // space intact. A protocol message whose first visible character is a brace would be taken for
    // a control message.
    const QString trimmed = message.trimmed();
    if (trimmed.startsWith(QLatin1Char('{'))) {
        handleControlMessage(trimmed);
        return;
    }
    Q_EMIT messageReceived(message);
}

void WebSocketTransport::onBinaryMessageReceived(const QByteArray &message)
{
    // Binary messages are read as UTF-8 and take the same path as text messages.
    onTextMessageReceived(QString::fromUtf8(message));
}

void WebSocketTransport::handleControlMessage(const QString &trimmed)
{
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    // Text that fails to parse gives a null document, which is no object either, so it is logged
    // and dropped here without reaching the protocol side.
    if (!document.isObject()) {
        qWarning().noquote() << "WebSocketTransport: Invalid JSON message";
        return;
    }
    const QJsonObject object = document.object();
    // A missing or non-string type becomes an empty string and ends in the unknown branch.
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("auth_success")) {
        qDebug().noquote() << "WebSocketTransport: Gateway authentication successful";
        m_authenticated = true;
        Q_EMIT authenticated();
    } else if (type == QLatin1String("error")) {
        const QString message = object.value(QStringLiteral("message")).toString();
        qWarning().noquote() << "WebSocketTransport: Error from gateway -" << message;
        // Before authentication an error means the login was refused; afterwards it is only logged
        // and the connection stays as it is.
        if (!m_authenticated)
            Q_EMIT authenticationFailed(message);
    } else {
        qDebug().noquote() << "WebSocketTransport: Unknown JSON message type -" << type;
    }
}

void WebSocketTransport::onSslErrors(const QList<QSslError> &errors)
{
    // The errors are not ignored: the handshake fails and onSocketError reports it to the login panel.
    qWarning().noquote() << "WebSocketTransport: SSL errors:";
    for (const QSslError &error : errors)
        qWarning().noquote() << "  -" << error.errorString();
}
