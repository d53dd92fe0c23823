#pragma once

#include <QString>

namespace NYX::Platform {

// The text as one single-quoted POSIX shell word ("'" inside becomes "'\''").
QString shellQuoted(const QString &text);

// Starts "/bin/sh -c script" in a session of its own (setsid), not waiting for it; it outlives this
// process. False when it could not be started.
bool startDetachedShell(const QString &script);

} // namespace NYX::Platform
