#pragma once

#include <QString>

namespace NYX {

// Copies the file to a plain name in the temporary folder (a five-digit number and the source's last
// suffix), so that its path holds no umlauts or other characters the server cannot take. Returns the
// copy's path; when the copy fails, the source path. Every call makes a new copy.
QString removeUmlauts(const QString &path);

} // namespace NYX
