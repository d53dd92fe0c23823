/*
 * Keeps one process-wide locale text behind a mutex; writing and reading go through two accessors,
 * and the UTF-8 test works on a copy.
 */
#include "core/text/serverlocale.h"

#include "core/text/codeset.h"

#include <QMutex>
#include <QMutexLocker>

namespace NYX {

namespace {

QMutex &localeMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &storedLocale()
{
    static QString locale;
    return locale;
}

} // namespace

void setServerLocale(const QString &locale)
{
    const QMutexLocker locker(&localeMutex());
    storedLocale() = locale;
}

QString serverLocale()
{
    const QMutexLocker locker(&localeMutex());
    return storedLocale();
}

bool serverUsesUtf8()
{
    // One copy serves both tests, so a replacement in between cannot split them.
    const QString locale = serverLocale();
    return !locale.isEmpty() && isUtf8CodeSet(locale);
}

} // namespace NYX
