#pragma once

#include <QString>

namespace NYX {

// The files the user picked in a file dialog during this session. Commands that send a local file back
// to the server may send only these. Callable from any thread.

// Records the file (by its absolute path, and by its resolved path when it exists).
void rememberPickedFile(const QString &path);

// True when the path names a file the user picked; relative paths count from the working folder, and
// "." or ".." components or links cannot turn another file into a picked one.
bool isPickedFile(const QString &path);

} // namespace NYX
