#include "core/platform/foldermirror.h"

#include <QProcess>

namespace NYX::Platform {

int mirrorFolder(const QString &source, const QString &target, int timeoutMs, bool compareContent)
{
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("--delete")};
    if (compareContent)
        arguments << QStringLiteral("--checksum");
    // The trailing "/" copies the folder's content, not the folder into target.
    arguments << source + QLatin1Char('/') << target + QLatin1Char('/');
    QProcess rsync;
    rsync.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    rsync.setStandardOutputFile(QProcess::nullDevice());
    rsync.start(QStringLiteral("rsync"), arguments);
    if (!rsync.waitForStarted())
        return -1;
    if (!rsync.waitForFinished(timeoutMs)) {
        rsync.kill();
        rsync.waitForFinished();
        return -1;
    }
    return rsync.exitStatus() == QProcess::NormalExit ? rsync.exitCode() : -1;
}

} // namespace NYX::Platform
