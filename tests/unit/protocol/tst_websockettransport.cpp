// The WebSocket gateway transport against an in-process gateway (QWebSocketServer on loopback): the JSON
// login, control messages against protocol data, sending, connection errors and TLS refusal.
#include "protocol/websocket/websockettransport.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

// Upper limit in milliseconds for a single wait. The waits end as soon as their condition holds,
// so a passing run doesn't spend this time; only a failing one does.
constexpr int waitMs = 10000;

// The gateway's end: accepts one client and records what it receives.
class GatewayStandIn : public QObject
{
    Q_OBJECT
public:
    // The mode is handed to the server on construction and can't be changed later, so a TLS
    // gateway has to be asked for here. The handlers are in place before listen(), so no client
    // can arrive unseen.
    explicit GatewayStandIn(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode)
        : server(QStringLiteral("gateway"), mode)
    {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            // The server is the parent of the socket it hands out and destroys it with itself, so
            // the pointer is never deleted here. The later handlers go through this member, which
            // is why one gateway serves one client.
            client = server.nextPendingConnection();
            connect(client, &QWebSocket::textMessageReceived, this,
                    [this](const QString &message) { received << message; });
            // The close code is read when the connection has ended. Until then closeCode keeps its
            // -1, so a test can tell "not closed yet" from a real code.
            connect(client, &QWebSocket::disconnected, this, [this] { closeCode = client->closeCode(); });
        });
    }
    // Port 0 lets the system choose a free port, so tests running side by side don't collide.
    // port() is meaningful only after this call has succeeded.
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return server.serverPort(); }

    QWebSocketServer server;
    QWebSocket *client = nullptr;
    // Text messages in the order of arrival. Binary messages from the client aren't connected and
    // would not show up here.
    QStringList received;
    int closeCode = -1;
};

// Connects both ends and returns true only when both know of it. The gateway must already listen,
// and spies or handlers a test needs must be attached before the call.
bool connectTransport(WebSocketTransport &transport, GatewayStandIn &gateway)
{
    // The spy has to exist before connectToServer(), or a signal emitted during that call would be
    // lost.
    QSignalSpy connected(&transport, &WebSocketTransport::connected);
    transport.connectToServer(QStringLiteral("127.0.0.1"), gateway.port(), false);
    // wait() sees only signals emitted after it starts, so the count is looked at first. The two
    // ends can finish the handshake at different times, hence the second wait: without it a test
    // could use gateway.client while it is still null.
    return (connected.count() > 0 || connected.wait(waitMs)) &&
           (gateway.client || QTest::qWaitFor([&] { return gateway.client != nullptr; }, waitMs));
}

} // namespace

// Each test builds its own gateway and transport, so the tests share no connection state. Both
// ends live in the test's thread, so nothing moves between them unless a wait runs the event loop.
class TestWebSocketTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginIsOneCompactJsonObject();
    void incomingMessage_data();
    void incomingMessage();
    void binaryMessageIsProtocolData();
    void sendOnlyWhileConnected();
    void sentLineShowsOnlyTheMaskedCopy();
    void disconnectClosesNormally();
    void refusedConnection();
    void untrustedCertificateEndsSecureConnection();
};

void TestWebSocketTransport::loginIsOneCompactJsonObject()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    QVERIFY(connectTransport(transport, gateway));
    // The umlaut shows that text goes out unescaped as a character, the quote that JSON's own
    // special characters are escaped.
    transport.sendLogin(QStringLiteral("m\u00fcller"), QStringLiteral("p\"w"), QStringLiteral("nyx5"));
    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
    // The comparison is on the raw text, not on a parsed object: a blank, a line break or another
    // key order than application, password, username would fail it.
    QCOMPARE(
        gateway.received.at(0),
        QStringLiteral("{\"application\":\"nyx5\",\"password\":\"p\\\"w\",\"username\":\"m\u00fcller\"}"));
}

void TestWebSocketTransport::incomingMessage_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("expected"); // the transport's signals in order

    // Blanks are skipped only to decide what kind of message it is. The data itself is passed on
    // untouched, so the two leading blanks appear again after "message:".
    QTest::newRow("protocol data with blanks")
        << QStringList{"  <ENVELOPE ID=\"1\"/>"} << QStringList{"message:  <ENVELOPE ID=\"1\"/>"};
    QTest::newRow("control message with blanks")
        << QStringList{"  {\"type\":\"auth_success\"}"} << QStringList{"authenticated"};
    QTest::newRow("second auth_success")
        << QStringList{"{\"type\":\"auth_success\"}", "{\"type\":\"auth_success\"}"}
        << QStringList{"authenticated", "authenticated"};
    QTest::newRow("error before login")
        << QStringList{"{\"type\":\"error\",\"message\":\"Invalid credentials\"}"}
        << QStringList{"authFailed:Invalid credentials"};
    // The same error text that fails a login in the row above yields no signal once auth_success
    // has been seen, so the order of the two messages decides the outcome.
    QTest::newRow("error after login is only logged")
        << QStringList{"{\"type\":\"auth_success\"}", "{\"type\":\"error\",\"message\":\"late\"}"}
        << QStringList{"authenticated"};
    QTest::newRow("error without message")
        << QStringList{"{\"type\":\"error\"}"} << QStringList{"authFailed:"};
    QTest::newRow("type is case-sensitive") << QStringList{"{\"type\":\"AUTH_SUCCESS\"}"} << QStringList{};
    // The opening brace makes the first text a control message, so it isn't handed on as protocol
    // data when parsing fails. The following message shows that the transport keeps working.
    QTest::newRow("invalid JSON is dropped")
        << QStringList{"{not json", "<A/>"} << QStringList{"message:<A/>"};
}

void TestWebSocketTransport::incomingMessage()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, expected);

    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    QStringList events;
    // The three signals write into one list, so the order between different signals is compared
    // too. Separate spies would give only a count for each.
    connect(&transport, &WebSocketTransport::authenticated, this,
            [&events] { events << QStringLiteral("authenticated"); });
    connect(&transport, &WebSocketTransport::authenticationFailed, this,
            [&events](const QString &reason) { events << QStringLiteral("authFailed:") + reason; });
    connect(&transport, &WebSocketTransport::messageReceived, this,
            [&events](const QString &message) { events << QStringLiteral("message:") + message; });
    QVERIFY(connectTransport(transport, gateway));

    for (const QString &message : messages)
        gateway.client->sendTextMessage(message);
    // A marker after the messages: everything before it has been handled when it arrives.
    gateway.client->sendTextMessage(QStringLiteral("<END/>"));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("message:<END/>")), waitMs);
    // The marker was sent last and messages keep their order, so it is the last entry. What
    // remains is what the row's messages caused, and an unexpected extra signal makes the lists
    // differ.
    events.removeLast();
    QCOMPARE(events, expected);
}

void TestWebSocketTransport::binaryMessageIsProtocolData()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    QSignalSpy messages(&transport, &WebSocketTransport::messageReceived);
    QSignalSpy authenticated(&transport, &WebSocketTransport::authenticated);
    QVERIFY(connectTransport(transport, gateway));
    gateway.client->sendBinaryMessage(QStringLiteral("<A>\u00e4</A>").toUtf8());
    gateway.client->sendBinaryMessage(QByteArray(" {\"type\":\"auth_success\"}"));
    // The control message was sent second, so its signal also proves that the first message has
    // been handled. The count of one below is therefore final: the JSON was not delivered as data
    // as well.
    QTRY_COMPARE_WITH_TIMEOUT(authenticated.count(), 1, waitMs);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("<A>\u00e4</A>"));
}

void TestWebSocketTransport::sendOnlyWhileConnected()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    // Both calls come before any connection and must be dropped, not kept for later. A queued text
    // or login would turn up in the gateway's list, which may hold just the message sent after
    // connecting.
    transport.send(QStringLiteral("<TRIGGERED ID=\"early\"/>"), QStringLiteral("<TRIGGERED ID=\"early\"/>"));
    transport.sendLogin(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("a"));
    QVERIFY(connectTransport(transport, gateway));
    transport.send(QStringLiteral("<TRIGGERED ID=\"1\"/>"), QStringLiteral("<TRIGGERED ID=\"1\"/>"));
    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
    QCOMPARE(gateway.received, QStringList{QStringLiteral("<TRIGGERED ID=\"1\"/>")});
}

void TestWebSocketTransport::sentLineShowsOnlyTheMaskedCopy()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    QVERIFY(connectTransport(transport, gateway));
    const QString reply =
        QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"pw\">Geheim42</SV></SVS></TRIGGERED>");
    const QString masked =
        QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"pw\">***</SV></SVS></TRIGGERED>");

    // A message handler is a plain function pointer, so its lambda can't capture anything and
    // needs a static list. A static survives the call, hence the clear().
    static QStringList lines;
    lines.clear();
    // The handler is global to the process, so it is swapped only around send(). The full
    // comparison below then demands exactly one log line from that call.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
    transport.send(reply, masked);
    // Restored before the first check, because a failing check returns from the function and would
    // leave the handler in place for the tests after it.
    qInstallMessageHandler(previous);

    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
    QCOMPARE(gateway.received.first(), reply);
    QCOMPARE(lines, QStringList{QStringLiteral("WebSocketTransport: Sent - ") + masked});
}

void TestWebSocketTransport::disconnectClosesNormally()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.listen());
    WebSocketTransport transport;
    QSignalSpy authenticated(&transport, &WebSocketTransport::authenticated);
    QVERIFY(connectTransport(transport, gateway));
    gateway.client->sendTextMessage(QStringLiteral("{\"type\":\"auth_success\"}"));
    // Waiting for the login makes the later check of isAuthenticated() mean something: the flag
    // has to go from true to false.
    QVERIFY(authenticated.wait(waitMs));
    transport.disconnectFromServer();
    // No event loop runs between the disconnect and these two checks, so the state must be reset
    // inside disconnectFromServer(). The gateway learns of the close later and is waited for.
    QVERIFY(!transport.isConnected());
    QVERIFY(!transport.isAuthenticated());
    QTRY_COMPARE_WITH_TIMEOUT(gateway.closeCode, int(QWebSocketProtocol::CloseCodeNormal), waitMs);
}

void TestWebSocketTransport::refusedConnection()
{
    // Listening and closing again yields a port number that was just free, so a connection to it
    // is refused instead of reaching some other service.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    WebSocketTransport transport;
    QSignalSpy errors(&transport, &WebSocketTransport::connectionError);
    transport.connectToServer(QStringLiteral("127.0.0.1"), port, false);
    QVERIFY(errors.wait(waitMs));
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Connection refused by server"));
}

void TestWebSocketTransport::untrustedCertificateEndsSecureConnection()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    // Makes a self-signed certificate with an unencrypted key, so the key loads without a
    // passphrase. The openssl program must be on the path; if it can't be started, execute()
    // returns a negative value and the test fails here.
    QCOMPARE(
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                           key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=gateway.invalid")}),
        0);
    QFile keyFile(key);
    QFile certFile(cert);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));

    GatewayStandIn gateway(QWebSocketServer::SecureMode);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    // This concerns the gateway's view of its client, which has no certificate to show. It doesn't
    // relax the transport's own check of the gateway.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Set before listen(), so that the first connection already uses this certificate.
    gateway.server.setSslConfiguration(tls);
    QVERIFY(gateway.listen());

    WebSocketTransport transport;
    QSignalSpy errors(&transport, &WebSocketTransport::connectionError);
    QSignalSpy connected(&transport, &WebSocketTransport::connected);
    transport.connectToServer(QStringLiteral("127.0.0.1"), gateway.port(), true);
    QVERIFY(errors.wait(waitMs));
    // The refusal must come before the transport reports a connection; an error after connected()
    // would fail here.
    QCOMPARE(connected.count(), 0);
    QVERIFY(!transport.isConnected());
}

QTEST_GUILESS_MAIN(TestWebSocketTransport)
#include "tst_websockettransport.moc"
