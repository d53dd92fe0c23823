// The help-chat client against the loopback stand-in (tests/servers/ai_gateway.py), directly and through
// the real SSH forward of a login to tests/servers/sshd: status probes and their actions, questions with
// context and history, failures, cancelling, ratings and help page addresses.
#include "assist/helpchat/hilfechatclient.h"

#include "../../servers/sshd/sshdfixture.h"
#include "aigatewayserver.h"
#include "support/stderrcapture.h"

#include "protocol/ssh/helpchatport.h"
#include "protocol/ssh/hilfechatforward.h"
#include "protocol/ssh/nssh.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <libssh/libssh.h>

namespace {

// Upper limits, not delays: a wait ends once its condition holds, so the long times run out only
// when the condition fails to come.
constexpr int kWaitMs = 30000;
constexpr int kPortWaitMs = 120000;

const QJsonObject kKontext{{"lang", "de"},   {"nr_hilfe", "A100"}, {"module", "kunden"},
                           {"firma", "F01"}, {"form", "kunde"},    {"field", "nr_kunde"}};

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Points the client at a port the way the SSH forward does.
void useForwardPort(quint16 port)
{
    // Going through 0 makes this a change even when the port is the one already set; statusProbe()
    // relies on it to get a second probe from the same service.
    HelpChatPort::instance()->setPort(0);
    HelpChatPort::instance()->setPort(port);
}

QJsonObject frageRule(const QJsonObject &rule)
{
    return QJsonObject{{"frage", QJsonArray{rule}}};
}

} // namespace

// The port, the active flag and the waiting status action are static state of HilfeChatClient, not
// part of a client object, so they carry over from one test to the next, and Qt Test runs the
// slots in the order declared here. Tests therefore set the port themselves, mostly through
// useForwardPort(), before they use the client. Questions and ratings go through client objects;
// the signals for a question carry the id given to ask().
class TestHilfeChat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void statusProbe_data();
    void statusProbe();
    void unreachableService();
    void answerOfAnOldPortCountsForNothing();
    void questionWithContextAndHistory();
    void questionFailures_data();
    void questionFailures();
    void abortReportsNothing();
    void rating();
    void pageAddresses();
    void overTheSshForward();
};

void TestHilfeChat::initTestCase()
{
    // QSettings() finds its storage by these two names, so they have to be set before
    // overTheSshForward() stores the SSH port there.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QCOMPARE(HilfeChatClient::port(), quint16(0)); // starts following the forward
}

void TestHilfeChat::statusProbe_data()
{
    QTest::addColumn<bool>("aktiv");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("aktiv") << true << QByteArray(">>> HilfeChat: status aktiv (erreichbar)");
    QTest::newRow("switched off") << false << QByteArray(">>> HilfeChat: status aus (erreichbar)");
}

void TestHilfeChat::statusProbe()
{
    QFETCH(bool, aktiv);
    QFETCH(QByteArray, line);
    AiGatewayServer service;
    QVERIFY2(service.start({{"aktiv", aktiv}}), qPrintable(service.errorString()));
    // Must exist before the port is set, since the probe starts then and its line could be missed.
    StderrCapture capture;

    // A new port probes at once; a later call while it runs replaces the action.
    int first = 0;
    int second = 0;
    useForwardPort(service.port());
    QCOMPARE(HilfeChatClient::port(), service.port());
    QCOMPARE(HilfeChatClient::baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(service.port()));
    // Both calls come before the event loop can deliver the answer, so the second finds the probe
    // still running.
    HilfeChatClient::checkStatus([&] { ++first; });
    HilfeChatClient::checkStatus([&] { ++second; });
    QVERIFY(capture.waitForLines(line));
    QCOMPARE(HilfeChatClient::isActive(), aktiv);
    QCOMPARE(first, 0);
    // The replaced action is dropped in both rows; the second runs once for an active service and
    // not at all for one switched off.
    QCOMPARE(second, aktiv ? 1 : 0);

    // A service that answered is not asked again until the port changes.
    int late = 0;
    // The action is not run even in the row where the service is known to be active: once the
    // probe is answered, checkStatus() neither asks nor calls.
    HilfeChatClient::checkStatus([&] { ++late; });
    QTest::qWait(200);
    QCOMPARE(late, 0);
    QCOMPARE(service.requests("/hilfe/status").size(), 1);
    HilfeChatClient::setPort(service.port()); // the same port: nothing
    QTest::qWait(200);
    QCOMPARE(service.requests("/hilfe/status").size(), 1);
    useForwardPort(service.port());
    QTRY_COMPARE_WITH_TIMEOUT(service.requests("/hilfe/status").size(), 2, kWaitMs);
}

void TestHilfeChat::unreachableService()
{
    StderrCapture capture;
    int runs = 0;
    useForwardPort(AiGatewayServer::closedPort());
    HilfeChatClient::checkStatus([&] { ++runs; });
    // The state is the same word as for a service that is switched off; only the reason in
    // brackets tells the two apart.
    QVERIFY(capture.waitForLines(">>> HilfeChat: status aus (Connection refused)"));
    QVERIFY(!HilfeChatClient::isActive());
    QCOMPARE(runs, 0);
}

void TestHilfeChat::answerOfAnOldPortCountsForNothing()
{
    AiGatewayServer slow;
    QVERIFY2(slow.start({{"aktiv", true}, {"status_delay_ms", 600}}), qPrintable(slow.errorString()));
    StderrCapture capture;
    int runs = 0;
    useForwardPort(slow.port());
    HilfeChatClient::checkStatus([&] { ++runs; });
    // Waits until the request has arrived, so the old answer really is outstanding when the port
    // changes.
    QTRY_COMPARE_WITH_TIMEOUT(slow.requests("/hilfe/status").size(), 1, kWaitMs);

    // The forward moves while the probe waits for its answer: the new port is probed at once.
    useForwardPort(AiGatewayServer::closedPort());
    QVERIFY(capture.waitForLines(">>> HilfeChat: status aus (Connection refused)"));
    // Longer than the 600 ms delay, so the old answer would have shown up by now if it counted.
    QTest::qWait(1000);
    QVERIFY(!capture.text().contains("status aktiv"));
    QVERIFY(!HilfeChatClient::isActive());
    QCOMPARE(runs, 0);
}

void TestHilfeChat::questionWithContextAndHistory()
{
    AiGatewayServer service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    useForwardPort(service.port());

    QJsonArray verlauf;
    for (int i = 1; i <= 10; ++i)
        verlauf.append(QJsonObject{{"frage", QStringLiteral("Frage %1").arg(i)}, {"antwort", "Antwort"}});
    HilfeChatClient client;
    QSignalSpy progress(&client, &HilfeChatClient::progress);
    QSignalSpy ready(&client, &HilfeChatClient::answerReady);
    QSignalSpy failed(&client, &HilfeChatClient::answerError);
    client.ask(kKontext, verlauf, QStringLiteral("Wie lege ich einen Kunden an?"), 7);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, kWaitMs);

    QCOMPARE(progress.value(0), (QVariantList{7, "Suche in der Hilfe"}));
    QCOMPARE(ready.at(0).at(0).toInt(), 7);
    const QJsonObject done = ready.at(0).at(1).toJsonObject();
    QCOMPARE(done.value("type").toString(), QStringLiteral("done"));
    QCOMPARE(done.value("antwort").toString(), QStringLiteral("Antwort auf: Wie lege ich einen Kunden an?"));
    QCOMPARE(done.value("quellen").toArray().at(0).toObject().value("nr").toInt(), 42);
    QVERIFY(!done.value("antwort_id").toString().isEmpty());
    QCOMPARE(failed.size(), 0);

    const HttpRecorder::Request request = service.requests("/hilfe/frage").value(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(parse(request.body),
             (QJsonObject{
                 {"kontext", kKontext}, {"verlauf", verlauf}, {"frage", "Wie lege ich einen Kunden an?"}}));
}

void TestHilfeChat::questionFailures_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");

    // Here the status inside the event makes the answer a failure, and the event's error text is
    // passed on.
    QTest::newRow("done with error")
        << QJsonObject{{"events", QJsonArray{QJsonObject{
                                      {"type", "done"}, {"status", "error"}, {"error", "Kein Treffer"}}}}}
        << "Kein Treffer";
    QTest::newRow("error object with HTTP status") << QJsonObject{{"raw", "{\"error\":\"Dienst aus\"}"},
                                                                  {"status", 500},
                                                                  {"content_type", "application/json"}}
                                                   << "Dienst aus";
    // The same body would be a good answer in a stream, but the content type is compared
    // case-sensitively, so it is not read as one. The service gave no error text, hence the empty
    // string.
    QTest::newRow("stream type in capitals is no stream")
        << QJsonObject{{"raw", "data: {\"type\":\"done\",\"status\":\"ok\"}\n\n"},
                       {"content_type", "TEXT/EVENT-STREAM"}}
        << QString();
    // A stream has to end with a done event; progress alone counts as a failure without a text.
    QTest::newRow("CRLF stream ends without done")
        << QJsonObject{{"events", QJsonArray{QJsonObject{{"type", "progress"}, {"message", "x"}}}},
                       {"eol", "crlf"}}
        << QString();
}

void TestHilfeChat::questionFailures()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    AiGatewayServer service;
    QVERIFY2(service.start(frageRule(rule)), qPrintable(service.errorString()));
    useForwardPort(service.port());

    StderrCapture capture;
    HilfeChatClient client;
    QSignalSpy ready(&client, &HilfeChatClient::answerReady);
    QSignalSpy failed(&client, &HilfeChatClient::answerError);
    client.ask(kKontext, {}, QStringLiteral("Frage"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
    QCOMPARE(failed.at(0), (QVariantList{3, error}));
    QCOMPARE(ready.size(), 0);
}

void TestHilfeChat::abortReportsNothing()
{
    AiGatewayServer service;
    const QJsonObject silent{{"events", QJsonArray{QJsonObject{{"type", "progress"}, {"message", "denke"}}}},
                             {"silence_ms", -1}};
    QVERIFY2(service.start(frageRule(silent)), qPrintable(service.errorString()));
    useForwardPort(service.port());

    HilfeChatClient client;
    QSignalSpy progress(&client, &HilfeChatClient::progress);
    QSignalSpy ready(&client, &HilfeChatClient::answerReady);
    QSignalSpy failed(&client, &HilfeChatClient::answerError);
    client.abort(); // nothing running: nothing happens
    client.ask(kKontext, {}, QStringLiteral("Frage"), 1);
    // The abort has to hit a running answer, and the progress signal shows that the stream has
    // begun.
    QTRY_COMPARE_WITH_TIMEOUT(progress.size(), 1, kWaitMs);
    client.abort();
    QTest::qWait(300);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(ready.size(), 0);

    // Without cancelling, the inactivity limit ends a silent answer with an (empty) error.
    client.setInactivityLimit(300);
    // The client can be used again after an abort; the id 2 in the error shows that it belongs to
    // this question and is no late report about the first.
    client.ask(kKontext, {}, QStringLiteral("Frage"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
    QCOMPARE(failed.at(0), (QVariantList{2, QString()}));
}

void TestHilfeChat::rating()
{
    AiGatewayServer service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    useForwardPort(service.port());

    HilfeChatClient client;
    client.rate(QStringLiteral("a-17"), false, QStringLiteral("unklar"));
    client.rate(QStringLiteral("a-18"), true, QString());
    QTRY_COMPARE_WITH_TIMEOUT(service.requests("/hilfe/bewertung").size(), 2, kWaitMs);
    QList<QJsonObject> bodies;
    // The two requests may arrive in either order, so the bodies are collected first and then
    // searched.
    for (const HttpRecorder::Request &request : service.requests("/hilfe/bewertung")) {
        QCOMPARE(request.method, QStringLiteral("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        bodies << parse(request.body);
    }
    QVERIFY(
        bodies.contains(QJsonObject{{"antwort_id", "a-17"}, {"daumen", "runter"}, {"kommentar", "unklar"}}));
    // A null comment is sent as an empty string; the key stays in the body.
    QVERIFY(bodies.contains(QJsonObject{{"antwort_id", "a-18"}, {"daumen", "hoch"}, {"kommentar", ""}}));
}

void TestHilfeChat::pageAddresses()
{
    HelpChatPort::instance()->setPort(0);
    QCOMPARE(HilfeChatClient::baseUrl(), QString());
    QCOMPARE(HilfeChatClient::pageUrl("de", 42, QString()), QUrl("/hilfe/seite/de/42.html"));

    HelpChatPort::instance()->setPort(41234);
    // The language is trimmed, put in lower case and cut at the hyphen: " EN-us " becomes en. An
    // empty one becomes de below, and an empty anchor adds no # to the address.
    QCOMPARE(HilfeChatClient::pageUrl(" EN-us ", 42, "abschnitt"),
             QUrl("http://127.0.0.1:41234/hilfe/seite/en/42.html#abschnitt"));
    QCOMPARE(HilfeChatClient::pageUrl(QString(), 7, QString()),
             QUrl("http://127.0.0.1:41234/hilfe/seite/de/7.html"));
    HelpChatPort::instance()->setPort(0);
}

// The login opens the forward, the forward announces its local port through HelpChatPort, and the
// client then reaches the service through the SSH server. Both ends run on this machine, so the
// checks on the port number are what show that the tunnel is used.
void TestHilfeChat::overTheSshForward()
{
    // The service's fixed port may be held for a while by another test that plays the server.
    AiGatewayServer service;
    QDeadlineTimer portWait(kPortWaitMs);
    bool listening = service.start({}, HilfeChatForward::helpChatServerPort);
    while (!listening && !portWait.hasExpired()) {
        QTest::qWait(500);
        listening = service.restart();
    }
    QVERIFY2(listening, "the help-chat port stays taken on this machine");
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/nyx-ssh-XXXXXX"));
    // Declared after root and so destroyed before it: the fixture is gone when its directory is
    // removed.
    SshdFixture sshd;
    QString error;
    QVERIFY2(sshd.start(root.filePath(QStringLiteral("sshd")), {}, &error), qPrintable(error));
    // NSSH is constructed with a host but no port, so this setting has to be in place before the
    // login starts.
    QSettings().setValue(QStringLiteral("port"), sshd.port());
    QFile hostKey(sshd.hostKeyPublic());
    QVERIFY(hostKey.open(QIODevice::ReadOnly));
    // A public key file holds the type, the key and an optional comment, parted by spaces; only
    // the first two go into known_hosts.
    const QList<QByteArray> key = hostKey.readAll().trimmed().split(' ');
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    QFile knownHosts(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    QVERIFY(knownHosts.open(QIODevice::WriteOnly));
    knownHosts.write("[127.0.0.1]:" + QByteArray::number(sshd.port()) + ' ' + key.value(0) + ' ' +
                     key.value(1) + '\n');
    knownHosts.close();
    ssh_init();

    HelpChatPort::instance()->setPort(0);
    StderrCapture capture;
    auto *login = new NSSH(QStringLiteral("127.0.0.1"), SshdFixture::user(), SshdFixture::password(),
                           QStringLiteral("sleep 60; exit"));
    // With login as the context object the lambda runs in the thread that object lives in, which
    // is this one, and not in the thread that it starts.
    connect(login, &NSSH::readyToLaunch, login, [login] { login->allowLaunch(); });
    QSignalSpy finished(login, &QThread::finished);
    login->start();

    QVERIFY(capture.waitForLines(">>> HilfeChat: status aktiv (erreichbar)", 1, kWaitMs));
    QVERIFY(HilfeChatClient::isActive());
    QVERIFY(HilfeChatClient::port() > 0);
    // The service would also answer on its own port here, so a different local port is the proof
    // that the client uses the forward.
    QVERIFY(HilfeChatClient::port() != HilfeChatForward::helpChatServerPort);

    HilfeChatClient client;
    QSignalSpy ready(&client, &HilfeChatClient::answerReady);
    client.ask(kKontext, {}, QStringLiteral("Was ist A100?"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, kWaitMs);
    QCOMPARE(ready.at(0).at(1).toJsonObject().value("antwort").toString(),
             QStringLiteral("Antwort auf: Was ist A100?"));

    QNetworkAccessManager browser;
    // The anchor stays with the caller: the part after # is not sent in an HTTP request, so the
    // service records the bare path that is looked up below.
    QNetworkReply *page = browser.get(QNetworkRequest(HilfeChatClient::pageUrl("de", 42, "anlegen")));
    QSignalSpy loaded(page, &QNetworkReply::finished);
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(page->error(), QNetworkReply::NoError);
    QVERIFY(page->readAll().contains("<h2 id=\"anlegen\">"));
    QCOMPARE(service.requests("/hilfe/seite/de/42.html").size(), 1);
    delete page;

    // The login ends; the forward withdraws its port and the client forgets the service.
    login->deleteThread();
    // isFinished() covers a thread that ended before the wait began. A QThread object must outlive
    // its running thread, so it is deleted only afterwards.
    QVERIFY(finished.wait(kWaitMs) || login->isFinished());
    delete login;
    QTRY_COMPARE_WITH_TIMEOUT(HilfeChatClient::port(), quint16(0), kWaitMs);
    QVERIFY(!HilfeChatClient::isActive());
}

QTEST_GUILESS_MAIN(TestHilfeChat)
#include "tst_hilfechat.moc"
