#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

class ProtocolHandler;

// One protocol connection: collects the complete lines received on its socket and hands them in
// batches to its ProtocolHandler, one run at a time. Serves the connections accepted by the local
// listener (children of ClientTcp), the login's direct connection to the application server (created
// without parent; it writes its replies itself and is held until the login's update check has ended),
// and the socket-less session that carries the WebSocket gateway's protocol stream.
//
// What a connection may make the client hold is bounded (InputLimit): a line without its end, or an
// envelope without its closing tag, past the limit closes that connection with a log line; the bytes
// received are dropped and no other connection is touched.
//
// Lives on the GUI thread; every socket read and write happens there.
class ClientSocket : public QTcpSocket
{
    Q_OBJECT

public:
    // Longest wait for the socket to disconnect when the session closes.
    static constexpr int disconnectTimeoutMs = 1000;
    // Longest wait for the protocol worker when the session is destroyed; a worker still busy then is
    // left to end on its own.
    static constexpr int workerTimeoutMs = 2000;

    ClientSocket(QObject *parent, const QString &name, const QString &pass, const QString &program);
    ~ClientSocket() override;

    ProtocolHandler *handler() const { return m_handler; }

    // Appends bytes of complete lines to the line buffer (the WebSocket session's input).
    void appendToLineBuffer(const QByteArray &bytes);
    // Hands the line buffer to the handler and starts a run, unless the buffer is empty, the session is
    // held or a run is active.
    void startRun();
    // Holds back protocol processing; received bytes stay in the line buffer.
    void hold();
    // Releases it and starts a run with everything received meanwhile.
    void resume();

    bool isHeld() const { return m_held; }
    bool isClosing() const { return m_closing; }
    bool isRunActive() const { return m_runsStarted != m_runsFinished; }

public slots:
    void readClient();
    // The end of a run: the next run starts with the lines that arrived meanwhile; a closing session
    // gets one last run for them and is deleted after it.
    void protocolFinished();
    // The reply of a session without listener, written here: each reply element on a line of its own,
    // other line breaks removed, one "\n" added.
    void makeOwnResponse(const QString &qs_replyString);
    // Reads nothing more and closes the socket; the session is deleted once no run is active.
    void closeConnection();

signals:
    // One reply of this session, forwarded from its handler.
    void makeResponse(const QString &reply);

private:
    void writeReply(const QString &reply);
    // Closes the connection when it holds more than the limit; true when it did.
    bool closeWhenOverLimit();
    QString peerName() const;

    ProtocolHandler *m_handler = nullptr; // owned; see the destructor
    QByteArray m_partialLine;             // bytes after the last line end received
    QByteArray m_lineBuffer;              // complete lines not yet handed to the handler
    // InputLimit, read at construction.
    const qint64 m_inputLimit;
    quint64 m_runsStarted = 0;
    quint64 m_runsFinished = 0;
    bool m_closing = false;
    bool m_held = false;
};
