#include "widgets/fields/exchangefile.h"

#include <QDebug>
#include <QDir>

bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':'));
}

QString exchangeFilePath(const QString &name)
{
    if (!isBareFileName(name)) {
        qWarning() << "Field value refused: not a file name of the exchange folder:" << name;
        return QString();
    }
    return QDir::tempPath() + QLatin1Char('/') + name;
}
