#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

// A 4GL program for the protocol engine's tests: a TCP client on the loopback address that sends raw
// bytes and collects the reply lines. Lives on the test's thread; the waits spin its event loop.
class FakeFglClient : public QObject
{
    Q_OBJECT

public:
    explicit FakeFglClient(QObject *parent = nullptr);

    bool connectTo(quint16 port, int timeoutMs = 5000);
    void send(const QByteArray &bytes);
    void disconnectFromServer();

    // The bytes received so far, and the complete lines among them (without their "\n").
    QByteArray received() const { return m_received; }
    QList<QByteArray> lines() const;
    // Waits until at least count complete lines have arrived.
    bool waitForLines(int count, int timeoutMs = 10000);

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// An envelope of the protocol with the given command elements.
QByteArray fakeEnvelope(int id, int pid, const QByteArray &commands);
// A MESSAGE command; text is written as it is (escape it yourself).
QByteArray fakeMessage(const QByteArray &text);
