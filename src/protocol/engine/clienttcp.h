#pragma once

#include "protocol/engine/sessiondebugfiles.h"

#include <QAbstractSocket>
#include <QList>
#include <QPointer>
#include <QTcpServer>

class ClientSocket;

// The local listener of the 4GL protocol: every connection a 4GL program opens becomes a ClientSocket
// session, and the listener writes the replies of all its sessions (to their sockets, or as text messages
// of the WebSocket gateway once one is handed over). The main window creates the one listener and listens
// on all network interfaces, so that programs can also connect directly from the server.
//
// Lives on the GUI thread.
class ClientTcp : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr char connectionErrorTitle[] = "Connection Error";

    explicit ClientTcp(QObject *parent = nullptr);
    ~ClientTcp() override;

    // Keeps the function-trace flag of the session. The debug window itself belongs to the main window
    // (src/shell/debug), which the protocol layer reaches only through its slot "debugText".
    void setDebugModus(bool debugModus, QObject *parent);
    bool debugModus() const { return m_debugModus; }

    // The "-d"/"-r" settings given to every accepted session; taken from the program's arguments when
    // the listener is created.
    void setSessionDebugFiles(const SessionDebugFiles &files) { m_debugFiles = files; }
    SessionDebugFiles sessionDebugFiles() const { return m_debugFiles; }

    // The sessions in creation order (accepted connections and the WebSocket session).
    QList<ClientSocket *> sessions() const;

public slots:
    void clientReturn(const QString &qs_returnString);
    void replyWith(const QString &qs_replyString);
    // A reply of the WebSocket session, with the copy the transport's log line may show.
    void webSocketReturn(const QString &reply, const QString &diagnosticCopy);
    // One protocol message of the WebSocket gateway, fed to the first session.
    void processWebSocketData(const QString &message);
    // From now on the replies of every session go to this transport while it is connected. The
    // transport (WebSocketTransport) is reached by name: Q_INVOKABLE bool isConnected() const and the
    // slot send(QString text, QString logText), logText being the copy its log line may show.
    void setWebSocketTransport(QObject *transport);
    void socketDisconnected();
    void socketError(QAbstractSocket::SocketError error);

signals:
    // A socket error the user should be told of; the main window shows it as a warning box.
    void connectionWarning(const QString &title, const QString &text);

protected:
    void incomingConnection(qintptr socketID) override;

private:
    void addSession(ClientSocket *session);
    bool transportConnected() const;
    void closeTransport();
    void sendThroughTransport(const QString &reply, const QString &diagnosticCopy);
    void writeReply(ClientSocket *session, const QString &reply);

    QList<QPointer<ClientSocket>> m_sessions;
    QPointer<QObject> m_webSocketTransport;
    QPointer<ClientSocket> m_webSocketSession; // the socket-less session of the WebSocket gateway
    SessionDebugFiles m_debugFiles;
    bool m_debugModus = false;
};
