/*
 * Posts questions and briefing requests to an HTTP gateway and reports the outcome by signals that
 * carry the request's number. A question is answered as an event stream with progress messages
 * before the final event, a briefing as one JSON document. Both end in the same pair of signals,
 * briefingReady or briefingError, so a receiver has to compare the number with the one returned to
 * it. A new request does not abort an earlier one.
 */
#include "assist/ai/aigatewayclient.h"

#include "core/net/eventstreamreader.h"
#include "core/net/httpstatus.h"
#include "core/net/networkredaction.h"
#include "core/net/progresseventstream.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace {

const QString kGatewayUrlKey = QStringLiteral("AI/gatewayUrl");
const QString kAskPath = QStringLiteral("/ai/ask");
const QString kBriefingPath = QStringLiteral("/ai/briefing");
const QString kBriefingKey = QStringLiteral("briefing");
const QString kStatusOk = QStringLiteral("ok");
const QString kFailedText = QStringLiteral("Die KI-Anfrage ist fehlgeschlagen.");

QString unreachableText(const QNetworkReply *reply)
{
    return QStringLiteral("KI-Dienst nicht erreichbar (%1). Läuft das Gateway?")
        .arg(NYX::NetworkRedaction::errorText(reply));
}

// A missing "error", or one that is not a string, is replaced by the general text.
QString errorMember(const QJsonObject &object)
{
    const QJsonValue error = object.value(QStringLiteral("error"));
    return error.isString() ? error.toString() : kFailedText;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

AiGatewayClient::AiGatewayClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

QString AiGatewayClient::defaultGatewayUrl()
{
    return QStringLiteral("http://127.0.0.1:8770");
}

// Read anew for each request, so a changed setting takes effect with the next one. The paths bring
// their own leading slash and are appended to the value as it stands.
QString AiGatewayClient::gatewayUrl()
{
    return QSettings().value(kGatewayUrlKey, defaultGatewayUrl()).toString();
}

QNetworkReply *AiGatewayClient::post(const QString &path, const QByteArray &body, bool eventStream)
{
    QNetworkRequest request(QUrl(gatewayUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (eventStream)
        request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream"));
    // A redirect is not followed, so the body goes to the configured address only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Limits silence, not the whole duration: the timer restarts whenever bytes move, so a long
    // answer may stream on past it. When it expires, Qt aborts the reply, which then arrives in
    // the finished handler with an error.
    request.setTransferTimeout(m_inactivityLimitMs);
    return m_network->post(request, body);
}

int AiGatewayClient::ask(const QJsonObject &context, const QString &question)
{
    const int number = nextRequest();
    const QJsonObject body{{QStringLiteral("context"), context}, {QStringLiteral("question"), question}};
    QNetworkReply *reply = post(kAskPath, compactJson(body), true);
    // Shared by the question's handlers.
    auto stream = std::make_shared<ProgressEventStream>();

    // The body arrives in pieces of any size, so the same stream object must take them all. The
    // copies of the pointer in the two handlers keep it alive after this method has returned.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, stream, number] {
        stream->feed(
            reply->readAll(), [this, number](const QString &message) { Q_EMIT progress(number, message); },
            [this, number](const QJsonObject &event, bool ok) {
                if (ok)
                    Q_EMIT briefingReady(number, event.value(QStringLiteral("answer")).toObject());
                else
                    Q_EMIT briefingError(number, errorMember(event));
            });
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, stream, number] {
        // Deferred, because the reply is still emitting this signal and is read further down.
        reply->deleteLater();
        stream->finish();
        // A question that already had its final event is settled; a network error after it must
        // not add a second outcome.
        if (stream->answered())
            return;
        // Broken off by the network, or ended without its final event: either way no answer.
        if (reply->error() != QNetworkReply::NoError)
            Q_EMIT briefingError(number, unreachableText(reply));
        else
            Q_EMIT briefingError(number, kFailedText);
    });
    return number;
}

int AiGatewayClient::requestBriefing(const QJsonObject &context, const QJsonArray &evidence)
{
    return postJson(kBriefingPath,
                    QJsonObject{{QStringLiteral("context"), context}, {QStringLiteral("evidence"), evidence}},
                    kBriefingKey);
}

// Success needs three things: no network error, a success status and "status" equal to "ok" in the
// body. A 200 with {"status":"failed","error":"x"} therefore ends in briefingError with "x".
int AiGatewayClient::postJson(const QString &path, const QJsonObject &body, const QString &resultKey)
{
    const int number = nextRequest();
    const QByteArray bytes = compactJson(body);
    QNetworkReply *reply = post(path, bytes, false);
    std::fprintf(stderr, ">>> AiGatewayClient: POST %s (%lld B)\n",
                 NYX::NetworkRedaction::url(reply->url()).toUtf8().constData(),
                 static_cast<long long>(bytes.size()));

    connect(reply, &QNetworkReply::finished, this, [this, reply, resultKey, number] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // Qt also sets an error for 4xx and 5xx answers, so these end here, and the "error" text
        // of their body is not used.
        if (reply->error() != QNetworkReply::NoError) {
            std::fprintf(stderr, ">>> AiGatewayClient: transport error %d: %s\n", int(reply->error()),
                         NYX::NetworkRedaction::errorText(reply).toUtf8().constData());
            Q_EMIT briefingError(number, unreachableText(reply));
            return;
        }
        const QJsonObject object = EventStreamReader::jsonObject(answer);
        if (!NYX::isHttpSuccess(status) ||
            object.value(QStringLiteral("status")).toString() != kStatusOk) {
            Q_EMIT briefingError(number, errorMember(object));
            return;
        }
        // A result that is missing or not an object arrives as an empty object and still counts as
        // ready, so receivers must cope with one.
        Q_EMIT briefingReady(number, object.value(resultKey).toObject());
    });
    return number;
}
