#include "protocol/background/backgroundclient.h"

#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestBackgroundClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void requestSurvivesTheXmlRoundTrip();
    void requestWithoutControllerFails();
    void requestIdsWithoutIdAreDistinct();
    void responseRouting_data();
    void responseRouting();
    void answersWithoutIdTakePendingRequestsInIdOrder();
    void answerFromWorkerThreadHopsToTheChannel();
    void rebindingMovesTheRequestsToTheNewController();
    void bindingADeletedControllerFromAWorkerKeepsTheBinding();
};

namespace {

struct ParsedRequest
{
    QString type;
    QString id;
    QJsonObject params;
    bool ok = false;
};

ParsedRequest parseRequest(const QString &xml)
{
    ParsedRequest parsed;
    XmlTree document;
    if (xml.contains('\n') || !document.setContent(xml)) {
        return parsed;
    }
    const XmlElement element = document.documentElement();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(element.attribute("PARAMS").toUtf8(), &error);
    parsed.ok = element.tagName() == "BACKGROUNDREQUEST" && error.error == QJsonParseError::NoError;
    parsed.type = element.attribute("TYPE");
    parsed.id = element.attribute("ID");
    parsed.params = json.object();
    return parsed;
}

void runOnWorker(const std::function<void()> &work)
{
    QThread *worker = QThread::create(work);
    worker->start();
    worker->wait();
    delete worker;
}

} // namespace

void TestBackgroundClient::init()
{
    BackgroundClient::instance()->setScreenHandler(nullptr);
}

void TestBackgroundClient::requestSurvivesTheXmlRoundTrip()
{
    RecordingController controller;
    QSignalSpy sent(&controller, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();
    channel->setScreenHandler(&controller);

    QJsonObject params{{"query", QStringLiteral("say \"hi\" & <b>bye</b> 'x' > y")},
                       {"multi", QStringLiteral("line1\nline2\ttab")},
                       {"umlaut", QStringLiteral("Grüße €")},
                       {"list", QJsonArray{1, "&amp;", QJsonValue::Null}}};
    channel->request(QStringLiteral("search"), params, QStringLiteral("req<&\"1"));
    QVERIFY(sent.isEmpty()); // queued to the controller's signal
    QTRY_COMPARE(sent.size(), 1);

    const ParsedRequest parsed = parseRequest(sent.first().first().toString());
    QVERIFY2(parsed.ok, qPrintable(sent.first().first().toString()));
    QCOMPARE(parsed.type, QStringLiteral("search"));
    QCOMPARE(parsed.id, QStringLiteral("req<&\"1"));
    QCOMPARE(parsed.params, params);
    QVERIFY(channel->pendingRequestIds().contains("req<&\"1"));
    channel->handleResponse("search", "ok", "{\"id\":\"req<&\\\"1\"}");
    QVERIFY(!channel->pendingRequestIds().contains("req<&\"1"));
}

void TestBackgroundClient::requestWithoutControllerFails()
{
    BackgroundClient *channel = BackgroundClient::instance();
    QSignalSpy errors(channel, &BackgroundClient::errorOccurred);
    QSignalSpy sent(channel, &BackgroundClient::sendRequest);
    channel->request("nocontroller", {}, "id1");
    channel->request("nocontroller", {});
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0), (QVariantList{"id1", "Not connected to server"}));
    QCOMPARE(errors.at(1), (QVariantList{"", "Not connected to server"}));
    QVERIFY(sent.isEmpty());
    QVERIFY(!channel->pendingRequestIds().contains("id1"));
}

void TestBackgroundClient::requestIdsWithoutIdAreDistinct()
{
    RecordingController controller;
    QSignalSpy sent(&controller, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();
    channel->setScreenHandler(&controller);
    channel->request("auto", {});
    channel->request("auto", {});
    QTRY_COMPARE(sent.size(), 2);
    const QString first = parseRequest(sent.at(0).first().toString()).id;
    const QString second = parseRequest(sent.at(1).first().toString()).id;
    QVERIFY(first.startsWith("auto_"));
    QVERIFY(first.mid(5).toLongLong() > 0);
    QVERIFY(first != second);
    channel->handleResponse("auto", "ok", {});
    channel->handleResponse("auto", "ok", {});
    QVERIFY(!channel->pendingRequestIds().contains(first));
    QVERIFY(!channel->pendingRequestIds().contains(second));
}

void TestBackgroundClient::responseRouting_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QJsonObject>("expectedData");
    QTest::addColumn<QString>("typedSignal");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("dashboard OK") << "dashboard"
                                  << "OK"
                                  << "{\"widgets\":[]}"
                                  << "dashboard" << true << QJsonObject{{"widgets", QJsonArray()}}
                                  << "dashboard" << QString();
    QTest::newRow("weather ok") << "weather"
                                << "ok"
                                << "{\"t\":1}"
                                << "weather" << true << QJsonObject{{"t", 1}} << "weather" << QString();
    QTest::newRow("kpi") << "kpi"
                         << "Ok"
                         << "{\"kpi\":\"umsatz\",\"v\":2}"
                         << "kpi" << true << QJsonObject{{"kpi", "umsatz"}, {"v", 2}} << "kpi:umsatz"
                         << QString();
    QTest::newRow("not JSON") << "ai"
                              << "ok"
                              << "plain text"
                              << "ai" << true << QJsonObject{{"data", "plain text"}} << QString()
                              << QString();
    QTest::newRow("empty data") << "ai"
                                << "ok"
                                << ""
                                << "ai" << true << QJsonObject() << QString() << QString();
    QTest::newRow("error timeout") << "weather"
                                   << "error"
                                   << "timeout"
                                   << "weather" << false
                                   << QJsonObject{{"data", "timeout"}, {"error", "timeout"}} << QString()
                                   << "timeout";
    QTest::newRow("error with JSON") << "kpi"
                                     << "FAILED"
                                     << "{\"error\":\"x\",\"id\":\"nope\"}"
                                     << "kpi" << false
                                     << QJsonObject{{"error", "{\"error\":\"x\",\"id\":\"nope\"}"},
                                                    {"id", "nope"}}
                                     << QString() << "{\"error\":\"x\",\"id\":\"nope\"}";
}

void TestBackgroundClient::responseRouting()
{
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(QString, data);
    QFETCH(QString, expectedId);
    QFETCH(bool, success);
    QFETCH(QJsonObject, expectedData);
    QFETCH(QString, typedSignal);
    QFETCH(QString, expectedError);

    BackgroundClient *channel = BackgroundClient::instance();
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    QSignalSpy errors(channel, &BackgroundClient::errorOccurred);
    QSignalSpy dashboards(channel, &BackgroundClient::dashboardDataReceived);
    QSignalSpy weathers(channel, &BackgroundClient::weatherDataReceived);
    QSignalSpy kpis(channel, &BackgroundClient::kpiDataReceived);

    channel->handleResponse(type, status, data);

    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses.first().at(0).toString(), expectedId);
    QCOMPARE(responses.first().at(1).toBool(), success);
    QCOMPARE(responses.first().at(2).toJsonObject(), expectedData);

    QCOMPARE(dashboards.size(), typedSignal == "dashboard" ? 1 : 0);
    QCOMPARE(weathers.size(), typedSignal == "weather" ? 1 : 0);
    QCOMPARE(kpis.size(), typedSignal.startsWith("kpi:") ? 1 : 0);
    if (!kpis.isEmpty()) {
        QCOMPARE(kpis.first().first().toString(), typedSignal.mid(4));
    }
    if (expectedError.isNull()) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), (QVariantList{expectedId, expectedError}));
    }
}

void TestBackgroundClient::answersWithoutIdTakePendingRequestsInIdOrder()
{
    RecordingController controller;
    BackgroundClient *channel = BackgroundClient::instance();
    channel->setScreenHandler(&controller);
    channel->request("gauge", {}, "gauge_2");
    channel->request("gauge", {}, "gauge_1");
    channel->request("other", {}, "x-special");

    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    channel->handleResponse("gauge", "ok", "{}");
    channel->handleResponse("gauge", "ok", "{\"id\":\"x-special\"}"); // matched by id despite its type
    channel->handleResponse("gauge", "ok", "{}");
    channel->handleResponse("gauge", "ok", "{}"); // nothing left: the answer's type
    QCOMPARE(responses.size(), 4);
    QCOMPARE(responses.at(0).first().toString(), QStringLiteral("gauge_1"));
    QCOMPARE(responses.at(1).first().toString(), QStringLiteral("x-special"));
    QCOMPARE(responses.at(2).first().toString(), QStringLiteral("gauge_2"));
    QCOMPARE(responses.at(3).first().toString(), QStringLiteral("gauge"));
}

void TestBackgroundClient::answerFromWorkerThreadHopsToTheChannel()
{
    BackgroundClient *channel = BackgroundClient::instance();
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    QThread *receivingThread = nullptr;
    connect(channel, &BackgroundClient::responseReceived, this,
            [&receivingThread] { receivingThread = QThread::currentThread(); });
    runOnWorker([channel] { channel->handleResponse("hop", "ok", "{\"a\":1}"); });
    QTRY_COMPARE(responses.size(), 1);
    QCOMPARE(receivingThread, thread());
    QCOMPARE(responses.first().at(2).toJsonObject(), (QJsonObject{{"a", 1}}));
    disconnect(channel, &BackgroundClient::responseReceived, this, nullptr);
}

void TestBackgroundClient::rebindingMovesTheRequestsToTheNewController()
{
    RecordingController first;
    RecordingController second;
    QSignalSpy toFirst(&first, &RecordingController::fglFormResponse);
    QSignalSpy toSecond(&second, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();
    channel->setScreenHandler(&first);
    channel->setScreenHandler(&first);
    channel->request("bind", {}, "b1");
    runOnWorker([&] { channel->setScreenHandler(&second); });
    QTRY_COMPARE(channel->screenHandler(), &second);
    channel->request("bind", {}, "b2");
    QTRY_COMPARE(toSecond.size(), 1);
    QCOMPARE(toFirst.size(), 1);
    QCOMPARE(parseRequest(toFirst.first().first().toString()).id, QStringLiteral("b1"));
    QCOMPARE(parseRequest(toSecond.first().first().toString()).id, QStringLiteral("b2"));
    channel->handleResponse("bind", "ok", {});
    channel->handleResponse("bind", "ok", {});
}

void TestBackgroundClient::bindingADeletedControllerFromAWorkerKeepsTheBinding()
{
    RecordingController kept;
    BackgroundClient *channel = BackgroundClient::instance();
    channel->setScreenHandler(&kept);
    auto *doomed = new RecordingController;
    runOnWorker([&] { channel->setScreenHandler(doomed); });
    delete doomed; // before the hop to the channel's thread runs
    QCoreApplication::sendPostedEvents();
    QCOMPARE(channel->screenHandler(), &kept);

    runOnWorker([&] { channel->setScreenHandler(nullptr); });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(channel->screenHandler(), nullptr);

    // A bound controller that goes away leaves the channel unbound.
    {
        RecordingController shortLived;
        channel->setScreenHandler(&shortLived);
    }
    QSignalSpy errors(channel, &BackgroundClient::errorOccurred);
    channel->request("gone", {}, "g1");
    QCOMPARE(errors.size(), 1);
}

QTEST_GUILESS_MAIN(TestBackgroundClient)
#include "tst_backgroundclient.moc"
