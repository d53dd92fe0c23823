/*
 * Plays the program's end of the connection: incoming bytes pile up in one buffer, from which
 * lines() cuts the finished lines anew at each call, and the two free functions build the XML to
 * send.
 */
#include "fakefglclient.h"

#include <QHostAddress>
#include <QTest>

FakeFglClient::FakeFglClient(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QIODevice::readyRead, this, [this] { m_received.append(m_socket.readAll()); });
}

bool FakeFglClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

void FakeFglClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void FakeFglClient::disconnectFromServer()
{
    m_socket.disconnectFromHost();
}

QList<QByteArray> FakeFglClient::lines() const
{
    // After "a\nb" the parts are "a" and "b", and the unfinished "b" is dropped. After "a\n" the
    // last part is empty. An empty buffer still gives one part, so removeLast has something to
    // take.
    QList<QByteArray> complete = m_received.split('\n');
    complete.removeLast(); // the part after the last line end
    return complete;
}

bool FakeFglClient::waitForLines(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return lines().size() >= count; }, timeoutMs);
}

QByteArray fakeEnvelope(int id, int pid, const QByteArray &commands)
{
    return "<ENVELOPE ID=\"" + QByteArray::number(id) + "\" PID=\"" + QByteArray::number(pid) +
           "\"><COMMANDS>" + commands + "</COMMANDS></ENVELOPE>";
}

QByteArray fakeMessage(const QByteArray &text)
{
    return "<MESSAGE TEXT=\"" + text + "\"/>";
}
