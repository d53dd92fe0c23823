#pragma once

#include <QByteArrayList>
#include <QString>
#include <QtGlobal>

namespace NYX {

// "session_active.marker" in the data folder: exists while a session runs and is removed by every
// orderly end, so a marker found at start means the previous session did not end in order. It holds the
// start time (ISO 8601) and the owner's process id.
QString sessionMarkerPath();

// The owner's process id noted in the marker; 0 when there is no marker or it names none.
qint64 sessionMarkerOwner();

// Writes this session's marker, unless a marker names another process that still runs (a second start
// that will give way to the running instance leaves that instance's marker alone).
void writeSessionMarker();

// Deletes the marker when this process owns it.
void removeSessionMarker();

// At start, before the new marker is written: when the marker of a previous session is left over and its
// owner is gone, files every diagnostic log and the stderr log that show a crash signature as pending
// incidents, then deletes the marker. A marker of a running instance is left alone.
void scanPreviousSession();

// Signature lists searched in the diagnostic logs and in the stderr log.
const QByteArrayList &diagnosticLogCrashSignatures();
const QByteArrayList &stderrLogCrashSignatures();

// True when the file opens, is not empty and contains one of the signatures (byte-wise, case-sensitive).
bool logShowsCrash(const QString &path, const QByteArrayList &signatures);

// Moves an existing, non-empty log into the pending-incident folder as "<kind>_<timestamp>.log".
void moveLogToPendingIncident(const QString &path, const QString &timestamp, const QString &kind);

} // namespace NYX
