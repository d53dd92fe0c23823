/*
 * Posts one usage record as a form to the intake addresses until one accepts it. send() builds the
 * body, creates the object and calls post(); readServerReply() then ends the object or advances
 * the index and calls post() again. The record's user and host are also passed on to the incident
 * reporter, so sending a statistic affects what later incidents contain.
 */
#include "core/incident/statisticpost.h"

#include "core/build/buildversion.h"
#include "core/incident/deploymentsettings.h"
#include "core/incident/incidentreporter.h"
#include "core/net/httpstatus.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrl>

#include <cstdio>

namespace NYX {

namespace {

// Separate from the manager that intakeNetworkManager() returns. It belongs to the thread of the
// first caller and is kept until the process ends.
QNetworkAccessManager &sharedNetwork()
{
    static auto *network = new QNetworkAccessManager;
    return *network;
}

// The name goes in unencoded, so it must consist of characters that are valid in a form. The value
// is percent-encoded, with a blank as %20: "Anna B" under "user" gives "&user=Anna%20B".
void appendField(QByteArray &body, const char *name, const QString &value)
{
    body += '&';
    body += name;
    body += '=';
    body += QUrl::toPercentEncoding(value);
}

} // namespace

QByteArray StatisticPost::formBody(const Record &record)
{
    QByteArray body;
    appendField(body, "platform", QSysInfo::productType() + QLatin1Char('-') + QSysInfo::productVersion());
    appendField(body, "device", QStringLiteral("desktop"));
    appendField(body, "conntyp", record.connectionType);
    appendField(body, "user", record.userName);
    appendField(body, "locale", QLocale::system().name());
    appendField(body, "version", QString::fromLatin1(clientVersion));
    appendField(body, "pcName", QHostInfo::localHostName());
    appendField(body, "host", record.hostName);
    // When the variable is unset the field is still sent, with an empty value.
    appendField(body, "osUser", qEnvironmentVariable("USER"));
    appendField(body, "localIp", localIpAddress());
    return body;
}

QString StatisticPost::localIpAddress()
{
    QString fallback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const bool preferred =
            interface.type() == QNetworkInterface::Ethernet || interface.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
                continue;
            if (preferred)
                return address.toString();
            if (fallback.isEmpty())
                fallback = address.toString();
        }
    }
    return fallback;
}

void StatisticPost::send(const Record &record, const QStringList &baseUrls)
{
    setIncidentUserAndServer(record.userName, record.hostName);
    const QByteArray body = formBody(record);
    qDebug().noquote() << "postData: " + QString::fromUtf8(body);
    // A list given by the caller replaces the configured one, and the settings are not loaded
    // then. If both are empty, post() deletes the object without sending.
    auto *statistic = new StatisticPost(body,
                                        baseUrls.isEmpty() ? DeploymentSettings::load().incidentIntakeBaseUrls() : baseUrls);
    statistic->post();
}

StatisticPost::StatisticPost(const QByteArray &body, const QStringList &baseUrls)
    : m_postData(body)
    , m_baseUrls(baseUrls)
{
}

void StatisticPost::post()
{
    if (m_urlIndex >= m_baseUrls.size()) {
        deleteLater();
        return;
    }
    // The script name is appended as it stands, so a base address has to end in "/".
    QNetworkRequest request(QUrl(m_baseUrls.at(m_urlIndex) + QStringLiteral("statistic.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = sharedNetwork().post(request, m_postData);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { readServerReply(reply); });
}

void StatisticPost::readServerReply(QNetworkReply *reply)
{
    // deleteLater() waits for the event loop, so the reply can still be read below.
    reply->disconnect(this);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = reply->error() == QNetworkReply::NoError && NYX::isHttpSuccess(status);
    // With two addresses, a failure at index 0 goes on to index 1, and a failure there ends the
    // run without a message because 1 + 1 reaches the size.
    if (success || m_urlIndex + 1 >= m_baseUrls.size()) {
        deleteLater();
        return;
    }
    std::fprintf(stderr, "register-nyx statistic: %sstatistic.php failed (neterr=%d http=%d) -> trying next URL\n",
                 m_baseUrls.at(m_urlIndex).toLocal8Bit().constData(), int(reply->error()), status);
    std::fflush(stderr);
    ++m_urlIndex;
    post();
}

} // namespace NYX
