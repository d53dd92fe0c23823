#pragma once

#include <QString>

namespace NYX::Platform {

// Makes target an exact copy of source ("rsync -a --delete"; with compareContent, files are compared by
// content rather than size and time). Waits at most timeoutMs and ends the copy then. Returns the
// copier's exit code; -1 when it could not start or was ended by the time limit. Non-zero is failure.
int mirrorFolder(const QString &source, const QString &target, int timeoutMs, bool compareContent = false);

// Copies source to target, which must not exist yet ("cp -a"), keeping modes, times and links; faster
// than a mirror when there is nothing to compare. Same time limit and result as mirrorFolder.
int copyFolder(const QString &source, const QString &target, int timeoutMs);

} // namespace NYX::Platform
