#pragma once

#include <QString>

namespace NYX::Platform {

// The local (machine-bound) application-data root: LOCALAPPDATA when set, else the XDG state folder
// ($XDG_STATE_HOME, default ~/.local/state). The stderr log lives below it in "NYX5/logs".
QString localAppDataDir();

// Makes sure the process exchanges temporary files in a private folder. Where TMPDIR is unset, TMPDIR is
// pointed at a per-user folder of mode 0700 (below XDG_RUNTIME_DIR, else the local app-data root) so that
// QDir::tempPath() no longer names the shared /tmp. Returns the temporary folder in use.
QString ensurePrivateTempDir();

} // namespace NYX::Platform
