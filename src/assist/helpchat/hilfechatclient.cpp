/*
 * Talks HTTP to the help-chat service on a loopback port and keeps one process-wide record of that
 * port and of the service's status. Nearly every static call first makes sure the port of
 * HelpChatPort is being followed; a changed port resets the record and starts a new status probe.
 * Questions and ratings go through the instance's own network manager, probes through a shared
 * one. An answer stream is fed piece by piece to a ProgressEventStream, whose events become
 * signals carrying the question's token, and the reply's end reports questions that got no answer.
 */
#include "assist/helpchat/hilfechatclient.h"

#include "core/net/eventstreamreader.h"
#include "core/net/networkredaction.h"
#include "core/net/progresseventstream.h"
#include "protocol/ssh/helpchatport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

const QString kQuestionPath = QStringLiteral("/hilfe/frage");
const QString kStatusPath = QStringLiteral("/hilfe/status");
const QString kRatingPath = QStringLiteral("/hilfe/bewertung");
const QString kPagePath = QStringLiteral("/hilfe/seite/%1/%2.html");
const QString kDefaultLanguage = QStringLiteral("de");
constexpr QLatin1StringView kEventStreamType("text/event-stream");
constexpr char kAbortProperty[] = "nyxAbort";
constexpr int kLanguageCodeLength = 2;

// The process-wide record of the forward and of what the service said about itself.
struct ServiceState
{
    // 0 means that no forward is open.
    quint16 port = 0;
    // Counts port changes; each probe remembers the value it started with, so an answer from an
    // earlier port can be told apart.
    int generation = 0;
    // Once true, no further probe is sent until the port changes, even if the service reported
    // itself as switched off.
    bool reachable = false;
    bool active = false;
    bool probing = false;
    bool followingForward = false;
    QElapsedTimer lastProbe;
    // Holds one action only, for the probe that is running.
    std::function<void()> pendingAction;
    QNetworkAccessManager *statusNetwork = nullptr;
};

ServiceState &service()
{
    static ServiceState state;
    return state;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The transfer timeout restarts whenever data moves, so it limits silence and not the total time:
// a long answer may run past the limit as long as pieces keep arriving.
QNetworkRequest jsonRequest(const QString &path, int inactivityLimitMs)
{
    QNetworkRequest request(QUrl(HilfeChatClient::baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(inactivityLimitMs);
    return request;
}

void changePort(quint16 port)
{
    ServiceState &state = service();
    if (port == state.port)
        return;
    // The old port's probe may still be under way. If the port goes from 40001 to 40002, the late
    // answer from 40001 carries the lower generation and is ignored, so it cannot end or falsify
    // the new probe.
    ++state.generation;
    state.port = port;
    // These resets must precede checkStatus, which returns early on a reachable service, a running
    // probe or a recent one. The port is set before it too, as the probe's address is built from
    // it.
    state.reachable = false;
    state.active = false;
    state.probing = false;
    state.lastProbe.invalidate();
    // An action waiting for the old port is dropped, not carried over.
    state.pendingAction = {};
    HilfeChatClient::checkStatus();
}

// The forward's port comes from the SSH side through HelpChatPort; the first use of the client starts
// following it.
void followForward()
{
    ServiceState &state = service();
    if (state.followingForward)
        return;
    // Set before changePort, because that leads through checkStatus back into this function; the
    // flag ends the recursion.
    state.followingForward = true;
    HelpChatPort *forward = HelpChatPort::instance();
    QObject::connect(forward, &HelpChatPort::portChanged, forward,
                     [](int port) { changePort(quint16(port)); });
    changePort(quint16(forward->port()));
}

void handleStatusAnswer(QNetworkReply *reply, int generation)
{
    // Comes first so that outdated replies are freed as well.
    reply->deleteLater();
    ServiceState &state = service();
    if (generation != state.generation)
        return;
    state.probing = false;
    state.reachable = reply->error() == QNetworkReply::NoError;
    const QJsonObject answer = EventStreamReader::jsonObject(reply->readAll());
    // Only a JSON true counts; the string "true" or the number 1 leaves the service inactive.
    state.active = state.reachable && answer.value(QStringLiteral("aktiv")) == QJsonValue(true);
    std::fprintf(stderr, ">>> HilfeChat: status %s (%s)\n", state.active ? "aktiv" : "aus",
                 state.reachable ? "erreichbar"
                                 : NYX::NetworkRedaction::errorText(reply).toUtf8().constData());
    // Taken out of the record before it runs, so that the action may itself call checkStatus, and
    // released even when the service is inactive.
    const std::function<void()> action = std::exchange(state.pendingAction, {});
    if (state.active && action)
        action();
}

} // namespace

HilfeChatClient::HilfeChatClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

void HilfeChatClient::ask(const QJsonObject &kontext, const QJsonArray &verlauf, const QString &frage,
                          int token)
{
    QNetworkRequest request = jsonRequest(kQuestionPath, m_askInactivityLimitMs);
    request.setRawHeader(QByteArrayLiteral("Accept"),
                         QByteArray(kEventStreamType.data(), kEventStreamType.size()));
    // A redirect is not followed; it ends the reply like any other response.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QJsonObject body{{QStringLiteral("kontext"), kontext},
                           {QStringLiteral("verlauf"), verlauf},
                           {QStringLiteral("frage"), frage}};
    QNetworkReply *reply = m_network->post(request, compactJson(body));
    // abort reaches only the latest question. The QPointer clears itself when the reply is
    // deleted, so an abort after that does nothing.
    m_current = reply;
    // Shared by the question's handlers.
    auto stream = std::make_shared<ProgressEventStream>();

    connect(reply, &QNetworkReply::readyRead, this, [this, reply, stream, token] {
        // Anything but an event stream (an error object, say) is read whole when the reply ends.
        if (!reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(kEventStreamType))
            return;
        stream->feed(
            reply->readAll(), [this, token](const QString &message) { Q_EMIT progress(token, message); },
            [this, token](const QJsonObject &event, bool ok) {
                if (ok)
                    Q_EMIT answerReady(token, event);
                else
                    Q_EMIT answerError(token, event.value(QStringLiteral("error")).toString());
            });
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, stream, token] {
        reply->deleteLater();
        stream->finish();
        // A question that already reported its end, or was aborted, must stay silent here; the
        // others still owe the caller an end.
        if (stream->answered() || reply->property(kAbortProperty).toBool())
            return;
        const QJsonObject rest = EventStreamReader::jsonObject(reply->readAll());
        std::fprintf(stderr, ">>> HilfeChat: frage ohne Antwort, HTTP %d, %s\n",
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     NYX::NetworkRedaction::errorText(reply).toUtf8().constData());
        // The message is the body's "error" text, or empty if there is none, as with a refused
        // connection, which is logged as HTTP 0.
        Q_EMIT answerError(token, rest.value(QStringLiteral("error")).toString());
    });
}

void HilfeChatClient::abort()
{
    if (!m_current)
        return;
    // Set before abort(), which emits finished while it runs; the handler would otherwise report
    // an error. The mark sits on the reply, so other questions still running are unaffected.
    m_current->setProperty(kAbortProperty, true);
    m_current->abort();
}

void HilfeChatClient::rate(const QString &answerId, bool thumbsUp, const QString &comment)
{
    const QJsonObject body{
        {QStringLiteral("antwort_id"), answerId},
        {QStringLiteral("daumen"), thumbsUp ? QStringLiteral("hoch") : QStringLiteral("runter")},
        {QStringLiteral("kommentar"), comment}};
    QNetworkReply *reply =
        m_network->post(jsonRequest(kRatingPath, rateInactivityLimitMs), compactJson(body));
    // The outcome only reaches the log; the caller is not told of a failure.
    connect(reply, &QNetworkReply::finished, this, [reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            std::fprintf(stderr, ">>> HilfeChat: bewertung gescheitert: %s\n",
                         NYX::NetworkRedaction::errorText(reply).toUtf8().constData());
    });
}

// Reduces a locale to its language: (" EN_us ", 12, "start") gives the path
// /hilfe/seite/en/12.html with the fragment "start", and a blank language gives "de".
QUrl HilfeChatClient::pageUrl(const QString &language, int pageNumber, const QString &anchor)
{
    QString code = language.trimmed().toLower().left(kLanguageCodeLength);
    if (code.isEmpty())
        code = kDefaultLanguage;
    QUrl url(baseUrl() + kPagePath.arg(code).arg(pageNumber));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QString HilfeChatClient::baseUrl()
{
    return baseUrlForPort(port());
}

// The empty string for port 0 is what checkStatus recognises as "no forward".
QString HilfeChatClient::baseUrlForPort(int port)
{
    return port > 0 ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
}

quint16 HilfeChatClient::port()
{
    followForward();
    return service().port;
}

void HilfeChatClient::setPort(quint16 port)
{
    // Following starts first; otherwise the probe started by changePort would start it and replace
    // the port just given with the forward's.
    followForward();
    changePort(port);
}

// Does not wait: the first call may start a probe and still return false until its answer arrives.
bool HilfeChatClient::isActive()
{
    followForward();
    return service().active;
}

// The action belongs to a probe. Where this returns without starting or joining one, the action is
// dropped, even if the service is already active.
void HilfeChatClient::checkStatus(std::function<void()> action)
{
    followForward();
    ServiceState &state = service();
    if (state.reachable)
        return;
    if (state.probing) {
        // A call without an action also replaces, and so clears, the waiting one.
        state.pendingAction = std::move(action);
        return;
    }
    const QString base = baseUrl();
    // The interval runs from the start of the last probe: after one at 0 s, a call at 30 s does
    // nothing and one at 61 s probes again. A missing forward returns before the timer starts, so
    // it costs no waiting time.
    if ((state.lastProbe.isValid() && state.lastProbe.elapsed() < statusRetryIntervalMs) || base.isEmpty())
        return;
    state.lastProbe.start();
    state.probing = true;
    state.pendingAction = std::move(action);
    // Owned by the application, since probes are not tied to a client instance.
    if (!state.statusNetwork)
        state.statusNetwork = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(QUrl(base + kStatusPath));
    request.setTransferTimeout(statusInactivityLimitMs);
    QNetworkReply *reply = state.statusNetwork->get(request);
    const int generation = state.generation;
    QObject::connect(reply, &QNetworkReply::finished, state.statusNetwork,
                     [reply, generation] { handleStatusAnswer(reply, generation); });
}
