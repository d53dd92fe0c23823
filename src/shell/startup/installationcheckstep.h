#pragma once

namespace NYX {

// Start step: when "manifest.sha256" in the program's folder changed since the last check that found
// nothing wrong, checks the installation again and keeps the counts in the "Install" keys of the native
// store of "KORVEL" / "NYX". A failed check runs again at the next start.
void runInstallationCheckWhenManifestChanged();

} // namespace NYX
