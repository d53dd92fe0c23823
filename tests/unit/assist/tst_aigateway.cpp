// The AI gateway client against the loopback stand-in (tests/servers/ai_gateway.py): questions answered
// as event streams in any line ends and chunks, their endings and failures, briefings, request numbers,
// and credentials of the gateway address kept out of logs and texts.
#include "assist/ai/aigatewayclient.h"

#include "aigatewayserver.h"
#include "support/stderrcapture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWaitMs = 15000;
const QString kGatewayKey = QStringLiteral("AI/gatewayUrl");

const QJsonObject kContext{{"request_id", "nyx5-00000000000000000000000000000001"},
                           {"object_keys", QJsonObject{{"nr_kunde", "AS1"}}}};

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A running stand-in with the given scenario; the gateway setting points at it.
class Gateway
{
public:
    explicit Gateway(const QJsonObject &scenario, const QString &userInfo = QString())
    {
        m_started = m_server.start(scenario);
        QSettings().setValue(kGatewayKey, QStringLiteral("http://") + userInfo +
                                              QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    }

    bool started() const { return m_started; }
    QString error() const { return m_server.errorString(); }
    const AiGatewayServer &server() const { return m_server; }

private:
    AiGatewayServer m_server;
    bool m_started = false;
};

QJsonObject askRule(const QJsonArray &events, const QJsonObject &extra = {})
{
    QJsonObject rule = extra;
    rule.insert("events", events);
    return rule;
}

const QJsonObject kProgress{{"type", "progress"}, {"message", "suche Kunde"}};
const QJsonObject kAnswer{{"title", "Kunde AS1"}, {"summary", "Ein Kunde"}};
const QJsonObject kDone{{"type", "done"}, {"status", "ok"}, {"answer", kAnswer}};

// Sends a question and a briefing and waits until both have failed; their error texts by request number.
QMap<int, QString> askAndBriefUntilBothFail(AiGatewayClient &client)
{
    QSignalSpy failed(&client, &AiGatewayClient::briefingError);
    client.ask(kContext, QStringLiteral("Frage"));
    client.requestBriefing(kContext, {});
    QMap<int, QString> texts;
    if (!QTest::qWaitFor([&] { return failed.size() >= 2; }, kWaitMs))
        return texts;
    for (const QVariantList &signal : std::as_const(failed))
        texts.insert(signal.at(0).toInt(), signal.at(1).toString());
    return texts;
}

} // namespace

class TestAiGateway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void askStreamsProgressThenAnswer_data();
    void askStreamsProgressThenAnswer();
    void askEndings_data();
    void askEndings();
    void silentGatewayHitsTheInactivityLimit();
    void noGatewayIsReported();
    void lateAnswerCarriesItsOwnNumber();
    void briefing_data();
    void briefing();
    void defaultAddress();
    void credentialsStayOutOfLogsAndTexts();
};

void TestAiGateway::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
}

void TestAiGateway::init()
{
    QSettings().remove(kGatewayKey);
}

void TestAiGateway::askStreamsProgressThenAnswer_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::newRow("LF, whole") << QJsonObject{};
    QTest::newRow("CRLF, byte by byte") << QJsonObject{{"eol", "crlf"}, {"chunk", 1}};
    QTest::newRow("CR, 7-byte chunks with pauses")
        << QJsonObject{{"eol", "cr"}, {"chunk", 7}, {"pause_ms", 5}};
}

void TestAiGateway::askStreamsProgressThenAnswer()
{
    QFETCH(QJsonObject, extra);
    QJsonObject second = kProgress;
    second["message"] = "schreibe Antwort";
    Gateway gateway({{"ask", QJsonArray{askRule({kProgress, second, kDone}, extra)}}});
    QVERIFY2(gateway.started(), qPrintable(gateway.error()));

    AiGatewayClient client;
    QSignalSpy progress(&client, &AiGatewayClient::progress);
    QSignalSpy ready(&client, &AiGatewayClient::briefingReady);
    QSignalSpy failed(&client, &AiGatewayClient::briefingError);
    const int number = client.ask(kContext, QStringLiteral("Wer ist AS1?"));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, kWaitMs);

    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0), (QVariantList{number, "suche Kunde"}));
    QCOMPARE(progress.at(1), (QVariantList{number, "schreibe Antwort"}));
    QCOMPARE(ready.at(0).at(0).toInt(), number);
    QCOMPARE(ready.at(0).at(1).toJsonObject(), kAnswer);
    QTest::qWait(50);
    QCOMPARE(failed.size(), 0);

    const HttpRecorder::Request request = gateway.server().requests().value(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, QStringLiteral("/ai/ask"));
    QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(parse(request.body), (QJsonObject{{"context", kContext}, {"question", "Wer ist AS1?"}}));
}

void TestAiGateway::askEndings_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");

    const QString unreachable = QStringLiteral("KI-Dienst nicht erreichbar (");
    QTest::newRow("done with error text")
        << askRule({QJsonObject{{"type", "done"}, {"status", "error"}, {"error", "Kein Modell geladen"}}})
        << "Kein Modell geladen";
    QTest::newRow("done without ok or text") << askRule({QJsonObject{{"type", "done"}, {"status", "kaputt"}}})
                                             << "Die KI-Anfrage ist fehlgeschlagen.";
    QTest::newRow("closed without done") << askRule({kProgress}) << "Die KI-Anfrage ist fehlgeschlagen.";
    QTest::newRow("done left without its blank line")
        << QJsonObject{{"raw", "data: {\"type\":\"done\",\"status\":\"ok\"}\n"}}
        << "Die KI-Anfrage ist fehlgeschlagen.";
    QTest::newRow("named done event ignored")
        << QJsonObject{{"raw", "event: other\ndata: {\"type\":\"done\",\"status\":\"ok\"}\n\n"}}
        << "Die KI-Anfrage ist fehlgeschlagen.";
    // A chunked answer cut off before its last chunk: Qt reports the connection's end as a network error, or,
    // when the end of the stream and the close are read in one go, as an answer without its final event.
    // Either way the question fails; which text it names is Qt's to decide.
    QTest::newRow("transfer broken off") << askRule({kProgress}, {{"broken", true}})
                                         << unreachable + QStringLiteral("|Die KI-Anfrage ist fehlgeschlagen.");
    QTest::newRow("HTTP error without stream") << askRule({}, {{"status", 503}}) << unreachable;
}

void TestAiGateway::askEndings()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    Gateway gateway({{"ask", QJsonArray{rule}}});
    QVERIFY2(gateway.started(), qPrintable(gateway.error()));

    AiGatewayClient client;
    QSignalSpy ready(&client, &AiGatewayClient::briefingReady);
    QSignalSpy failed(&client, &AiGatewayClient::briefingError);
    const int number = client.ask(kContext, QStringLiteral("Frage"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
    QCOMPARE(failed.at(0).at(0).toInt(), number);
    const QString shown = failed.at(0).at(1).toString();
    const QStringList accepted = error.split(u'|');
    QVERIFY2(std::any_of(accepted.cbegin(), accepted.cend(),
                         [&](const QString &text) { return shown.startsWith(text); }),
             qPrintable(shown));
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
}

void TestAiGateway::silentGatewayHitsTheInactivityLimit()
{
    Gateway gateway({{"ask", QJsonArray{askRule({kProgress}, {{"silence_ms", -1}})}},
                     {"briefing", QJsonObject{{"delay_ms", 3600000}}}});
    QVERIFY2(gateway.started(), qPrintable(gateway.error()));

    AiGatewayClient client;
    QCOMPARE(client.inactivityLimit(), 120000);
    client.setInactivityLimit(400);
    QSignalSpy progress(&client, &AiGatewayClient::progress);
    const QMap<int, QString> texts = askAndBriefUntilBothFail(client);

    QCOMPARE(texts.size(), 2);
    QCOMPARE(progress.size(), 1);
    for (const QString &text : texts) {
        QVERIFY2(text.startsWith("KI-Dienst nicht erreichbar (") && text.endsWith("). Läuft das Gateway?"),
                 qPrintable(text));
    }
}

void TestAiGateway::noGatewayIsReported()
{
    QSettings().setValue(kGatewayKey, QStringLiteral("http://127.0.0.1:%1").arg(AiGatewayServer::closedPort()));
    AiGatewayClient client;
    const QMap<int, QString> texts = askAndBriefUntilBothFail(client);
    QCOMPARE(texts.size(), 2);
    for (const QString &text : texts)
        QCOMPARE(text, QStringLiteral("KI-Dienst nicht erreichbar (Connection refused). Läuft das Gateway?"));
}

void TestAiGateway::lateAnswerCarriesItsOwnNumber()
{
    QJsonObject slowAnswer = kDone;
    slowAnswer["answer"] = QJsonObject{{"title", "alt"}};
    Gateway gateway({{"ask", QJsonArray{askRule({slowAnswer}, {{"match", "erste"}, {"delay_ms", 800}}),
                                        askRule({kDone}, {{"match", "zweite"}})}}});
    QVERIFY2(gateway.started(), qPrintable(gateway.error()));

    AiGatewayClient client;
    // The caller's rule: only the newest request may fill the card.
    int newest = 0;
    QJsonObject card;
    connect(&client, &AiGatewayClient::briefingReady, &client, [&](int request, const QJsonObject &answer) {
        if (request == newest)
            card = answer;
    });
    QSignalSpy ready(&client, &AiGatewayClient::briefingReady);
    const int first = client.ask(kContext, QStringLiteral("die erste Frage"));
    newest = client.ask(kContext, QStringLiteral("die zweite Frage"));
    QVERIFY(newest > first);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, kWaitMs);
    QCOMPARE(ready.at(0).at(0).toInt(), newest);
    QCOMPARE(ready.at(1).at(0).toInt(), first);
    QCOMPARE(ready.at(1).at(1).toJsonObject().value("title").toString(), QStringLiteral("alt"));
    QCOMPARE(card, kAnswer);
}

void TestAiGateway::briefing_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");

    QTest::newRow("ok") << QJsonObject{{"body", QJsonObject{{"status", "ok"}, {"briefing", kAnswer}}}}
                        << QString();
    QTest::newRow("status error with text")
        << QJsonObject{{"body", QJsonObject{{"status", "error"}, {"error", "Zu wenig Daten"}}}}
        << "Zu wenig Daten";
    QTest::newRow("status missing") << QJsonObject{{"body", QJsonObject{{"briefing", kAnswer}}}}
                                    << "Die KI-Anfrage ist fehlgeschlagen.";
    QTest::newRow("HTTP error status")
        << QJsonObject{{"status", 500}, {"body", QJsonObject{{"status", "ok"}, {"briefing", kAnswer}}}}
        << "KI-Dienst nicht erreichbar (";
}

void TestAiGateway::briefing()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    Gateway gateway({{"briefing", rule}});
    QVERIFY2(gateway.started(), qPrintable(gateway.error()));

    AiGatewayClient client;
    QSignalSpy ready(&client, &AiGatewayClient::briefingReady);
    QSignalSpy failed(&client, &AiGatewayClient::briefingError);
    const QJsonArray evidence{
        QJsonObject{{"tool", "customer.get"}, {"envelope", QJsonObject{{"status", "ok"}}}}};
    const int number = client.requestBriefing(kContext, evidence);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size() + failed.size(), 1, kWaitMs);

    if (error.isEmpty()) {
        QCOMPARE(ready.at(0), (QVariantList{number, kAnswer}));
    } else {
        QCOMPARE(failed.at(0).at(0).toInt(), number);
        const QString shown = failed.at(0).at(1).toString();
    const QStringList accepted = error.split(u'|');
    QVERIFY2(std::any_of(accepted.cbegin(), accepted.cend(),
                         [&](const QString &text) { return shown.startsWith(text); }),
             qPrintable(shown));
    }
    const HttpRecorder::Request request = gateway.server().requests().value(0);
    QCOMPARE(request.path, QStringLiteral("/ai/briefing"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!request.hasHeader("Accept") || request.header("Accept") != "text/event-stream");
    QCOMPARE(parse(request.body), (QJsonObject{{"context", kContext}, {"evidence", evidence}}));
}

void TestAiGateway::defaultAddress()
{
    QCOMPARE(AiGatewayClient::gatewayUrl(), QStringLiteral("http://127.0.0.1:8770"));
    QSettings().setValue(kGatewayKey, QStringLiteral("http://gateway.local:9000/"));
    QCOMPARE(AiGatewayClient::gatewayUrl(), QStringLiteral("http://gateway.local:9000/"));
}

void TestAiGateway::credentialsStayOutOfLogsAndTexts()
{
    StderrCapture capture;
    QVERIFY(capture.isActive());
    QStringList texts;
    {
        Gateway gateway({{"ask", QJsonArray{askRule({kProgress}, {{"status", 404}})}},
                         {"briefing", QJsonObject{{"status", 404}}}},
                        QStringLiteral("u:S3cr3t@"));
        QVERIFY2(gateway.started(), qPrintable(gateway.error()));
        AiGatewayClient client;
        texts += askAndBriefUntilBothFail(client).values();
    }
    QSettings().setValue(kGatewayKey,
                         QStringLiteral("http://u:S3cr3t@127.0.0.1:%1").arg(AiGatewayServer::closedPort()));
    AiGatewayClient client;
    texts += askAndBriefUntilBothFail(client).values();
    QCOMPARE(texts.size(), 4);
    QVERIFY(capture.waitForLines(">>> AiGatewayClient: POST http://127.0.0.1:", 2));
    const QByteArray log = capture.text();
    QVERIFY2(!log.contains("S3cr3t"), log.constData());
    QVERIFY(log.contains(">>> AiGatewayClient: transport error"));
    QVERIFY(!log.contains("AS1")); // bodies are not logged
    for (const QString &text : std::as_const(texts)) {
        QVERIFY2(!text.contains("S3cr3t") && text.startsWith("KI-Dienst nicht erreichbar ("),
                 qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestAiGateway)
#include "tst_aigateway.moc"
