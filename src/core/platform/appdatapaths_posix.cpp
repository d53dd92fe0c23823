#include "core/platform/appdatapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace NYX::Platform {

namespace {

QString homeBased(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

constexpr mode_t kPrivateFolderMode = S_IRWXU;
constexpr char kDataTempBelow[] = "/NYX5/tmp";

// The name of the private folder made inside a given TMPDIR: one per user.
QString privateFolderName()
{
    return QStringLiteral("nyx5-%1").arg(::geteuid());
}

// True when path is a real folder (no link) of this user whose mode is, or has now been made, 0700.
bool isPrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 07777) != kPrivateFolderMode && ::chmod(name.constData(), kPrivateFolderMode) != 0)
        return false;
    return ::lstat(name.constData(), &info) == 0 && (info.st_mode & 07777) == kPrivateFolderMode;
}

// Makes the folder (and its missing parents) and makes sure it is private.
bool makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        QDir().mkpath(info.path());
        ::mkdir(QFile::encodeName(path).constData(), kPrivateFolderMode);
    }
    return isPrivateFolder(path);
}

// The data folder's own temporary folder, used when no other private one can be had.
QString dataFolderTemp()
{
    return QDir::cleanPath(localAppDataDir() + QLatin1String(kDataTempBelow));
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
    const QString current = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    const QString ownFallback = dataFolderTemp();
    QString folder;
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir())
            base = localAppDataDir();
        folder = QDir::cleanPath(base + QLatin1String(kDataTempBelow));
    } else if ((QFileInfo(current).fileName() == privateFolderName() ||
                current.endsWith(QLatin1String(kDataTempBelow))) &&
               isPrivateFolder(current)) {
        // Chosen by an earlier call of this process.
        return current;
    } else {
        // Never the given folder itself: it may be the system's shared one.
        folder = current + QLatin1Char('/') + privateFolderName();
    }

    if (!makePrivateFolder(folder)) {
        std::fprintf(stderr,
                     "NYX5: no private temporary folder '%s' (missing, not a folder of this user's own, or "
                     "not to be made private); files are exchanged in '%s' instead\n",
                     QFile::encodeName(folder).constData(), QFile::encodeName(ownFallback).constData());
        std::fflush(stderr);
        folder = ownFallback;
        if (!makePrivateFolder(folder)) {
            std::fprintf(stderr,
                         "NYX5: the temporary folder '%s' cannot be made either: files cannot be "
                         "exchanged\n",
                         QFile::encodeName(folder).constData());
            std::fflush(stderr);
        }
    }
    qputenv("TMPDIR", QFile::encodeName(folder));
    return QDir::tempPath();
}

} // namespace NYX::Platform
