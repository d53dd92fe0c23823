#pragma once

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

class QWebSocket;

// The 4GL protocol over one WebSocket connection to the gateway of the application server. It sends the
// JSON login, tells the gateway's JSON control messages from protocol data and sends replies as text
// messages; it knows nothing of envelopes. Lives on the GUI thread.
class WebSocketTransport : public QObject
{
    Q_OBJECT
public:
    explicit WebSocketTransport(QObject *parent = nullptr);
    ~WebSocketTransport() override;

    // Opens "ws://host:port" or, secure, "wss://host:port"; clears the authenticated state.
    void connectToServer(const QString &host, int port, bool secure);
    // Closes the socket with code 1000 unless it is unconnected; clears connected and authenticated.
    Q_INVOKABLE void disconnectFromServer();
    // The login as one compact JSON object {"application","password","username"}; only while connected.
    void sendLogin(const QString &userName, const QString &password, const QString &application);

    Q_INVOKABLE bool isConnected() const { return m_connected; }
    bool isAuthenticated() const { return m_authenticated; }

    // The compact JSON text of the login message.
    static QString loginMessage(const QString &userName, const QString &password, const QString &application);

public Q_SLOTS:
    // One reply text as one text message (no line end added); refused while not connected. The debug
    // line shows the start of logText, the copy of the reply with its password values masked.
    void send(const QString &text, const QString &logText);

Q_SIGNALS:
    void connected();
    void disconnected();
    void connectionError(const QString &error);
    void authenticated();
    void authenticationFailed(const QString &reason);
    void messageReceived(const QString &message);

private Q_SLOTS:
    void onSocketConnected();
    void onSocketDisconnected();
    void onSocketError(QAbstractSocket::SocketError socketError);
    void onTextMessageReceived(const QString &message);
    void onBinaryMessageReceived(const QByteArray &message);
    void onSslErrors(const QList<QSslError> &errors);

private:
    void handleControlMessage(const QString &trimmed);

    QWebSocket *m_socket = nullptr;
    bool m_connected = false;
    bool m_authenticated = false;
};
