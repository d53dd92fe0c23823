// The local listener, its sessions and the protocol handler over real loopback connections: handshake,
// framing, repair, reply encoding, the debug-file options, program stop, many programs at once and the
// end of a session whose worker is blocked.
#include "fakefglclient.h"
#include "fakemainframe.h"
#include "fakescreencontroller.h"

#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "protocol/engine/clientsocket.h"
#include "protocol/engine/clienttcp.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/seams/userstatistic.h"
#include "protocol/trace/protocoltrace.h"
#include "support/stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Upper limit in milliseconds for waits on sockets and worker threads. The waits end as soon as
// their condition holds, so a passing test does not use it up.
constexpr int waitMs = 15000;

// Gives bare file names such as those matching "xmlctrlchars_*.log"; the caller has to join them
// with the folder again to open one.
QStringList incidentFiles(const QString &kind)
{
    return QDir(NYX::pendingIncidentDir()).entryList({kind + QStringLiteral("_*.log")}, QDir::Files);
}

// Clears reports of every kind, so that a count taken afterwards covers just what the running test
// caused.
void removeIncidentFiles()
{
    QDir folder(NYX::pendingIncidentDir());
    for (const QString &name : folder.entryList(QDir::Files)) {
        folder.remove(name);
    }
}

// A file that cannot be opened gives the same empty result as an empty file, so compare the result
// with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The gateway transport as the listener sees it: a connected socket that records each text message.
class RecordingTransport : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE puts both methods into the meta-object, where they can be called by name without
    // a common interface class. A changed name or parameter type then fails at run time, not when
    // compiling.
    Q_INVOKABLE bool isConnected() const { return true; }
    // message is what goes to the program, logText the form meant for logs, in which passwords are
    // masked.
    Q_INVOKABLE void send(const QString &message, const QString &logText)
    {
        messages.append(message);
        logTexts.append(logText);
    }

    // Both lists grow together, so entries with the same index belong to the same send.
    QStringList messages;
    QStringList logTexts;
};

} // namespace

// Each test gets a fresh main frame and listener on a free loopback port. Sessions work on threads
// of their own, so results are awaited with the QTRY macros, and a test that expects something not
// to happen first waits for a later event that proves the moment has passed.
class TestClientTcp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handshake_data();
    void handshake();
    void handshakeKeywordWithEnvelopeIsNoHandshake();
    void acceptedConnectionFilesTerminalStatistic();
    void proxySessionHeldUntilResumeAnswersWithCredentials();
    void envelopeSplitAcrossWrites_data();
    void envelopeSplitAcrossWrites();
    void malformedEnvelopeBetweenGoodOnesIsSkipped();
    void firstBatchWithByteOrderMarkAndInvalidBytes();
    void controlCharactersAreReplacedAndReportedOnce_data();
    void controlCharactersAreReplacedAndReportedOnce();
    void replyEncodingFollowsServerCodeSet_data();
    void replyEncodingFollowsServerCodeSet();
    void multiLineReplyLeavesAsOneLine();
    void batchReplyLeavesOneLinePerElement();
    void proxySessionWritesOneLinePerElement_data();
    void proxySessionWritesOneLinePerElement();
    void webSocketBatchIsOneMessageOfLines();
    void passwordValuesMaskedInTraceButNotOnWire_data();
    void passwordValuesMaskedInTraceButNotOnWire();
    void batchPasswordValuesMaskedOnEveryTransport_data();
    void batchPasswordValuesMaskedOnEveryTransport();
    void envelopeCopyFile();
    void replayFile();
    void unreadableReplayFileConsumesNothing();
    void repeatedCommandsFoldInTrace();
    void programStopDropsController();
    void failedControllerRequestDropsRestOfBatch();
    void twentyProgramsInterleaved();
    void sessionEndsWhileWorkerWaitsForGuiThread();
    void linesArrivingDuringTheLastRunAreHandled();

private:
    FakeFglClient *connectClient();
    // Null when there is no session or more than one, so it suits tests with a single client.
    ClientSocket *onlySession() const;

    // Declared before the listener and therefore destroyed after it, the same order cleanup()
    // follows.
    std::unique_ptr<FakeMainFrame> m_mainFrame;
    std::unique_ptr<ClientTcp> m_listener;
    // Owns the clients; cleanup() deletes them.
    QList<FakeFglClient *> m_clients;
};

// The main frame has to exist before the listener accepts anything, because sessions get their
// controllers from it.
void TestClientTcp::init()
{
    m_mainFrame = std::make_unique<FakeMainFrame>();
    m_listener = std::make_unique<ClientTcp>();
    // Sets default options explicitly, so that a test starts from the same debug settings whatever
    // ran before.
    m_listener->setSessionDebugFiles(SessionDebugFiles());
    // Port 0 lets the system pick a free one; connectClient() asks the listener which it was.
    QVERIFY(m_listener->listen(QHostAddress::LocalHost, 0));
}

// Takes things down from the outside in: clients, listener, then the deletions they left queued,
// and the main frame last. It runs after a failed test too, which is why global switches are reset
// here and not at the end of the tests that set them.
void TestClientTcp::cleanup()
{
    qDeleteAll(m_clients);
    m_clients.clear();
    m_listener.reset();
    // Deferred deletions of sessions and controllers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mainFrame.reset();
    NYX::setFunctionTraceOn(false);
    // The statistic test installs a sender that refers to a local list, which no longer exists by
    // now.
    UserStatistic::setSender({});
}

// Connects one more client and returns it once its session exists, or null on failure. A TCP
// connection can be up on the client's side before the listener has made the session, so waiting
// for the connection alone would be too early.
FakeFglClient *TestClientTcp::connectClient()
{
    auto *client = new FakeFglClient;
    // Stored before connecting, so that a client whose connection fails is deleted in cleanup() as
    // well.
    m_clients.append(client);
    // Waiting for a rise over the earlier count, not for a fixed number, lets a test connect
    // several clients one after the other.
    const int before = int(m_listener->sessions().size());
    if (!client->connectTo(m_listener->serverPort())) {
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return m_listener->sessions().size() > before; }, waitMs)) {
        return nullptr;
    }
    return client;
}

ClientSocket *TestClientTcp::onlySession() const
{
    const QList<ClientSocket *> sessions = m_listener->sessions();
    return sessions.size() == 1 ? sessions.first() : nullptr;
}

// An accepted session has no user, password or program name to offer, so those questions get an
// empty line, not silence. The last row shows that blanks and a carriage return around the keyword
// are ignored.
void TestClientTcp::handshake_data()
{
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("PROTOCOL?") << QByteArray("PROTOCOL?\n") << QByteArray("UIVERSION 1.0\n");
    QTest::newRow("USER?") << QByteArray("USER?\n") << QByteArray("\n");
    QTest::newRow("PASSWORD?") << QByteArray("PASSWORD?\n") << QByteArray("\n");
    QTest::newRow("PROGRAMNAME?") << QByteArray("PROGRAMNAME?\n") << QByteArray("\n");
    QTest::newRow("TIMEOUT") << QByteArray("TIMEOUT\n") << QByteArray("100\n");
    QTest::newRow("blanks and CRLF around") << QByteArray("  PROTOCOL?\r\n") << QByteArray("UIVERSION 1.0\n");
}

void TestClientTcp::handshake()
{
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, answer);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    client->send(question);
    QVERIFY(client->waitForLines(1, waitMs));
    // A second question shows that nothing else was answered and that the input buffer was emptied.
    client->send("PROTOCOL?\n");
    QVERIFY(client->waitForLines(2, waitMs));
    // Compares the whole stream, so an extra byte before, between or after the two answers fails
    // the test.
    QCOMPARE(client->received(), answer + "UIVERSION 1.0\n");
}

// A keyword counts as a handshake question when it arrives alone. Together with an envelope it
// spoils that first frame, "first" is never shown, and the session recovers with the next
// envelope.
void TestClientTcp::handshakeKeywordWithEnvelopeIsNoHandshake()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    StderrCapture stderrCapture;
    QVERIFY(stderrCapture.isActive());

    // Keyword and envelope go out in one write so that they reach the session together.
    client->send("PROTOCOL?\n" + fakeEnvelope(1, 70, fakeMessage("first")) + "\n");
    // The keyword becomes the front of the frame, which then does not parse.
    QVERIFY(stderrCapture.waitForLines("ProtocolHandler: XML parse error", 1, waitMs));

    client->send(fakeEnvelope(1, 70, fakeMessage("second")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(70), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(70)->messages(), QStringList{"second"}, waitMs);
    // Nothing was sent back: the keyword did not get its "UIVERSION 1.0" answer.
    QCOMPARE(client->received(), QByteArray());
}

void TestClientTcp::acceptedConnectionFilesTerminalStatistic()
{
    QStringList records;
    // The record is filed while the connection is being accepted, so it is already in the list
    // when connectClient() returns and needs no wait of its own.
    UserStatistic::setSender([&records](const UserStatistic &record) {
        records.append(record.connectionType() + QLatin1Char('/') + record.user());
    });
    // Has to be set before connecting, because the record takes the user name at that moment.
    m_mainFrame->setUserName(QStringLiteral("anna"));
    QVERIFY(connectClient());
    QCOMPARE(records, QStringList{"terminal/anna"});
}

// Here the session is the side that connects, and a plain local server plays the program. The user
// and password given to the constructor answer the questions that an accepted session answers with
// an empty line.
void TestClientTcp::proxySessionHeldUntilResumeAnswersWithCredentials()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    auto *session = new ClientSocket(nullptr, QStringLiteral("anna"), QStringLiteral("secret"),
                                     QStringLiteral("fglrun app"));
    // Held before it connects, so that no line can slip through to a run before the test is ready.
    session->hold();
    session->connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(waitMs));
    QTcpSocket *program = server.nextPendingConnection();
    QTRY_COMPARE_WITH_TIMEOUT(session->state(), QAbstractSocket::ConnectedState, waitMs);

    program->write("USER?\n");
    program->flush();
    // Held: the line waits in the session; no run answers it.
    QTest::qWait(200);
    QCOMPARE(program->bytesAvailable(), 0);

    session->resume();
    // "anna\n" has five bytes, and "secret\n" below has seven; waiting for the full length keeps
    // readAll() from returning half an answer.
    QTRY_COMPARE_WITH_TIMEOUT(program->bytesAvailable() >= 5, true, waitMs);
    QCOMPARE(program->readAll(), QByteArray("anna\n"));

    program->write("PASSWORD?\n");
    program->flush();
    QTRY_COMPARE_WITH_TIMEOUT(program->bytesAvailable() >= 7, true, waitMs);
    QCOMPARE(program->readAll(), QByteArray("secret\n"));

    session->closeConnection();
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), QAbstractSocket::UnconnectedState, waitMs);
}

void TestClientTcp::envelopeSplitAcrossWrites_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    // The cut falls inside a tag name: "MESS" and "AGE" have to be joined to MESSAGE before
    // anything is parsed.
    const QByteArray head = "<ENVELOPE ID=\"2\" PID=\"71\"><COMMANDS><MESS";
    const QByteArray tail = "AGE TEXT=\"once\"/></COMMANDS></ENVELOPE>\n";
    // Without a line end the first part waits in the session; with one it reaches the handler, which
    // keeps it until the closing tag arrives.
    QTest::newRow("inside a tag name") << head << tail;
    QTest::newRow("at a line end inside a tag")
        << QByteArray("<ENVELOPE ID=\"2\" PID=\"71\"><COMMANDS><MESSAGE\n")
        << QByteArray(" TEXT=\"once\"/></COMMANDS></ENVELOPE>\n");
}

void TestClientTcp::envelopeSplitAcrossWrites()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    client->send(first);
    // A first part with a line end can be watched arriving in the handler. Without one there is
    // nothing to observe from here, so a short pause keeps the two writes from being read as one.
    if (first.endsWith('\n')) {
        QTRY_VERIFY_WITH_TIMEOUT(onlySession() && onlySession()->handler()->pendingInput() == first, waitMs);
    } else {
        QTest::qWait(100);
    }
    client->send(second);
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(71), waitMs);
    FakeScreenController *controller = m_mainFrame->controllerForPid(71);
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages(), QStringList{"once"}, waitMs);

    // A later envelope shows that nothing of the first one was left behind.
    client->send(fakeEnvelope(2, 71, fakeMessage("next")) + "\n");
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages(), (QStringList{"once", "next"}), waitMs);
    // The main frame notes each request as ID/PID. A single entry shows that both envelopes used
    // the same controller.
    QCOMPARE(m_mainFrame->requests(), QStringList{"2/71"});
}

void TestClientTcp::malformedEnvelopeBetweenGoodOnesIsSkipped()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    StderrCapture stderrCapture;
    QVERIFY(stderrCapture.isActive());

    // MESSAGE is never closed, so the frame is not well-formed, yet it has its closing ENVELOPE
    // tag. That tag is where the frame ends, which is why the damage does not spread to the
    // envelope after it.
    const QByteArray broken =
        "<ENVELOPE ID=\"3\" PID=\"72\"><COMMANDS><MESSAGE TEXT=\"b\"></COMMANDS></ENVELOPE>";
    client->send(fakeEnvelope(3, 72, fakeMessage("a")) + "\n" + broken + "\n" +
                 fakeEnvelope(3, 72, fakeMessage("c")) + "\n");

    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(72), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(72)->messages(), (QStringList{"a", "c"}), waitMs);
    QVERIFY(stderrCapture.waitForLines("frame skipped", 1, waitMs));
    const QList<QByteArray> lines = stderrCapture.linesContaining("ProtocolHandler: XML parse error");
    QCOMPARE(lines.size(), 1);
    // The pattern contains a dash outside ASCII, so the captured line has to be decoded as UTF-8
    // before it is matched. Line and column are left open, but both must be numbers.
    static const QRegularExpression format(QStringLiteral(
        "^ProtocolHandler: XML parse error '.+' at line \\d+ col \\d+ \u2014 frame skipped:$"));
    QVERIFY2(format.match(QString::fromUtf8(lines.first())).hasMatch(), lines.first().constData());
    // The frame follows on the next line.
    QVERIFY(stderrCapture.text().contains("frame skipped:\n\n" + broken + "\n"));
}

// The byte order mark takes three bytes, and each of the two invalid bytes becomes U+FFFD, which
// takes three bytes in UTF-8. A handler that removed the decoded length from its buffer would
// therefore cut the stream in the wrong place.
void TestClientTcp::firstBatchWithByteOrderMarkAndInvalidBytes()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    // Decoding changes the length of the first envelope; the rest of the stream must stay intact.
    const QByteArray secondHalf = "<ENVELOPE ID=\"15\" PID=\"87\"><COMMANDS><MESSAGE TEXT=\"whole\"/>\n";
    // The literal is split before the "b" because a hex escape takes in every hex digit that
    // follows it, and "b" is one.
    client->send("\xEF\xBB\xBF" +
                 fakeEnvelope(15, 87,
                              fakeMessage("a\xFF\xFE"
                                          "b")) +
                 "\n" + secondHalf);
    // What remains must be exactly the bytes after the first closing tag, starting with the line
    // feed that ended its line.
    QTRY_VERIFY_WITH_TIMEOUT(onlySession() && onlySession()->handler()->pendingInput() == "\n" + secondHalf,
                             waitMs);
    client->send("</COMMANDS></ENVELOPE>\n");

    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(87), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(87)->messages(),
                              (QStringList{QString::fromUtf16(u"a\ufffd\ufffdb"), "whole"}), waitMs);
}

void TestClientTcp::controlCharactersAreReplacedAndReportedOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("chars");

    // The literal is split for the same reason as above: "\x1bb" would be read as one escape.
    QTest::newRow("raw ESC") << QByteArray("a\x1b"
                                           "b")
                             << QStringLiteral("raw_esc_prog") << QStringLiteral("U+001B");
    // A reference such as &#27; is plain ASCII in the stream and names a forbidden character only
    // once it is resolved. The report then lists no code point but says that references were
    // replaced.
    QTest::newRow("reference &#27;") << QByteArray("a&#27;b") << QStringLiteral("reference_prog")
                                     << QStringLiteral("(numeric references)");
}

void TestClientTcp::controlCharactersAreReplacedAndReportedOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, program);
    QFETCH(QString, chars);

    // Reports may be left from earlier tests or rows; without this the count of one below would
    // mean nothing.
    removeIncidentFiles();
    // The identity has to be known before the controller is created, as the report takes its
    // program and firma/db lines from it.
    m_mainFrame->setControllerIdentity(program, QStringLiteral("F01"), QStringLiteral("erp"));
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    StderrCapture stderrCapture;
    QVERIFY(stderrCapture.isActive());

    // The same character twice: it is replaced both times and reported once.
    const QByteArray envelope = fakeEnvelope(4, 73, fakeMessage(text)) + "\n";
    client->send(envelope);
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(73), waitMs);
    FakeScreenController *controller = m_mainFrame->controllerForPid(73);
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages(), QStringList{"a b"}, waitMs);
    client->send(envelope);
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages(), (QStringList{"a b", "a b"}), waitMs);

    // The log line comes with each envelope and so twice, while the report file below is written
    // once.
    QVERIFY(stderrCapture.waitForLines(
        "ProtocolHandler: 1 XML-forbidden control char(s) replaced by space, first near:", 2, waitMs));
    const QStringList files = incidentFiles(QStringLiteral("xmlctrlchars"));
    QCOMPARE(files.size(), 1);
    const QString report =
        QString::fromUtf8(readFile(QDir(NYX::pendingIncidentDir()).filePath(files.first())));
    // Compares just the beginning, because the report goes on after these lines.
    QVERIFY2(report.startsWith(QStringLiteral("NYX5 XML CONTROL CHARACTERS REPLACED\n"
                                              "program : %1\n"
                                              "command : MESSAGE\n"
                                              "field   : -\n"
                                              "firma/db: F01/erp\n"
                                              "----- recent protocol\n"
                                              "count   : 1\n"
                                              "chars   : %2\n"
                                              "where   : -\n")
                                   .arg(program, chars)),
             qPrintable(report));
}

// The expected byte sequence tells the encodings apart: "ä" is the single byte E4 in 8859-1 and
// the pair C3 A4 in UTF-8. The UTF-8 rows differ in spelling, in case and in the "@euro" suffix.
void TestClientTcp::replyEncodingFollowsServerCodeSet_data()
{
    QTest::addColumn<QString>("codeSet");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("de_de.8859-1") << QStringLiteral("de_de.8859-1") << QByteArray("\xE4\n");
    QTest::newRow("de_DE.utf8") << QStringLiteral("de_DE.utf8") << QByteArray("\xC3\xA4\n");
    QTest::newRow("en_US.57372") << QStringLiteral("en_US.57372") << QByteArray("\xC3\xA4\n");
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QByteArray("\xC3\xA4\n");
    QTest::newRow("de_DE.UTF8@euro") << QStringLiteral("de_DE.UTF8@euro") << QByteArray("\xC3\xA4\n");
}

void TestClientTcp::replyEncodingFollowsServerCodeSet()
{
    QFETCH(QString, codeSet);
    QFETCH(QByteArray, wire);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    client->send(fakeEnvelope(5, 74, fakeMessage("start")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(74), waitMs);
    // The first run starts the connection on UTF-8; the program's DB_LOCALE replaces it.
    QTRY_COMPARE_WITH_TIMEOUT(onlySession()->handler()->serverCodeSet(), QStringLiteral("UTF-8"), waitMs);
    // Must come after the wait above. Set any earlier, the value could be overwritten when the
    // first run puts the connection on UTF-8.
    onlySession()->handler()->setServerCodeSet(codeSet);

    m_mainFrame->controllerForPid(74)->reply(QStringLiteral("\u00e4"));
    QVERIFY(client->waitForLines(1, waitMs));
    QCOMPARE(client->received(), wire);
}

// The program reads replies line by line, so a line feed inside an element would cut it in two.
// Layout white space is dropped, and a line feed within a value is turned into a character
// reference.
void TestClientTcp::multiLineReplyLeavesAsOneLine()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    client->send(fakeEnvelope(6, 75, fakeMessage("start")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(75), waitMs);

    // As a DOM writer with indentation produces it: layout white space, the six characters "&#x0A;" the
    // user typed (their ampersand escaped: they stay text), and a raw line feed in a value.
    m_mainFrame->controllerForPid(75)->reply(QStringLiteral(
        "<TRIGGERED ID=\"ACCEPT\" ENVELOPEID=\"6\">\n <SVS>\n  <SV FN=\"a\">x&amp;#x0A;y</SV>\n"
        "  <SV FN=\"b\">one\ntwo</SV>\n </SVS>\n</TRIGGERED>\n"));
    QVERIFY(client->waitForLines(1, waitMs));
    // The two values show the difference: "one\ntwo" leaves as one&#x0A;two, whereas the typed
    // text keeps its &amp; and so is still read as six characters, not as a line feed.
    QCOMPARE(client->received(),
             QByteArray("<TRIGGERED ID=\"ACCEPT\" ENVELOPEID=\"6\"><SVS><SV FN=\"a\">x&amp;#x0A;y</SV>"
                        "<SV FN=\"b\">one&#x0A;two</SV></SVS></TRIGGERED>\n"));
}

// Between top-level elements the line feed is a separator and stays, unlike one inside an element.
// With the line end added after the last element, two elements make two lines.
void TestClientTcp::batchReplyLeavesOneLinePerElement()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    client->send(fakeEnvelope(6, 78, fakeMessage("start")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(78), waitMs);

    // The elements of a batch as the reply builder joins them, the first with a typed "&#x0A;" in a value,
    // which leaves as it was built.
    m_mainFrame->controllerForPid(78)->reply(
        QStringLiteral("<TRIGGERED ID=\"31\" ENVELOPEID=\"6\" CNT=\"1\" MAXCNT=\"2\"><SVS><SV FN=\"a\">"
                       "x&amp;#x0A;y</SV></SVS></TRIGGERED>\n"
                       "<TRIGGERED ID=\"32\" ENVELOPEID=\"6\" CNT=\"2\" MAXCNT=\"2\"/>"));
    QVERIFY(client->waitForLines(2, waitMs));
    QCOMPARE(client->received(),
             QByteArray("<TRIGGERED ID=\"31\" ENVELOPEID=\"6\" CNT=\"1\" MAXCNT=\"2\"><SVS><SV FN=\"a\">"
                        "x&amp;#x0A;y</SV></SVS></TRIGGERED>\n"
                        "<TRIGGERED ID=\"32\" ENVELOPEID=\"6\" CNT=\"2\" MAXCNT=\"2\"/>\n"));
}

void TestClientTcp::proxySessionWritesOneLinePerElement_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("one element") << QStringLiteral("<A V=\"1\"/>") << QByteArray("<A V=\"1\"/>\n");
    QTest::newRow("batch of two") << QStringLiteral("<A CNT=\"1\"/>\n<A CNT=\"2\"/>")
                                  << QByteArray("<A CNT=\"1\"/>\n<A CNT=\"2\"/>\n");
    // Without elements a line feed separates nothing and is removed: "an" and "na" become the
    // single line "anna".
    QTest::newRow("plain text loses its line feeds") << QStringLiteral("an\nna") << QByteArray("anna\n");
}

// Calls makeOwnResponse() on a connecting session directly, with no controller in between, and
// reads the bytes at the program's end.
void TestClientTcp::proxySessionWritesOneLinePerElement()
{
    QFETCH(QString, reply);
    QFETCH(QByteArray, wire);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    auto *session = new ClientSocket(nullptr, QString(), QString(), QString());
    session->connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(waitMs));
    QTcpSocket *program = server.nextPendingConnection();
    QTRY_COMPARE_WITH_TIMEOUT(session->state(), QAbstractSocket::ConnectedState, waitMs);

    session->makeOwnResponse(reply);
    // Waits for the exact length, so both a missing line end and a surplus one fail here. The cast
    // is needed because bytesAvailable() is a qint64.
    QTRY_COMPARE_WITH_TIMEOUT(program->bytesAvailable(), qint64(wire.size()), waitMs);
    QCOMPARE(program->readAll(), wire);

    session->closeConnection();
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), QAbstractSocket::UnconnectedState, waitMs);
}

// Over the web socket the message itself marks the end of a reply, so no line feed is added after
// the last element. Inside the message the same rules hold as on TCP.
void TestClientTcp::webSocketBatchIsOneMessageOfLines()
{
    RecordingTransport transport;
    m_listener->setWebSocketTransport(&transport);
    // Goes in without a trailing line feed, whereas the TCP tests end each envelope with one.
    m_listener->processWebSocketData(QString::fromUtf8(fakeEnvelope(9, 79, fakeMessage("start"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(79), waitMs);

    // One reply, one text message, without a line end; the gateway hands its lines to the program.
    m_mainFrame->controllerForPid(79)->reply(
        QStringLiteral("<A CNT=\"1\">\n <SV>x\ny</SV>\n</A>\n<A CNT=\"2\"/>"));
    QTRY_COMPARE_WITH_TIMEOUT(transport.messages.size(), 1, waitMs);
    // The line feed in the value became &#x0A;, the layout around SV is gone, and the one between
    // the two elements is kept.
    QCOMPARE(transport.messages.first(),
             QStringLiteral("<A CNT=\"1\"><SV>x&#x0A;y</SV></A>\n<A CNT=\"2\"/>"));
}

// Each row has its own secret, so finding one in the trace points to the row that is running.
void TestClientTcp::passwordValuesMaskedInTraceButNotOnWire_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QString>("secret");
    QTest::newRow("upper-case command") << QByteArray("INPUT") << QStringLiteral("Geheim42");
    // Command names are read without regard to case.
    QTest::newRow("lower-case command") << QByteArray("input") << QStringLiteral("Geheim43");
}

// The INPUT command tells the protocol side which field holds a password. From then on that
// field's value is written as *** wherever it is logged, while the program receives the real one.
void TestClientTcp::passwordValuesMaskedInTraceButNotOnWire()
{
    QFETCH(QByteArray, tag);
    QFETCH(QString, secret);
    // Switched on before anything is sent, so that the whole exchange is traced; cleanup()
    // switches it off.
    NYX::setFunctionTraceOn(true);
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    const QByteArray input = "<" + tag +
                             " CONTEXT=\"1\" ATTRIBUTE=\"131072\"><FIELDLIST>"
                             "<FIELD NAME=\"kennwort\"/></FIELDLIST></" +
                             tag + ">";
    client->send(fakeEnvelope(7, 76, input) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(76), waitMs);
    FakeScreenController *controller = m_mainFrame->controllerForPid(76);
    // The reply must not be made before the INPUT has been worked off, or the field would not yet
    // be known as a password. This call on the controller serves as the sign for that.
    QTRY_VERIFY_WITH_TIMEOUT(controller->calls().contains("checkFglformState()"), waitMs);

    const QString reply = QStringLiteral("<TRIGGERED ID=\"ACCEPT\" ENVELOPEID=\"7\"><SVS><SV FN=\"benutzer\" "
                                         "T=\"1\">anna</SV><SV FN=\"kennwort\" T=\"1\">%1</SV></SVS>"
                                         "</TRIGGERED>")
                              .arg(secret);
    controller->reply(reply);
    QVERIFY(client->waitForLines(1, waitMs));
    QCOMPARE(client->received(), reply.toUtf8() + "\n");

    const QString trace = ProtocolTrace::dump();
    // The user name next to it stays readable: masking goes by field and does not blank the whole
    // reply.
    QVERIFY(trace.contains(QStringLiteral("<SV FN=\"benutzer\" T=\"1\">anna</SV>")));
    QVERIFY(trace.contains(QStringLiteral("<SV FN=\"kennwort\" T=\"1\">***</SV>")));
    QVERIFY2(!trace.contains(secret), qPrintable(trace));
    // Debug texts arrive later than the reply. Without waiting for at least one outgoing text, the
    // loop below could run over a list without it and prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_mainFrame->debugTexts().filter(QStringLiteral(">> ")).isEmpty(), waitMs);
    for (const QString &text : m_mainFrame->debugTexts()) {
        QVERIFY2(!text.contains(secret), qPrintable(text));
    }
}

void TestClientTcp::batchPasswordValuesMaskedOnEveryTransport_data()
{
    QTest::addColumn<bool>("webSocket");
    QTest::newRow("tcp") << false;
    QTest::newRow("websocket") << true;
}

// Sends one reply of two elements over either transport. The password sits in the first element,
// so masking has to work on a batch, not just on a reply with a single element.
void TestClientTcp::batchPasswordValuesMaskedOnEveryTransport()
{
    QFETCH(bool, webSocket);
    NYX::setFunctionTraceOn(true);
    const QByteArray input =
        fakeEnvelope(8, 78,
                     "<INPUT CONTEXT=\"1\" ATTRIBUTE=\"131072\"><FIELDLIST>"
                     "<FIELD NAME=\"kennwort\"/><FIELD NAME=\"ort\"/></FIELDLIST></INPUT>");
    RecordingTransport transport;
    FakeFglClient *client = nullptr;
    if (webSocket) {
        m_listener->setWebSocketTransport(&transport);
        m_listener->processWebSocketData(QString::fromUtf8(input));
    } else {
        client = connectClient();
        QVERIFY(client);
        client->send(input + "\n");
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(78), waitMs);
    FakeScreenController *controller = m_mainFrame->controllerForPid(78);
    QTRY_VERIFY_WITH_TIMEOUT(controller->calls().contains("checkFglformState()"), waitMs);

    // Tab out of the password field: AFTER FIELD with the values, BEFORE FIELD of the next field.
    const QString secret = QStringLiteral("Tab-Geheim-91");
    const QString reply =
        QStringLiteral("<TRIGGERED ID=\"5\" ENVELOPEID=\"8\" CNT=\"1\" MAXCNT=\"2\"><SVS><SV FN=\"kennwort\" "
                       "T=\"1\">%1</SV><SV FN=\"ort\" T=\"1\">Bern</SV></SVS></TRIGGERED>\n"
                       "<TRIGGERED ID=\"6\" ENVELOPEID=\"8\" CNT=\"2\" MAXCNT=\"2\"/>")
            .arg(secret);
    controller->reply(reply);
    if (webSocket) {
        QTRY_COMPARE_WITH_TIMEOUT(transport.messages.size(), 1, waitMs);
        // The web socket message equals the reply as built; on TCP the same text is followed by a
        // line feed.
        QCOMPARE(transport.messages.first(), reply);
        // The log text is handed over along with the message, so it has to be masked before it
        // leaves the session.
        QVERIFY(transport.logTexts.first().contains(QStringLiteral("<SV FN=\"kennwort\" T=\"1\">***</SV>")));
        QVERIFY2(!transport.logTexts.first().contains(secret), qPrintable(transport.logTexts.first()));
    } else {
        QVERIFY(client->waitForLines(2, waitMs));
        QCOMPARE(client->received(), reply.toUtf8() + "\n");
    }

    // The trace and the debug texts are shared by both transports, so these checks hold for either
    // row.
    const QString trace = ProtocolTrace::dump();
    QVERIFY(trace.contains(QStringLiteral("<SV FN=\"kennwort\" T=\"1\">***</SV>")));
    QVERIFY2(!trace.contains(secret), qPrintable(trace));
    QTRY_VERIFY_WITH_TIMEOUT(!m_mainFrame->debugTexts().filter(QStringLiteral(">> ")).isEmpty(), waitMs);
    for (const QString &text : m_mainFrame->debugTexts()) {
        QVERIFY2(!text.contains(secret), qPrintable(text));
    }
}

void TestClientTcp::envelopeCopyFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SessionDebugFiles files;
    files.copyEnvelopes = true;
    files.copyFileName = folder.filePath(QStringLiteral("debug.out"));
    // Set before the client connects, so that the new session starts with these options.
    m_listener->setSessionDebugFiles(files);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    const QByteArray first = fakeEnvelope(8, 77, fakeMessage("one"));
    const QByteArray second = fakeEnvelope(8, 77, fakeMessage("two"));
    client->send(first + "\n" + second + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(77), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(77)->messages().size(), 2, waitMs);
    // Each frame as received, with what preceded its envelope.
    QCOMPARE(readFile(files.copyFileName), first + "\n" + second);
}

// With replay on, the content of the file takes the place of what the program sends. The PID and
// the texts expected below come from that file, so the two have to be changed together.
void TestClientTcp::replayFile()
{
    SessionDebugFiles files;
    files.replayInput = true;
    // The folder is a string macro, joined to the path by literal concatenation when compiling.
    files.replayFileName = QStringLiteral(NYX_TEST_FIXTURES_DIR "/protocol/replay-two-envelopes.in");
    m_listener->setSessionDebugFiles(files);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    // Any received line triggers a replay of the whole file; the line itself is used up.
    client->send("anything\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(78), waitMs);
    FakeScreenController *controller = m_mainFrame->controllerForPid(78);
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages(), (QStringList{"replayed one", "replayed two"}), waitMs);
    // Neither "anything" nor a rest of the file may stay behind, or it would end up in front of
    // the next input.
    QCOMPARE(onlySession()->handler()->pendingInput(), QByteArray());

    // A second line replays the file from its start: two messages more make four.
    client->send("again\n");
    QTRY_COMPARE_WITH_TIMEOUT(controller->messages().size(), 4, waitMs);
}

// When the replay file cannot be read, the run gives up without touching its input. The envelope
// stays pending and no controller is requested.
void TestClientTcp::unreadableReplayFileConsumesNothing()
{
    SessionDebugFiles files;
    files.replayInput = true;
    files.replayFileName = QStringLiteral("/nonexistent/debug.in");
    m_listener->setSessionDebugFiles(files);

    FakeFglClient *client = connectClient();
    QVERIFY(client);
    // Has to be announced before the line is sent. The test also fails if this message does not
    // appear.
    QTest::ignoreMessage(QtDebugMsg, "Could not read File! /nonexistent/debug.in");
    const QByteArray envelope = fakeEnvelope(9, 79, fakeMessage("kept")) + "\n";
    client->send(envelope);
    QTRY_COMPARE_WITH_TIMEOUT(onlySession()->handler()->pendingInput(), envelope, waitMs);
    // Once the run is over, an empty request list is a result; earlier it could just mean that the
    // request had not been made yet.
    QTRY_VERIFY_WITH_TIMEOUT(!onlySession()->isRunActive(), waitMs);
    QCOMPARE(m_mainFrame->requests(), QStringList());
}

// Ten equal commands reach the controller ten times but take up one line in the trace, with a
// count and the time of the last one. Folding shortens the trace and must not swallow commands.
void TestClientTcp::repeatedCommandsFoldInTrace()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    // Collected into one write, so that nothing else comes between the repeats.
    QByteArray batch;
    for (int i = 0; i < 10; ++i) {
        batch += fakeEnvelope(10, 80, "<ERROR FIELD=\"kunde\">x</ERROR>") + "\n";
    }
    client->send(batch);
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(80), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_mainFrame->controllerForPid(80)->calls().filter(QStringLiteral("displayError")).size(), 10, waitMs);

    const QString lastLine = ProtocolTrace::dump().split(QLatin1Char('\n')).last();
    // The line starts with the time of the first command and ends with that of the last. The
    // envelope's ID appears as pid and its PID as ppid.
    static const QRegularExpression folded(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} < pid=10 ppid=80 ERROR kunde   \\(x10, last "
                       "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\)$"));
    QVERIFY2(folded.match(lastLine).hasMatch(), qPrintable(lastLine));
}

// A controller belongs to a PID from its first envelope until PROGRAMSTOP. Afterwards the same PID
// counts as a new program and gets a new controller.
void TestClientTcp::programStopDropsController()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    StderrCapture stderrCapture;
    QVERIFY(stderrCapture.isActive());

    client->send(fakeEnvelope(3, 81, fakeMessage("first")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(81), waitMs);
    // Turns null by itself when the controller is deleted, which makes the deferred deletion
    // visible further down.
    QPointer<FakeScreenController> first = m_mainFrame->controllerForPid(81);
    // A known PID keeps its controller even under another ID.
    client->send(fakeEnvelope(5, 81, fakeMessage("same")) + "\n" +
                 fakeEnvelope(5, 81, "<PROGRAMSTOP EXITCODE=\"0\"/>" + fakeMessage("after stop")) + "\n");
    // The deletion is filed under 3/81, the pair the controller was created with, although the
    // stop arrived under ID 5; the log line names 5.
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->deletions(), QStringList{"3/81"}, waitMs);
    // "after stop" stands behind PROGRAMSTOP in the same envelope and is no longer delivered.
    QCOMPARE(m_mainFrame->messagesAtDeletion(81), (QStringList{"first", "same"}));
    QVERIFY(stderrCapture.waitForLines(
        "ProtocolHandler: PROGRAMSTOP pid=5 p_pid=81, cleaning up ScreenHandler", 1, waitMs));
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), waitMs);

    client->send(fakeEnvelope(6, 81, fakeMessage("new program")) + "\n");
    // No request for 5/81 appears in the list: while the first controller lived, the other ID did
    // not lead to a new one.
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->requests(), (QStringList{"3/81", "6/81"}), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(81)->messages(), QStringList{"new program"},
                              waitMs);
    // The list keeps the entry of a deleted controller as a null pointer, so the first entry is
    // the one of the stopped program.
    QCOMPARE(m_mainFrame->controllers().first().isNull(), true);
}

// When no controller can be had, the run ends and the envelopes behind the failed one are thrown
// away with it. The session itself survives and handles what comes next.
void TestClientTcp::failedControllerRequestDropsRestOfBatch()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    m_mainFrame->setCreatesControllers(false);
    QTest::ignoreMessage(QtWarningMsg, "ScreenHandler request failed!");
    // Both envelopes go out in one write so that they belong to the same batch.
    client->send(fakeEnvelope(11, 82, fakeMessage("lost")) + "\n" +
                 fakeEnvelope(11, 83, fakeMessage("dropped")) + "\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->requests(), QStringList{"11/82"}, waitMs);
    // Creation must stay off until the run is over. Otherwise an envelope for PID 83 that was
    // wrongly kept could still get a controller and blur the result.
    QTRY_VERIFY_WITH_TIMEOUT(!onlySession()->isRunActive(), waitMs);

    m_mainFrame->setCreatesControllers(true);
    client->send(fakeEnvelope(11, 84, fakeMessage("kept")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(84), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->controllerForPid(84)->messages(), QStringList{"kept"}, waitMs);
    // No 11/83 in between: the second envelope was dropped, not put off until later.
    QCOMPARE(m_mainFrame->requests(), (QStringList{"11/82", "11/84"}));
}

// Sends 20 times 1000 envelopes, 25 at a time in 40 rounds, so that all sessions work at once.
// Each program must get its own messages, complete and in order.
void TestClientTcp::twentyProgramsInterleaved()
{
    constexpr int programs = 20;
    constexpr int envelopesPerProgram = 1000;
    // Has to divide envelopesPerProgram evenly. With 30 in place of 25, the last round would start
    // at 990 and run up to 1019, beyond the expected list.
    constexpr int envelopesPerWrite = 25;
    constexpr int firstPid = 2000;

    QList<FakeFglClient *> clients;
    for (int p = 0; p < programs; ++p) {
        FakeFglClient *client = connectClient();
        QVERIFY(client);
        clients.append(client);
    }
    for (int n = 0; n < envelopesPerProgram; n += envelopesPerWrite) {
        for (int p = 0; p < programs; ++p) {
            QByteArray chunk;
            for (int k = n; k < n + envelopesPerWrite; ++k) {
                // The text is the running number, so a lost, doubled or swapped envelope shows at
                // its place in the list. Programs have the IDs 1 to 20 and the PIDs 2000 to 2019.
                chunk += fakeEnvelope(p + 1, firstPid + p, fakeMessage(QByteArray::number(k))) + "\n";
            }
            clients[p]->send(chunk);
        }
        // Lets this thread serve the sessions between rounds, so that handling and sending
        // overlap.
        QCoreApplication::processEvents();
    }

    QStringList expected;
    for (int k = 0; k < envelopesPerProgram; ++k) {
        expected.append(QString::number(k));
    }
    for (int p = 0; p < programs; ++p) {
        QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(firstPid + p), 60000);
        FakeScreenController *controller = m_mainFrame->controllerForPid(firstPid + p);
        // At least and not exactly: if too many messages arrive, the wait still ends and the
        // comparison of the lists reports them.
        QTRY_VERIFY_WITH_TIMEOUT(controller->messages().size() >= envelopesPerProgram, 60000);
        QCOMPARE(controller->messages(), expected);
        // The timer is stopped once for each envelope, not once for each batch.
        QCOMPARE(controller->stopProtocolTimerCount(), envelopesPerProgram);
    }
    QCOMPARE(m_mainFrame->controllers().size(), programs);
}

// Builds a deadlock on purpose: the worker waits for the GUI thread, and the GUI thread waits for
// the worker. The session's destructor has to give up after its time limit and leave the worker to
// finish alone.
void TestClientTcp::sessionEndsWhileWorkerWaitsForGuiThread()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    ClientSocket *session = onlySession();
    // The handler outlives the session here, so it is watched through a pointer of its own that
    // turns null on deletion.
    QPointer<ProtocolHandler> handler = session->handler();
    bool sessionDestroyed = false;
    connect(session, &QObject::destroyed, this, [&] { sessionDestroyed = true; });

    // The worker waits for the GUI thread to create the controller; meanwhile the GUI thread ends the
    // session and so waits for the worker.
    m_mainFrame->setOnRequest([session](int, int) {
        QTest::ignoreMessage(QtWarningMsg,
                             "ClientSocket: protocol worker still busy after 2000 ms; it ends on its own");
        delete session;
    });
    // The second envelope is still unhandled when the session ends. It must not lead to another
    // controller, which the count of one at the end checks.
    client->send(fakeEnvelope(12, 85, fakeMessage("never shown")) +
                 fakeEnvelope(12, 85, fakeMessage("neither")) + "\n");
    QTRY_VERIFY_WITH_TIMEOUT(sessionDestroyed, waitMs);
    // The callback still holds the pointer to the deleted session; another request would delete it
    // a second time.
    m_mainFrame->setOnRequest({});

    // The worker ends on its own, has the controller it was given deleted and deletes itself.
    QTRY_VERIFY_WITH_TIMEOUT(handler.isNull(), waitMs);
    // The controller was created for a program whose session was already gone, so the worker has
    // to hand it back or it would stay for good.
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->deletions(), QStringList{"12/85"}, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllers().first().isNull(), waitMs);
    QCOMPARE(m_mainFrame->controllers().size(), 1);
}

// The connection closes while a run is still busy with earlier input. The session may go away only
// after another run has handled the lines that came in meanwhile.
void TestClientTcp::linesArrivingDuringTheLastRunAreHandled()
{
    FakeFglClient *client = connectClient();
    QVERIFY(client);
    // The session is expected to delete itself, and this pointer shows when it has.
    QPointer<ClientSocket> session = onlySession();

    // While the first run waits for its controller, the program sends its last envelope and goes away.
    bool sent = false;
    m_mainFrame->setOnRequest([&](int, int) {
        // std::exchange gives the old value, so the first request passes and a later one returns
        // at once without sending again.
        if (std::exchange(sent, true)) {
            return;
        }
        client->send(fakeEnvelope(14, 86, fakeMessage("last words") + "<PROGRAMSTOP EXITCODE=\"0\"/>") +
                     "\n");
        client->disconnectFromServer();
        // Runs the event loop inside the callback, so the last data and the disconnect reach the
        // session while the worker is still waiting. If it fails, it leaves the lambda and not the
        // test function.
        QTRY_VERIFY(session && session->isClosing());
    });
    client->send(fakeEnvelope(14, 86, fakeMessage("first")) + "\n");

    QTRY_VERIFY_WITH_TIMEOUT(session.isNull(), waitMs);
    // The callback refers to locals of this function and must not outlast them.
    m_mainFrame->setOnRequest({});
    QVERIFY(sent);
    QTRY_COMPARE_WITH_TIMEOUT(m_mainFrame->deletions(), QStringList{"14/86"}, waitMs);
    // Both texts were there when the controller was deleted, so the last envelope was worked off
    // in order, with PROGRAMSTOP after its message.
    QCOMPARE(m_mainFrame->messagesAtDeletion(86), (QStringList{"first", "last words"}));
}

// Sockets, threads and timers need just a core application, so the tests also run where there is
// no display.
QTEST_GUILESS_MAIN(TestClientTcp)
#include "tst_clienttcp.moc"
