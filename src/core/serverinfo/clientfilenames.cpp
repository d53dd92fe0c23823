/*
 * Keeps one process-wide map from server file names to client file names. Storing and looking up
 * both reduce the path to its file name first, so equal names in different folders share one entry
 * and the last one stored wins.
 */
#include "core/serverinfo/clientfilenames.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace NYX {

namespace {

struct ClientFileNameMap
{
    QMutex mutex;
    QHash<QString, QString> names;
};

ClientFileNameMap &map()
{
    // Built on first use; the language makes this initialisation safe between threads.
    static ClientFileNameMap instance;
    return instance;
}

} // namespace

QString fileNamePart(const QString &path)
{
    // Without a separator both searches give -1, so mid(0) returns the whole text. The later of
    // the two kinds counts: "a\b/c.txt" gives "c.txt", and a path ending in a separator gives "".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

void registerClientFileName(const QString &path, const QString &clientName)
{
    const QString key = fileNamePart(path);
    ClientFileNameMap &names = map();
    QMutexLocker locker(&names.mutex);
    names.names.insert(key, clientName);
}

QString lookupClientFileName(const QString &path)
{
    const QString key = fileNamePart(path);
    ClientFileNameMap &names = map();
    QMutexLocker locker(&names.mutex);
    return names.names.value(key, key);
}

} // namespace NYX
