/*
 * Maps names to paths in the temporary folder; filePath joins without checking, so names from
 * outside need safeFileName before it or contains after it.
 */
#include "protocol/dispatch/exchangefolder.h"

#include "core/files/pathinside.h"
#include "core/serverinfo/clientfilenames.h"

#include <QDir>

QString ExchangeFolder::path()
{
    return QDir::tempPath();
}

QString ExchangeFolder::filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString ExchangeFolder::safeFileName(const QString &serverName)
{
    const QString name = NYX::fileNamePart(serverName);
    // These two would name a folder, not a file in it.
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return QString();
    }
    return name;
}

bool ExchangeFolder::contains(const QString &filePath)
{
    return !NYX::canonicalPathInside(filePath, path()).isEmpty();
}
