/*
 * Keeps one process-wide path behind a mutex, so that one thread can copy it while another
 * replaces it; it is empty until first set.
 */
#include "core/startup/programpath.h"

#include <QMutex>
#include <QMutexLocker>

namespace NYX {

namespace {

QMutex &pathMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &storedPath()
{
    static QString path;
    return path;
}

} // namespace

QString programPath()
{
    const QMutexLocker locker(&pathMutex());
    return storedPath();
}

void setProgramPath(const QString &path)
{
    const QMutexLocker locker(&pathMutex());
    storedPath() = path;
}

} // namespace NYX
