/*
 * Sends tool requests over the background channel and picks their answers out of the responses
 * announced there. Each dispatched id waits in a pending set until a response with that id
 * arrives; the response is unwrapped if its JSON sits inside a text, and is then announced through
 * answerReady. Responses whose id is not waiting are dropped, so other users of the channel are
 * not disturbed.
 */
#include "assist/ai/aiclient.h"

#include "protocol/background/backgroundclient.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

const QString kRequestType = QStringLiteral("ai.dispatch");
const QString kSchemaKey = QStringLiteral("schema");
const QString kDataKey = QStringLiteral("data");
const QString kRequestIdKey = QStringLiteral("request_id");
constexpr int kToolVersion = 1;

} // namespace

AiClient::AiClient(QObject *parent)
    : QObject(parent)
{
    connect(BackgroundClient::instance(), &BackgroundClient::responseReceived, this, &AiClient::onResponse);
}

QJsonObject AiClient::requestParams(const QString &tool, const QString &objectType, const QString &objectKey,
                                    const QString &firma, const QString &db, const QString &requestId)
{
    QJsonObject params{
        {kRequestIdKey, requestId},
        {QStringLiteral("tool"), tool},
        {QStringLiteral("tool_version"), kToolVersion},
        {QStringLiteral("firma"), firma},
        {QStringLiteral("db"), db},
    };
    if (!objectType.isEmpty())
        params.insert(QStringLiteral("object_type"), objectType);
    if (!objectKey.isEmpty())
        params.insert(QStringLiteral("object_key"), objectKey);
    return params;
}

void AiClient::dispatch(QObject *controller, const QString &tool, const QString &objectType,
                        const QString &objectKey, const QString &firma, const QString &db,
                        const QString &requestId)
{
    const QJsonObject params = requestParams(tool, objectType, objectKey, firma, db, requestId);
    // Entered before the request goes out, so that an answer finds its id however early it comes.
    // An id dispatched twice while waiting is a single entry, so only its first answer is
    // delivered.
    m_pending.insert(requestId);
    std::fprintf(stderr, ">>> AiClient: dispatch tool='%s' key='%s' id='%s'\n", tool.toUtf8().constData(),
                 objectKey.toUtf8().constData(), requestId.toUtf8().constData());
    BackgroundClient::instance()->request(controller, kRequestType, params, requestId);
}

// Counts braces from the first '{' and parses the span up to its matching '}'. Braces inside
// strings do not count: from ok {"a":"}"} end it takes {"a":"}"}. A text that ends before the
// match, or a span that is not valid JSON, gives an empty object.
QJsonObject AiClient::firstJsonObject(const QString &text)
{
    const qsizetype start = text.indexOf(QLatin1Char('{'));
    if (start < 0)
        return {};
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            // Tested before the decrement: at depth 1 this brace closes the one the scan began
            // with.
            if (depth == 1)
                return QJsonDocument::fromJson(text.mid(start, i - start + 1).toUtf8()).object();
            --depth;
        }
    }
    return {};
}

void AiClient::onResponse(const QString &requestId, bool success, const QJsonObject &data)
{
    // A failed response is delivered like any other: the channel has put its text under "error".
    Q_UNUSED(success)
    QJsonObject envelope = data;
    const QJsonValue inner = envelope.value(kDataKey);
    // An envelope with its own schema is taken as it is. If the text yields no object, the outer
    // envelope stays, so a plain error still reaches the receiver.
    if (!envelope.contains(kSchemaKey) && inner.isString()) {
        const QJsonObject extracted = firstJsonObject(inner.toString());
        if (!extracted.isEmpty())
            envelope = extracted;
    }
    QString id = envelope.value(kRequestIdKey).toString();
    if (id.isEmpty())
        id = requestId;
    // The removal is also the test: it fails for foreign ids and for a second answer to the same
    // request.
    if (!m_pending.remove(id))
        return;
    Q_EMIT answerReady(id, envelope);
}
