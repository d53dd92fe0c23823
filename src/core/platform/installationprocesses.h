#pragma once

#include <QString>

namespace NYX::Platform {

// Ends the running programs whose executable is programPath and whose real user is this process's:
// SIGTERM, up to graceMs for them to go, then SIGKILL. Programs of other users or of other folders are
// left alone. Returns how many were signalled.
int endInstallationProcesses(const QString &programPath, int graceMs = 5000);

} // namespace NYX::Platform
