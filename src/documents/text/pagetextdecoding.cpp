/*
 * Decodes in one stateless pass and asks for errors only afterwards; the Latin-1 fallback accepts
 * every byte.
 */
#include "documents/text/pagetextdecoding.h"

#include <QStringDecoder>

namespace NYX {

QString decodeUtf8OrLatin1(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace NYX
