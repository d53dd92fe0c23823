#pragma once

#include <QString>
#include <QtGlobal>

namespace NYX {

// The hand-over lock between the client and the updater: "update.lock" in the data folder, holding the
// owner's process id, one blank and the time of writing in milliseconds since the epoch (UTC), no line end.
// A lock is live while its process runs and it is younger than 30 minutes.
inline constexpr char updateLockFileName[] = "update.lock";
inline constexpr qint64 updateLockMaxAgeMs = 1799999;

// The full path of the lock in the data folder.
QString updateLockPath();

// Writes the lock with this process's id and the current time, replacing an older lock. Silent when the
// file cannot be written.
void writeUpdateLock();

// True for a live lock. A stale, unreadable or malformed lock is deleted and counts as no lock.
bool isUpdateInProgress();

// Deletes the lock when it exists.
void removeUpdateLock();

} // namespace NYX
