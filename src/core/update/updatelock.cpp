#include "core/update/updatelock.h"

#include "core/log/diagnosticlog.h"
#include "core/platform/processalive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace NYX {

namespace {

qint64 decimalOrZero(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

bool discardStaleLock(const QString &path)
{
    QFile::remove(path);
    return false;
}

} // namespace

QString updateLockPath()
{
    return writableTmpDir() + QLatin1Char('/') + QLatin1String(updateLockFileName);
}

void writeUpdateLock()
{
    // Written to a side file and renamed over the old lock, so a reader never sees half a lock.
    QSaveFile file(updateLockPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                               QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    file.write(content);
    file.commit();
}

bool isUpdateInProgress()
{
    const QString path = updateLockPath();
    if (!QFile::exists(path))
        return false;

    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(file.readAll());
    file.close();

    const QStringList pieces = text.trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    qint64 stamp = 0;
    if (pieces.size() < 2) {
        stamp = decimalOrZero(pieces.value(0));
    } else {
        const qint64 pid = decimalOrZero(pieces.at(0));
        stamp = decimalOrZero(pieces.at(1));
        if (pid > 0 && !Platform::processAlive(pid))
            return discardStaleLock(path);
    }

    // Compared unsigned: a time stamp in the future gives a huge age and so a stale lock.
    const quint64 age = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch() - stamp);
    if (stamp <= 0 || age > static_cast<quint64>(updateLockMaxAgeMs))
        return discardStaleLock(path);
    return true;
}

void removeUpdateLock()
{
    const QString path = updateLockPath();
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace NYX
