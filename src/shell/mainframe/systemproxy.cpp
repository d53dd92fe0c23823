#include "shell/mainframe/systemproxy.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace NYX {

namespace {

// Any public web address will do: the platform answers which proxy such a request would take.
const QLatin1StringView kProbeAddress("https://www.korvel.de/");

} // namespace

void applySystemProxy(QWidget *window)
{
    Q_UNUSED(window)
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QString(kProbeAddress)), QNetworkProxyQuery::UrlRequest));
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.hostName().isEmpty())
            continue;
        QNetworkProxy::setApplicationProxy(proxy);
        qDebug() << "proxyuser: " << proxy.user();
        qDebug() << "proxyhost: " << proxy.hostName();
        return;
    }
}

} // namespace NYX
