#include "documents/browser/localfilerequestguard.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

QString cleanPath(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

bool LocalFileRequestGuard::allows(const QUrl &requestUrl, const QUrl &pageUrl,
                                   QWebEngineUrlRequestInfo::ResourceType type)
{
    // What the window itself opens, and what a page of the web asks for, are not a local page's reach.
    if (!requestUrl.isLocalFile() || type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
        !pageUrl.isLocalFile())
        return true;
    const QString page = cleanPath(pageUrl);
    const QString requested = cleanPath(requestUrl);
    if (requested == page)
        return true;
    // A script reads no file but its page's own.
    if (type == QWebEngineUrlRequestInfo::ResourceTypeXhr)
        return false;
    const QString folder = QFileInfo(page).path();
    return requested.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

void LocalFileRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (allows(info.requestUrl(), info.firstPartyUrl(), info.resourceType()))
        return;
    qDebug("WEBBROWSER: refused %s for the local page %s", qPrintable(info.requestUrl().toString()),
           qPrintable(info.firstPartyUrl().toString()));
    info.block(true);
}
