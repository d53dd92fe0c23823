#pragma once

#include <QString>
#include <QtGlobal>

namespace NYX {

// A cheap change stamp of a file from its metadata alone: -1 when the file does not exist, else its size
// XOR (its modification time in milliseconds since the epoch shifted left by 16 bits). Caches compare
// stamps to notice that a file changed, also when another process changed it.
qint64 fileStamp(const QString &path);

} // namespace NYX
