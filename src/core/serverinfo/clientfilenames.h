#pragma once

#include <QString>

namespace NYX {

// The client file-name map: for a file name known to the server (without folder), the name of that file
// on the client's side. Filled by received files and by files dropped onto line-edit fields; entries are
// added or replaced, never removed. Callable from any thread (one mutex of the map's own).

// The file name of a path as the server means it: everything after the last "/" or "\\".
QString fileNamePart(const QString &path);

// map[file name of path] := clientName.
void registerClientFileName(const QString &path, const QString &clientName);

// The client-side name of the path's file name when the map knows it, otherwise that file name.
QString lookupClientFileName(const QString &path);

} // namespace NYX
