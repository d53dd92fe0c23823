/*
 * Sends one JSON body to a list of base addresses in turn: post() starts the request for the
 * current index, and attemptFinished() either ends the object or raises the index and calls post()
 * again. Both ways out call deleteLater(), so the object must be created with new. The time limit
 * starts afresh with each attempt, so two silent addresses at 15 s each take about 30 s.
 */
#include "core/incident/incidentposter.h"

#include "core/incident/intakenetworkmanager.h"
#include "core/net/httpstatus.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>

namespace NYX {

namespace {

const QLatin1String kIntakeScript("incident.php");
constexpr char kTokenHeader[] = "X-Intake-Token";
constexpr char kTimeoutVariable[] = "NYX_INCIDENT_TIMEOUT_MS";

std::atomic<int> s_timeoutOverrideMs{0};

QByteArray printableUrl(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo).toUtf8();
}

} // namespace

IncidentPoster::IncidentPoster(const QByteArray &body, const QByteArray &token, const QStringList &baseUrls,
                               QObject *parent)
    : QObject(parent)
    , m_body(body)
    , m_token(token)
    , m_baseUrls(baseUrls)
{
}

IncidentPoster::~IncidentPoster() = default;

int IncidentPoster::attemptTimeoutMs()
{
    // The override beats the environment variable, which beats the constant: 200 here and 5000 in
    // the environment give 200.
    const int override = s_timeoutOverrideMs.load();
    if (override > 0)
        return override;
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue(kTimeoutVariable, &ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    return incidentPostTimeoutMs;
}

void IncidentPoster::setAttemptTimeoutMsForTesting(int ms)
{
    s_timeoutOverrideMs.store(ms > 0 ? ms : 0);
}

void IncidentPoster::post()
{
    // Reached after the last failure, and on the first call when the list is empty.
    if (m_index >= m_baseUrls.size()) {
        deleteLater();
        return;
    }
    const QString url = m_baseUrls.at(m_index) + kIntakeScript;

    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(kTokenHeader, m_token);
    // A redirect answer is a failure like any other status outside 2xx.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = intakeNetworkManager()->post(request, m_body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { attemptFinished(reply, url); });
    // The reply is the timer's context, so a reply deleted earlier cancels the callback. abort()
    // emits finished, which brings a timeout to attemptFinished() as an ordinary failure.
    QTimer::singleShot(attemptTimeoutMs(), reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

void IncidentPoster::attemptFinished(QNetworkReply *reply, const QString &url)
{
    // The status is 0 when no HTTP answer arrived.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const bool succeeded = error == QNetworkReply::NoError && NYX::isHttpSuccess(status);
    reply->disconnect(this);
    reply->deleteLater();

    if (succeeded) {
        std::fprintf(stderr, "[INCIDENT] central POST ok via %s\n", printableUrl(url).constData());
        std::fflush(stderr);
        deleteLater();
        return;
    }
    std::fprintf(stderr, "[INCIDENT] central POST failed (neterr=%d http=%d) via %s -> next URL\n",
                 static_cast<int>(error), status, printableUrl(url).constData());
    std::fflush(stderr);
    ++m_index;
    post();
}

} // namespace NYX
