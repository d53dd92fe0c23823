/*
 * Combines a file's size and modification time into one number, or gives -1 for a missing file.
 */
#include "core/files/filestamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace NYX {

namespace {
constexpr int kTimeShift = 16;
}

qint64 fileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // Shifted as unsigned, so high bits simply drop out; a size below 65536 stays clear of the
    // time bits.
    return info.size() ^ qint64(quint64(modified) << kTimeShift);
}

} // namespace NYX
