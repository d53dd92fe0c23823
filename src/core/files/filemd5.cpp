/*
 * Hashes a file by feeding it from disk through QCryptographicHash piece by piece; an empty file
 * yields the normal digest of no data, not "-1".
 */
#include "core/files/filemd5.h"

#include <QCryptographicHash>
#include <QFile>

namespace NYX {

QString fileMd5Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-1");
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QStringLiteral("-1");
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace NYX
