#include "core/platform/appdatapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace NYX::Platform {

namespace {

constexpr QFile::Permissions kPrivateFolderPermissions = QFile::ReadOwner | QFile::WriteOwner
                                                         | QFile::ExeOwner;

QString homeBased(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

} // namespace

QString localAppDataDir()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return QDir::cleanPath(local);
    return QDir::cleanPath(homeBased("XDG_STATE_HOME", QStringLiteral(".local/state")));
}

QString ensurePrivateTempDir()
{
    const QString current = qEnvironmentVariable("TMPDIR");
    if (!current.isEmpty())
        return QDir::tempPath();

    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = localAppDataDir();
    const QString folder = QDir::cleanPath(base + QStringLiteral("/NYX5/tmp"));
    if (!QDir().mkpath(folder))
        return QDir::tempPath();
    QFile::setPermissions(folder, kPrivateFolderPermissions);
    qputenv("TMPDIR", QFile::encodeName(folder));
    return QDir::tempPath();
}

} // namespace NYX::Platform
