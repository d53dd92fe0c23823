/*
 * Shortens addresses and cleans network error texts of them. The reply overload of errorText
 * passes its text and address on to the other, which swaps whole addresses first and then masks
 * leftover credentials.
 */
#include "core/net/networkredaction.h"

#include <QNetworkReply>

namespace NYX::NetworkRedaction {

namespace {

const QString kHidden = QStringLiteral("***");

} // namespace

QString url(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

QString errorText(const QString &text, const QUrl &address)
{
    if (text.isEmpty() || !address.isValid())
        return text;
    QString result = text;
    const QString shortForm = url(address);
    const QUrl::FormattingOptions forms[] = {QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded,
                                             QUrl::RemovePassword, QUrl::RemoveQuery};
    for (const QUrl::FormattingOptions form : forms) {
        const QString full = address.toString(form);
        if (!full.isEmpty() && full != shortForm)
            result.replace(full, shortForm);
    }
    // Whatever form of the address the text embeds, the credentials themselves never pass.
    for (const QString &secret :
         {address.userInfo(QUrl::FullyEncoded), address.userInfo(QUrl::FullyDecoded),
          address.password(QUrl::FullyEncoded), address.password(QUrl::FullyDecoded)}) {
        // Replacing an empty text would insert the mask between all characters.
        if (!secret.isEmpty())
            result.replace(secret, kHidden);
    }
    return result;
}

QString errorText(const QNetworkReply *reply)
{
    return reply ? errorText(reply->errorString(), reply->url()) : QString();
}

} // namespace NYX::NetworkRedaction
