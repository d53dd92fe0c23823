#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

// Texts about network requests that may go to a log or onto the screen: the address without user name,
// password and query, and the network layer's error text with every form of the full address replaced by
// that short one (its texts embed the requested address).
namespace NYX::NetworkRedaction {

QString url(const QUrl &url);
QString errorText(const QNetworkReply *reply);
QString errorText(const QString &text, const QUrl &url);

} // namespace NYX::NetworkRedaction
