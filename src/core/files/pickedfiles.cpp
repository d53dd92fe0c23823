#include "core/files/pickedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace NYX {

namespace {

struct PickedFileRegistry
{
    QMutex mutex;
    QSet<QString> paths;
};

PickedFileRegistry &registry()
{
    static PickedFileRegistry instance;
    return instance;
}

QString absoluteCleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where the path really leads: the resolved file, or for a file not yet created (a save target) the
// resolved folder and the file name. Empty when not even the folder exists.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + info.fileName();
}

} // namespace

void rememberPickedFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = absoluteCleanPath(path);
    const QString resolved = resolvedPath(path);
    PickedFileRegistry &picked = registry();
    QMutexLocker locker(&picked.mutex);
    picked.paths.insert(absolute);
    if (!resolved.isEmpty())
        picked.paths.insert(resolved);
}

bool isPickedFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Judge by where the path really leads, so that a link to some other file never passes.
    QString key = resolvedPath(path);
    if (key.isEmpty())
        key = absoluteCleanPath(path);
    PickedFileRegistry &picked = registry();
    QMutexLocker locker(&picked.mutex);
    return picked.paths.contains(key);
}

} // namespace NYX
