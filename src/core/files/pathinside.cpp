/*
 * Both paths are resolved before they are compared as text, and the "/" added to the folder keeps
 * "/data/ab" from counting as inside "/data/a".
 */
#include "core/files/pathinside.h"

#include <QFileInfo>

namespace NYX {

QString canonicalPathInside(const QString &filePath, const QString &folder)
{
    const QString file = QFileInfo(filePath).canonicalFilePath();
    if (file.isEmpty()) {
        return QString();
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !file.startsWith(canonicalFolder + QLatin1Char('/'))) {
        return QString();
    }
    return file;
}

} // namespace NYX
