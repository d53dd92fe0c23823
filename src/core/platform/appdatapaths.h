#pragma once

#include <QString>

namespace NYX::Platform {

// The local (machine-bound) application-data root: LOCALAPPDATA when set, else the XDG state folder
// ($XDG_STATE_HOME, default ~/.local/state). The stderr log lives below it in "NYX5/logs".
QString localAppDataDir();

// Makes sure the process exchanges temporary files in a private folder: a real folder of the user's
// own with mode 0700, never a shared one. Where TMPDIR is set, TMPDIR is pointed at such a folder made
// inside it ("nyx5-<uid>"; an existing one is tightened); where it is unset, at one below XDG_RUNTIME_DIR,
// else below the local app-data root ("NYX5/tmp"). When that folder cannot be had (it cannot be made, is
// a link or another user's), a log line names it and the local app-data root's "NYX5/tmp" is used.
// Calling it again keeps the folder chosen. Returns the temporary folder in use.
QString ensurePrivateTempDir();

} // namespace NYX::Platform
