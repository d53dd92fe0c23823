/*
 * Drives the one shared background channel from both ends: requests go in through request() and
 * come back as XML text from the controller's fglFormResponse signal, answers go in through
 * handleResponse() and come back from the channel's own signals. The channel and its list of
 * pending requests outlive a single test, so a test has to answer or drop what it sent, or let its
 * controller end. Every request and answer is tied to the controller passed with it. Sent requests
 * show up after the event loop has run, while answers given on the channel's own thread are
 * visible as soon as handleResponse() returns.
 */
#include "protocol/background/backgroundclient.h"

#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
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
    // Qt Test runs the function with the _data suffix first and then calls responseRouting() once
    // for each row it added; the link is the name alone.
    void responseRouting_data();
    void responseRouting();
    void answersWithoutIdTakeTheNewestPendingRequestOfTheirType();
    void answerFromWorkerThreadHopsToTheChannel();
    void eachRequestLeavesOnItsOwnProgramsConnection();
    void answersAreMatchedOnlyAgainstTheirProgramsRequests();
    void droppedRequestsAndEndedProgramsLeaveNothingPending();
};

namespace {

// What a test compares after reading a request back. Look at ok first: text that is no XML leaves
// the other fields empty, but a wrong tag or broken JSON still fills in type and id.
struct ParsedRequest
{
    QString type;
    QString id;
    QJsonObject params;
    bool ok = false;
};

// Reads a sent request the way a receiver would. A line feed anywhere makes it fail, because a
// request has to fit on one line; line breaks inside parameters must therefore travel in escaped
// form.
ParsedRequest parseRequest(const QString &xml)
{
    ParsedRequest parsed;
    XmlTree document;
    if (xml.contains('\n') || !document.setContent(xml)) {
        return parsed;
    }
    const XmlElement element = document.documentElement();
    QJsonParseError error;
    // The value was escaped twice, first as JSON and then as an XML attribute. The XML parser has
    // undone the outer layer, so fromJson() sees plain JSON text. An empty text is an error here
    // and leaves ok false.
    const QJsonDocument json = QJsonDocument::fromJson(element.attribute("PARAMS").toUtf8(), &error);
    parsed.ok = element.tagName() == "BACKGROUNDREQUEST" && error.error == QJsonParseError::NoError;
    parsed.type = element.attribute("TYPE");
    parsed.id = element.attribute("ID");
    // If PARAMS holds an array, it parses without error but object() gives an empty object, so ok
    // alone does not prove that the parameters arrived.
    parsed.params = json.object();
    return parsed;
}

// Blocks the calling thread until the work is done. Locals captured by reference stay valid
// meanwhile, and the caller's event loop does not run, so whatever the work queued to the calling
// thread is still undelivered on return.
void runOnWorker(const std::function<void()> &work)
{
    QThread *worker = QThread::create(work);
    worker->start();
    // Must come before the delete: destroying a QThread that is still running aborts the program.
    worker->wait();
    delete worker;
}

} // namespace

// Runs before every test function and every data row, so a request left pending by one test makes
// the next one fail right here instead of in a later comparison.
void TestBackgroundClient::init()
{
    // Every test leaves the channel as it found it: nothing pending.
    QVERIFY(BackgroundClient::instance()->pendingRequestIds().isEmpty());
}

void TestBackgroundClient::requestSurvivesTheXmlRoundTrip()
{
    RecordingController controller;
    QSignalSpy sent(&controller, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();

    // Each value attacks another layer: quotes and angle brackets hit both XML and JSON, the line
    // feed would break the one-line rule, and "&amp;" reveals one unescaping too many, since it
    // would then come back as "&".
    QJsonObject params{{"query", QStringLiteral("say \"hi\" & <b>bye</b> 'x' > y")},
                       {"multi", QStringLiteral("line1\nline2\ttab")},
                       {"umlaut", QStringLiteral("Grüße €")},
                       {"list", QJsonArray{1, "&amp;", QJsonValue::Null}}};
    channel->request(&controller, QStringLiteral("search"), params, QStringLiteral("req<&\"1"));
    QVERIFY(sent.isEmpty()); // queued to the controller's signal
    QTRY_COMPARE(sent.size(), 1);

    const ParsedRequest parsed = parseRequest(sent.first().first().toString());
    QVERIFY2(parsed.ok, qPrintable(sent.first().first().toString()));
    QCOMPARE(parsed.type, QStringLiteral("search"));
    QCOMPARE(parsed.id, QStringLiteral("req<&\"1"));
    QCOMPARE(parsed.params, params);
    QVERIFY(channel->pendingRequestIds().contains("req<&\"1"));
    // The id is escaped once more for JSON: the literal stands for {"id":"req<&\"1"}, which parses
    // to the id req<&"1 that was sent.
    channel->handleResponse(&controller, "search", "ok", "{\"id\":\"req<&\\\"1\"}");
    QVERIFY(!channel->pendingRequestIds().contains("req<&\"1"));
}

// Covers an explicit id, no id and a controller that has died. In all three cases the error is
// emitted before request() returns, which is why the spy is read without waiting, and nothing is
// entered as pending.
void TestBackgroundClient::requestWithoutControllerFails()
{
    BackgroundClient *channel = BackgroundClient::instance();
    QSignalSpy errors(channel, &BackgroundClient::errorOccurred);
    channel->request(nullptr, "nocontroller", {}, "id1");
    channel->request(nullptr, "nocontroller", {});
    // A controller that is gone by the time of the request.
    QPointer<QObject> gone;
    {
        RecordingController shortLived;
        // The QPointer turns null when the controller is destroyed at the end of this block, so
        // the third request passes null as well.
        gone = &shortLived;
    }
    channel->request(gone.data(), "nocontroller", {}, "id2");
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(0), (QVariantList{"id1", "Not connected to server"}));
    // Without an id from the caller the error carries an empty id, not a generated one.
    QCOMPARE(errors.at(1), (QVariantList{"", "Not connected to server"}));
    QCOMPARE(errors.at(2), (QVariantList{"id2", "Not connected to server"}));
    QVERIFY(channel->pendingRequestIds().isEmpty());
}

void TestBackgroundClient::requestIdsWithoutIdAreDistinct()
{
    RecordingController controller;
    QSignalSpy sent(&controller, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();
    channel->request(&controller, "auto", {});
    channel->request(&controller, "auto", {});
    QTRY_COMPARE(sent.size(), 2);
    const QString first = parseRequest(sent.at(0).first().toString()).id;
    const QString second = parseRequest(sent.at(1).first().toString()).id;
    QVERIFY(first.startsWith("auto_"));
    // "auto_" has five characters, so mid(5) is the rest. toLongLong() gives 0 for text that is no
    // number, so the comparison also proves that the suffix is numeric.
    QVERIFY(first.mid(5).toLongLong() > 0);
    QVERIFY(first != second);
    // Neither answer names an id, so each takes one of the two pending "auto" requests, and two
    // answers are enough to clear both.
    channel->handleResponse(&controller, "auto", "ok", {});
    channel->handleResponse(&controller, "auto", "ok", {});
    QVERIFY(!channel->pendingRequestIds().contains(first));
    QVERIFY(!channel->pendingRequestIds().contains(second));
}

// An empty typedSignal means that just the general signal may fire; "kpi:umsatz" names the KPI
// signal and, after the colon, its expected first argument. A null expectedError means that no
// error is expected.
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

    // The status is compared without regard to case: "OK", "ok" and "Ok" in these rows all count
    // as success.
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
    // Text that is no JSON is not lost; it is wrapped as the value of "data".
    QTest::newRow("not JSON") << "ai"
                              << "ok"
                              << "plain text"
                              << "ai" << true << QJsonObject{{"data", "plain text"}} << QString()
                              << QString();
    // Empty text gives an empty object, not one with an empty "data" entry.
    QTest::newRow("empty data") << "ai"
                                << "ok"
                                << ""
                                << "ai" << true << QJsonObject() << QString() << QString();
    // On failure the raw text is stored under "error" as well, next to the usual wrapping under
    // "data", and no typed signal fires although the type is "weather".
    QTest::newRow("error timeout") << "weather"
                                   << "error"
                                   << "timeout"
                                   << "weather" << false
                                   << QJsonObject{{"data", "timeout"}, {"error", "timeout"}} << QString()
                                   << "timeout";
    // The raw answer text replaces the "x" the object had under "error", while its other entries
    // stay. The id "nope" belongs to no pending request, so the response is reported under the
    // type "kpi".
    QTest::newRow("error with JSON") << "kpi"
                                     << "FAILED"
                                     << "{\"error\":\"x\",\"id\":\"nope\"}"
                                     << "kpi" << false
                                     << QJsonObject{{"error", "{\"error\":\"x\",\"id\":\"nope\"}"},
                                                    {"id", "nope"}}
                                     << QString() << "{\"error\":\"x\",\"id\":\"nope\"}";
}

// Nothing is pending while this runs, so every answer is reported under its own type. The call is
// made on the channel's thread, so the spies can be read straight after it.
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

    RecordingController controller;
    channel->handleResponse(&controller, type, status, data);

    QCOMPARE(responses.size(), 1);
    // The arguments of responseReceived by position are id, success, data and the controller given
    // to handleResponse().
    QCOMPARE(responses.first().at(3).value<QObject *>(), &controller);
    QCOMPARE(responses.first().at(0).toString(), expectedId);
    QCOMPARE(responses.first().at(1).toBool(), success);
    QCOMPARE(responses.first().at(2).toJsonObject(), expectedData);

    QCOMPARE(dashboards.size(), typedSignal == "dashboard" ? 1 : 0);
    if (!dashboards.isEmpty())
        QCOMPARE(dashboards.first().at(1).value<QObject *>(), &controller);
    QCOMPARE(weathers.size(), typedSignal == "weather" ? 1 : 0);
    QCOMPARE(kpis.size(), typedSignal.startsWith("kpi:") ? 1 : 0);
    // The guard is needed because first() must not be called on an empty list. mid(4) cuts off
    // "kpi:", so "kpi:umsatz" leaves "umsatz".
    if (!kpis.isEmpty()) {
        QCOMPARE(kpis.first().first().toString(), typedSignal.mid(4));
    }
    // isNull() and not isEmpty(): a row could still expect an error whose text is empty.
    if (expectedError.isNull()) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), (QVariantList{expectedId, expectedError}));
    }
}

// Requests are sent in the order gauge_1, gauge_3, gauge_2, x-special, gauge-like. An answer
// without an id goes to the newest request whose type matches or whose id begins with the answer's
// type, so the first one takes gauge-like although that was sent as "ai.dispatch".
void TestBackgroundClient::answersWithoutIdTakeTheNewestPendingRequestOfTheirType()
{
    RecordingController controller;
    BackgroundClient *channel = BackgroundClient::instance();
    channel->request(&controller, "gauge", {}, "gauge_1");
    channel->request(&controller, "gauge", {}, "gauge_3");
    channel->request(&controller, "gauge", {}, "gauge_2");
    channel->request(&controller, "other", {}, "x-special");
    channel->request(&controller, "ai.dispatch", {}, "gauge-like"); // the id begins with the type

    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    channel->handleResponse(&controller, "gauge", "ok", "{}");
    channel->handleResponse(&controller, "gauge", "ok",
                            "{\"id\":\"x-special\"}"); // matched by id despite its type
    // An answer naming a request that waits no more is nobody's: it takes no other request's place.
    channel->handleResponse(&controller, "gauge", "ok", "{\"id\":\"unknown\"}");
    // With gauge-like gone, the next three answers without an id take gauge_2, gauge_3 and
    // gauge_1, the reverse of the sending order.
    channel->handleResponse(&controller, "gauge", "ok", "{}");
    channel->handleResponse(&controller, "gauge", "ok", "{}");
    channel->handleResponse(&controller, "gauge", "ok", "{}");
    channel->handleResponse(&controller, "gauge", "ok", "{}"); // nothing left: the answer's type
    QStringList ids;
    for (const QList<QVariant> &response : std::as_const(responses))
        ids << response.first().toString();
    // Newest first, whatever the ids say: the request sent last is the one the user waits for.
    QCOMPARE(ids,
             (QStringList{"gauge-like", "x-special", "gauge", "gauge_2", "gauge_3", "gauge_1", "gauge"}));
    QVERIFY(channel->pendingRequestIds().isEmpty());
}

void TestBackgroundClient::answerFromWorkerThreadHopsToTheChannel()
{
    RecordingController controller;
    BackgroundClient *channel = BackgroundClient::instance();
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    QThread *receivingThread = nullptr;
    connect(channel, &BackgroundClient::responseReceived, this,
            [&receivingThread] { receivingThread = QThread::currentThread(); });
    runOnWorker([channel, &controller] { channel->handleResponse(&controller, "hop", "ok", "{\"a\":1}"); });
    // The answer was only queued by the worker; it is emitted once this thread's event loop runs.
    QTRY_COMPARE(responses.size(), 1);
    QCOMPARE(receivingThread, thread());
    QCOMPARE(responses.first().at(2).toJsonObject(), (QJsonObject{{"a", 1}}));
    QCOMPARE(responses.first().at(3).value<QObject *>(), &controller);

    // The answer of a program that ended before the hop ran reaches nobody.
    auto *ended = new RecordingController;
    runOnWorker([channel, ended] { channel->handleResponse(ended, "hop", "ok", "{\"a\":2}"); });
    delete ended;
    // Delivers the queued call now that its controller is gone. The count has to stay at 1, the
    // answer from the first half.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(responses.size(), 1);
    // The lambda writes to a local variable, while the channel and this object live on; without
    // the disconnect a later response would write to a dead stack frame.
    disconnect(channel, &BackgroundClient::responseReceived, this, nullptr);
}

void TestBackgroundClient::eachRequestLeavesOnItsOwnProgramsConnection()
{
    RecordingController first;
    RecordingController second;
    QSignalSpy toFirst(&first, &RecordingController::fglFormResponse);
    QSignalSpy toSecond(&second, &RecordingController::fglFormResponse);
    BackgroundClient *channel = BackgroundClient::instance();
    channel->request(&first, "bind", {}, "b1");
    // The second program's envelope comes in between: the first program's next request stays its own.
    channel->handleResponse(&second, "dashboard", "ok", "{}");
    channel->request(&second, "bind", {}, "b2");
    channel->request(&first, "bind", {}, "b3");
    QTRY_COMPARE(toFirst.size(), 2);
    QTRY_COMPARE(toSecond.size(), 1);
    QCOMPARE(parseRequest(toFirst.at(0).first().toString()).id, QStringLiteral("b1"));
    QCOMPARE(parseRequest(toFirst.at(1).first().toString()).id, QStringLiteral("b3"));
    QCOMPARE(parseRequest(toSecond.at(0).first().toString()).id, QStringLiteral("b2"));
    // Ids are listed in sending order, and the overload with a controller leaves out those of
    // other programs.
    QCOMPARE(channel->pendingRequestIds(&first), (QStringList{"b1", "b3"}));
    QCOMPARE(channel->pendingRequestIds(&second), QStringList{"b2"});
    // These requests get no answer, so they are dropped to leave the channel empty for the next
    // test.
    channel->dropRequest("b1");
    channel->dropRequest("b2");
    channel->dropRequest("b3");
}

// Two programs use the same request type. The controller is checked before the id or the type is,
// so neither an exact id nor a newer request of another program can match.
void TestBackgroundClient::answersAreMatchedOnlyAgainstTheirProgramsRequests()
{
    RecordingController first;
    RecordingController second;
    BackgroundClient *channel = BackgroundClient::instance();
    channel->request(&first, "autocomplete", {}, "autocomplete_kunden_1");
    channel->request(&second, "autocomplete", {}, "autocomplete_kunden_2");
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);

    // The second program names the first one's request: not one of its own, so nobody's.
    channel->handleResponse(&second, "autocomplete", "ok", "{\"id\":\"autocomplete_kunden_1\"}");
    // Without an id, the first program's answer takes the first program's request, though the second
    // program sent later.
    channel->handleResponse(&first, "autocomplete", "ok", "{}");
    channel->handleResponse(&second, "autocomplete", "ok", "{}");
    // Nothing of the second program is left waiting.
    channel->handleResponse(&second, "autocomplete", "ok", "{}");
    // Unmatched answers are still emitted, under their type, so four answers give four responses.
    QCOMPARE(responses.size(), 4);
    QCOMPARE(responses.at(0).at(0).toString(), QStringLiteral("autocomplete"));
    QCOMPARE(responses.at(0).at(3).value<QObject *>(), &second);
    QCOMPARE(responses.at(1).at(0).toString(), QStringLiteral("autocomplete_kunden_1"));
    QCOMPARE(responses.at(1).at(3).value<QObject *>(), &first);
    QCOMPARE(responses.at(2).at(0).toString(), QStringLiteral("autocomplete_kunden_2"));
    QCOMPARE(responses.at(3).at(0).toString(), QStringLiteral("autocomplete"));
    QVERIFY(channel->pendingRequestIds().isEmpty());
}

void TestBackgroundClient::droppedRequestsAndEndedProgramsLeaveNothingPending()
{
    BackgroundClient *channel = BackgroundClient::instance();
    RecordingController program;
    channel->request(&program, "autocomplete", {}, "autocomplete_t_1");
    channel->request(&program, "autocomplete", {}, "autocomplete_t_2");
    channel->dropRequest("autocomplete_t_2");
    // An empty id and an unknown one must remove nothing; in particular the empty id is no
    // wildcard.
    channel->dropRequest(QString());
    channel->dropRequest("never-sent");
    QCOMPARE(channel->pendingRequestIds(), QStringList{"autocomplete_t_1"});
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    channel->handleResponse(&program, "autocomplete", "ok", "{\"id\":\"autocomplete_t_2\"}");
    // The answer of the dropped request is nobody's; it does not take the place of the one still waiting.
    QCOMPARE(responses.first().first().toString(), QStringLiteral("autocomplete"));
    QCOMPARE(channel->pendingRequestIds(), QStringList{"autocomplete_t_1"});
    channel->handleResponse(&program, "autocomplete", "ok", "{}");
    QCOMPARE(responses.last().first().toString(), QStringLiteral("autocomplete_t_1"));

    {
        // The request is never answered or dropped. Its entry has to vanish with the controller at
        // the end of this block.
        RecordingController ended;
        channel->request(&ended, "ai.dispatch", {}, "nyx5-ended");
        QCOMPARE(channel->pendingRequestIds(&ended), QStringList{"nyx5-ended"});
    }
    channel->handleResponse(&program, "ai.dispatch", "ok", "{}");
    QCOMPARE(responses.last().first().toString(), QStringLiteral("ai.dispatch"));
    QVERIFY(channel->pendingRequestIds().isEmpty());
}

// A core application is enough: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(TestBackgroundClient)
#include "tst_backgroundclient.moc"
