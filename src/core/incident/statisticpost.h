#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

namespace NYX {

// One usage record posted to "statistic.php" of each central intake address in turn, until one answers
// with a 2xx status (redirects are not followed). Fire-and-forget: the object deletes itself after the
// success or the last failed address. GUI thread.
class StatisticPost : public QObject
{
    Q_OBJECT
public:
    struct Record
    {
        QString connectionType;
        QString userName;
        QString hostName;
    };

    // The form body: "&platform=…&device=desktop&conntyp=…&user=…&locale=…&version=…&pcName=…&host=…
    // &osUser=…&localIp=…", every value percent-encoded.
    static QByteArray formBody(const Record &record);
    // The first IPv4 address (not loopback, not link-local) of an interface that is up, Ethernet and
    // Wi-Fi first; empty when there is none.
    static QString localIpAddress();

    // Starts posting to the deployment's intake addresses (or the given ones) and returns at once.
    static void send(const Record &record, const QStringList &baseUrls = QStringList());

private:
    StatisticPost(const QByteArray &body, const QStringList &baseUrls);
    void post();
    void readServerReply(QNetworkReply *reply);

    QByteArray m_postData;
    QStringList m_baseUrls;
    int m_urlIndex = 0;
};

} // namespace NYX
