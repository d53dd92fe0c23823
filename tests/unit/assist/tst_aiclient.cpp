// Tool requests of the assistant: the BACKGROUNDREQUEST line a dispatch sends over the program's
// connection, and which background responses come back as answers (unwrapped, once, only its own).
#include "assist/ai/aiclient.h"
#include "assist/ai/airequestid.h"

#include "protocol/background/backgroundclient.h"

#include <QDomDocument>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the program's screen controller: the channel sends its request lines through this signal.
class ProgramConnection : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Passes the line on unchanged, so a QSignalSpy on the signal records one entry per request,
    // with the XML as its first argument.
    void sendBackgroundRequest(const QString &xml) { Q_EMIT fglFormResponse(xml); }
Q_SIGNALS:
    void fglFormResponse(const QString &xml);
};

} // namespace

class TestAiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestIds();
    void dispatchSendsTheToolRequest();
    // Qt Test pairs this with answers() by the _data suffix and runs that test once per row, so
    // the two names must change together.
    void answers_data();
    void answers();
    void answeredOnceAndOnlyItsOwn();
};

void TestAiClient::requestIds()
{
    // Anchored at both ends: the five-character prefix plus 32 lowercase hex digits, 37 characters
    // in all. Uppercase digits or dashes inside the hex part would fail.
    const QRegularExpression form(QStringLiteral("^nyx5-[0-9a-f]{32}$"));
    const QString first = newAiRequestId();
    const QString second = newAiRequestId();
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

void TestAiClient::dispatchSendsTheToolRequest()
{
    ProgramConnection program;
    QSignalSpy sent(&program, &ProgramConnection::fglFormResponse);
    AiClient client;
    const QString id = newAiRequestId();

    client.dispatch(&program, "customer.get", "customer", "AS1", "F01", "erpdb", id);
    // Null object type and key, to show below that they are left out of PARAMS.
    client.dispatch(&program, "system.context", QString(), QString(), "F01", "erpdb", "nyx5-2");
    // Runs the event loop until both lines have arrived, since they need not be out when
    // dispatch() returns. The indexed reads below rely on this count.
    QTRY_COMPARE(sent.size(), 2);

    QDomDocument line;
    QVERIFY(line.setContent(sent.at(0).at(0).toString()));
    const QDomElement element = line.documentElement();
    QCOMPARE(element.tagName(), QStringLiteral("BACKGROUNDREQUEST"));
    QCOMPARE(element.attribute("TYPE"), QStringLiteral("ai.dispatch"));
    QCOMPARE(element.attribute("ID"), id);
    const QJsonObject params = QJsonDocument::fromJson(element.attribute("PARAMS").toUtf8()).object();
    // Compares the whole object, so an extra parameter fails the test just as a missing or changed
    // one does.
    QCOMPARE(params, (QJsonObject{{"db", "erpdb"},
                                  {"firma", "F01"},
                                  {"object_key", "AS1"},
                                  {"object_type", "customer"},
                                  {"request_id", id},
                                  {"tool", "customer.get"},
                                  {"tool_version", 1}}));
    // The version must travel as a JSON number, not as the string "1".
    QVERIFY(params.value("tool_version").isDouble());

    QVERIFY(line.setContent(sent.at(1).at(0).toString()));
    const QJsonObject bare =
        QJsonDocument::fromJson(line.documentElement().attribute("PARAMS").toUtf8()).object();
    // The keys must be absent altogether; an empty string or null under them would fail too.
    QVERIFY(!bare.contains("object_type") && !bare.contains("object_key"));

    // Answered by request id, so the channel has nothing left waiting.
    QSignalSpy answered(&client, &AiClient::answerReady);
    // Answers arrive in reverse order, the second request first, so pairing them by order of
    // sending would not match the ids.
    BackgroundClient::instance()->handleResponse(&program, "ai.dispatch", "ok",
                                                 "{\"request_id\":\"nyx5-2\"}");
    BackgroundClient::instance()->handleResponse(&program, "ai.dispatch", "ok",
                                                 "{\"request_id\":\"" + id + "\"}");
    QCOMPARE(answered.size(), 2);
    QVERIFY(BackgroundClient::instance()->pendingRequestIds().isEmpty());
}

void TestAiClient::answers_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QJsonObject>("envelope");

    // The name holds a closing brace before an opening one, so a scan that counts braces inside
    // strings would end the object too early. The null must survive as well: a dropped
    // blocked_code would make the comparison fail.
    const QJsonObject customer{
        {"status", "ok"},
        {"tool", "customer.get"},
        {"data", QJsonObject{{"customer", QJsonObject{{"customer_id", "AS1"},
                                                      {"name", "Zeichen } im {Namen"},
                                                      {"blocked_code", QJsonValue::Null}}}}}};
    const QString customerText = QString::fromUtf8(QJsonDocument(customer).toJson(QJsonDocument::Compact));
    QTest::newRow("plain object") << "ok" << customerText << customer;
    // The first complete object wins, and the second one after "Ende" is ignored.
    QTest::newRow("object amid words, braces in strings")
        << "ok" << QStringLiteral("Hier das Ergebnis: %1 Ende {\"nicht\": 1}").arg(customerText) << customer;
    // The outer object has only a data string; the object found within that text replaces the
    // whole envelope.
    QTest::newRow("data string unwrapped")
        << "ok"
        << QString::fromUtf8(QJsonDocument(QJsonObject{{"data", "Ergebnis: " + customerText + " Ende"}})
                                 .toJson(QJsonDocument::Compact))
        << customer;
    // Here too the data string contains an object, but with schema beside it the envelope comes
    // through untouched.
    QTest::newRow("schema keeps the string")
        << "ok" << QStringLiteral("{\"schema\":1,\"data\":\"text {\\\"a\\\":1}\"}")
        << QJsonObject{{"schema", 1}, {"data", "text {\"a\":1}"}};
    // The brace never closes, so there is no object to extract and the full text is kept under
    // data.
    QTest::newRow("unclosed object keeps the string")
        << "ok" << QStringLiteral("Ergebnis {\"status\": \"ok\"")
        << QJsonObject{{"data", "Ergebnis {\"status\": \"ok\""}};
    // A failed status still produces an answer, with the plain text under both data and error.
    QTest::newRow("failure delivered") << "error" << QStringLiteral("Tool fehlt")
                                       << QJsonObject{{"data", "Tool fehlt"}, {"error", "Tool fehlt"}};
}

void TestAiClient::answers()
{
    QFETCH(QString, status);
    QFETCH(QString, data);
    QFETCH(QJsonObject, envelope);

    ProgramConnection program;
    // The channel instance is shared by all tests, and these rows carry no request_id. A request
    // left over from an earlier test could confuse which one the response belongs to.
    QVERIFY(BackgroundClient::instance()->pendingRequestIds().isEmpty());
    AiClient client;
    QSignalSpy answered(&client, &AiClient::answerReady);
    const QString id = newAiRequestId();
    client.dispatch(&program, "customer.get", "customer", "AS1", "F01", "erpdb", id);

    BackgroundClient::instance()->handleResponse(&program, "ai.dispatch", status, data);
    // Checked without running the event loop, so the answer has to be emitted before
    // handleResponse() returns.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toString(), id);
    QCOMPARE(answered.at(0).at(1).toJsonObject(), envelope);
    QVERIFY(!client.isPending(id));
}

void TestAiClient::answeredOnceAndOnlyItsOwn()
{
    AiClient client;
    QSignalSpy answered(&client, &AiClient::answerReady);
    // Without a program the channel reports the request as not sent; the client still waits for it.
    client.dispatch(nullptr, "customer.get", "customer", "AS1", "F01", "erpdb", "nyx5-a");

    // Another user's answer, and one whose envelope names a request that is not pending.
    client.onResponse("dashboard_1", true, QJsonObject{{"status", "ok"}});
    // The request_id in the envelope takes precedence over the id argument: nyx5-a is pending, yet
    // the answer is dropped because it names nyx5-other.
    client.onResponse("nyx5-a", true, QJsonObject{{"request_id", "nyx5-other"}});
    QCOMPARE(answered.size(), 0);
    QVERIFY(client.isPending("nyx5-a"));

    // The reverse case: the argument matches nothing, but the envelope names nyx5-a, so the
    // failure is delivered and settles the request.
    client.onResponse("ignored", false, QJsonObject{{"request_id", "nyx5-a"}, {"status", "error"}});
    // A second reply to the same id finds nothing pending, so the count stays at one.
    client.onResponse("nyx5-a", true, QJsonObject{{"status", "ok"}});
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toString(), QStringLiteral("nyx5-a"));
}

// Runs on a QCoreApplication, which supplies the event loop without needing a display.
QTEST_GUILESS_MAIN(TestAiClient)
#include "tst_aiclient.moc"
