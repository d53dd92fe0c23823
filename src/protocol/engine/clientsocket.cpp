#include "protocol/engine/clientsocket.h"

#include "core/log/functiontrace.h"
#include "protocol/engine/inputlimit.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/engine/replyline.h"
#include "protocol/seams/screencontroller.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QDebug>
#include <QHostAddress>

namespace {

constexpr char traceClass[] = "ClientSocket";

} // namespace

ClientSocket::ClientSocket(QObject *parent, const QString &name, const QString &pass, const QString &program)
    : QTcpSocket(parent)
    , m_handler(new ProtocolHandler)
    , m_inputLimit(InputLimit::bytes())
{
    NYX::traceFunction(traceClass, "ClientSocket",
                       "QObject *parent, QString name, QString pass, QString program");
    m_handler->setCredentials(name, pass, program);
    if (ScreenHandlerList::count() > 0) {
        ScreenController::postStopProtocolTimer(ScreenHandlerList::last());
    }
    connect(this, &QIODevice::readyRead, this, &ClientSocket::readClient);
    connect(this, &QAbstractSocket::disconnected, this, &ClientSocket::closeConnection);
    connect(m_handler, &QThread::finished, this, &ClientSocket::protocolFinished, Qt::QueuedConnection);
    connect(m_handler, &ProtocolHandler::makeResponse, this, &ClientSocket::makeResponse);
    if (!parent) {
        connect(m_handler, &ProtocolHandler::makeResponse, this, &ClientSocket::makeOwnResponse);
    }
}

ClientSocket::~ClientSocket()
{
    if (state() == QAbstractSocket::ConnectedState) {
        disconnectFromHost();
        if (state() != QAbstractSocket::UnconnectedState) {
            waitForDisconnected(disconnectTimeoutMs);
        }
    }
    close();

    ProtocolHandler *handler = m_handler;
    m_handler = nullptr;
    QObject::disconnect(handler, nullptr, this, nullptr);
    handler->requestStop();
    if (handler->wait(workerTimeoutMs)) {
        handler->closeAllScreenHandler();
        delete handler;
        return;
    }
    // A worker blocked on the GUI thread cannot end while this thread waits for it; it is told to stop
    // and cleans up after itself when its run is over.
    qWarning("ClientSocket: protocol worker still busy after %d ms; it ends on its own", workerTimeoutMs);
    handler->releaseWhenFinished();
}

void ClientSocket::appendToLineBuffer(const QByteArray &bytes)
{
    if (m_closing) {
        return;
    }
    m_lineBuffer.append(bytes);
    closeWhenOverLimit();
}

QString ClientSocket::peerName() const
{
    const QHostAddress address = peerAddress();
    if (address.isNull()) {
        return QStringLiteral("the WebSocket gateway");
    }
    // An IPv4 peer of the dual-stack listener is named as such.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    const QString host = isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(peerPort());
}

bool ClientSocket::closeWhenOverLimit()
{
    const qint64 waiting = m_lineBuffer.size() + (m_handler ? m_handler->pendingInputSize() : 0);
    const char *what = nullptr;
    if (m_partialLine.size() > m_inputLimit) {
        what = "a line";
    } else if (waiting + m_partialLine.size() > m_inputLimit) {
        what = "an envelope";
    } else {
        return false;
    }
    qWarning("ClientSocket: connection from %s closed: %s longer than the limit of %lld bytes "
             "(max_envelope_mib of [protocol] in settings-local.ini)",
             qUtf8Printable(peerName()), what, static_cast<long long>(m_inputLimit));
    // Nothing of it is handled: the bytes go at once, the connection's programs end as on a dropped
    // connection.
    m_partialLine = QByteArray();
    m_lineBuffer = QByteArray();
    if (m_handler) {
        m_handler->discardInput();
    }
    closeConnection();
    return true;
}

void ClientSocket::readClient()
{
    if (m_closing) {
        return;
    }
    const QByteArray received = readAll();
    const qsizetype lastLineEnd = received.lastIndexOf('\n');
    if (lastLineEnd < 0) {
        m_partialLine.append(received);
        closeWhenOverLimit();
        return;
    }
    m_lineBuffer.append(m_partialLine);
    m_lineBuffer.append(QByteArrayView(received).first(lastLineEnd + 1));
    m_partialLine = received.sliced(lastLineEnd + 1);
    if (closeWhenOverLimit()) {
        return;
    }
    startRun();
}

void ClientSocket::startRun()
{
    if (m_lineBuffer.isEmpty() || m_held || isRunActive() || !m_handler) {
        return;
    }
    m_handler->appendInput(m_lineBuffer);
    m_lineBuffer.clear();
    ++m_runsStarted;
    m_handler->startRun();
}

void ClientSocket::protocolFinished()
{
    ++m_runsFinished;
    if (isRunActive()) {
        return;
    }
    // finished() is emitted just before the thread ends; a new start must wait for the end.
    m_handler->wait();
    if (m_closing && (m_lineBuffer.isEmpty() || m_held)) {
        deleteLater();
        return;
    }
    startRun();
}

void ClientSocket::hold()
{
    m_held = true;
}

void ClientSocket::resume()
{
    m_held = false;
    startRun();
}

void ClientSocket::makeOwnResponse(const QString &qs_replyString)
{
    NYX::traceFunction(traceClass, "makeOwnResponse", "QString qs_replyString");
    // The handler wrote each reply element on a line of its own (a batch has several); any other line
    // feed, as in a handshake answer, is dropped so the answer stays one line.
    if (!qs_replyString.contains(QLatin1Char('\n'))) {
        writeReply(qs_replyString);
        return;
    }
    const QStringList elements = ReplyLine::elementLines(qs_replyString);
    writeReply(elements.isEmpty() ? QString(qs_replyString).remove(QLatin1Char('\n'))
                                  : elements.join(QLatin1Char('\n')));
}

void ClientSocket::writeReply(const QString &reply)
{
    write(ReplyLine::encode(reply, m_handler && m_handler->repliesInUtf8()));
}

void ClientSocket::closeConnection()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    disconnect(this, &QAbstractSocket::errorOccurred, nullptr, nullptr);
    if (state() == QAbstractSocket::ConnectedState) {
        disconnectFromHost();
        if (state() != QAbstractSocket::UnconnectedState) {
            waitForDisconnected(disconnectTimeoutMs);
        }
    }
    abort();
    // Lines that arrived during the active run are the program's last words (typically its
    // PROGRAMSTOP): one final run handles them. A held session processes nothing.
    if (isRunActive() && !m_held) {
        m_lineBuffer.append(m_partialLine);
    } else {
        m_lineBuffer.clear();
    }
    m_partialLine.clear();
    if (!isRunActive()) {
        deleteLater();
    }
}
