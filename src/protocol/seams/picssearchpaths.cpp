/*
 * Rebuilds the folder list behind "pics:" file names in the order Qt searches it, so files on disk
 * win over the built-in resources.
 */
#include "protocol/seams/picssearchpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace NYX {

namespace {

const QLatin1String picsPrefix("pics");
const QLatin1String picsResourceFolder(":/pics/");

} // namespace

void registerPicsSearchPaths()
{
    QStringList paths;
    const QDir working = QDir::current();
    for (const char *folder : {"pics", "images"}) {
        const QString path = working.absoluteFilePath(QLatin1String(folder));
        if (QFileInfo(path).isDir()) {
            paths.append(path);
        }
    }
    for (const QString &registered : QDir::searchPaths(picsPrefix)) {
        // The resource folder is left out here and appended last, so a second call keeps it behind
        // the folders on disk.
        if (registered != picsResourceFolder && !paths.contains(registered)) {
            paths.append(registered);
        }
    }
    paths.append(picsResourceFolder);
    QDir::setSearchPaths(picsPrefix, paths);
}

} // namespace NYX
