/*
 * Runs cp or rsync as a child process and blocks the caller until it ends or its time is up; the
 * two public functions only build the arguments and share one runner.
 */
#include "core/platform/foldermirror.h"

#include <QProcess>

namespace NYX::Platform {

namespace {

int runCopier(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess copier;
    copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copier.setStandardOutputFile(QProcess::nullDevice());
    copier.start(program, arguments);
    if (!copier.waitForStarted())
        return -1;
    if (!copier.waitForFinished(timeoutMs)) {
        copier.kill();
        // Reaps the killed child before the QProcess is destroyed. This wait has Qt's own default
        // limit, so a call can last somewhat longer than timeoutMs.
        copier.waitForFinished();
        return -1;
    }
    // A copier ended by a signal has no meaningful exit code, so it is reported as -1.
    return copier.exitStatus() == QProcess::NormalExit ? copier.exitCode() : -1;
}

} // namespace

int copyFolder(const QString &source, const QString &target, int timeoutMs)
{
    // "--" ends the options: a source that begins with "-" is still taken as a path.
    return runCopier(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), source, target}, timeoutMs);
}

int mirrorFolder(const QString &source, const QString &target, int timeoutMs, bool compareContent)
{
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("--delete")};
    if (compareContent)
        arguments << QStringLiteral("--checksum");
    // The trailing "/" copies the folder's content, not the folder into target.
    arguments << source + QLatin1Char('/') << target + QLatin1Char('/');
    return runCopier(QStringLiteral("rsync"), arguments, timeoutMs);
}

} // namespace NYX::Platform
