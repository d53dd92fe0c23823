#pragma once

#include <QString>

namespace NYX {

// The resolved path (links and "." or ".." components resolved) of the existing file filePath when it
// lies inside folder, resolved the same way; empty when the file does not exist, the folder does not
// exist, or the file lies elsewhere.
QString canonicalPathInside(const QString &filePath, const QString &folder);

} // namespace NYX
