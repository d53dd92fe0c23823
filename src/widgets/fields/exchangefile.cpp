/*
 * Checks file names and resolves them to paths; the fallback path is built without a test, so it
 * may name no file, and an empty value gives the folder itself.
 */
#include "widgets/fields/exchangefile.h"

#include <QDir>
#include <QFileInfo>

bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':'));
}

QString exchangeFilePath(const QString &name)
{
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return name;
    return QDir::tempPath() + QLatin1Char('/') + name;
}
