/*
 * Writes through a QSaveFile, which collects the bytes in a temporary file and puts it in the
 * target's place only in commit(); a failed or short write never gets that far.
 */
#include "core/files/atomicwrite.h"

#include <QSaveFile>

namespace NYX {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace NYX
