#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace NYX {

// Start-up trimming: a log over this size keeps only about its last trimmedStderrLogSize bytes.
inline constexpr qint64 stderrLogTrimThreshold = 1048576;
inline constexpr qint64 trimmedStderrLogSize = 524288;

// The stderr log "<local app data>/NYX5/logs/nyx5.log" (8-bit path). Computed once per process;
// the first call creates the folders.
QByteArray stderrLogPath();

// Reopens stderr on the file in append mode with a 64 KiB buffer, line-buffered while a protocol,
// key or cursor trace is switched on, else fully buffered. False when the file cannot be opened; stderr
// then keeps its previous target.
bool redirectStderr(const QByteArray &path);

// The file stderr was last redirected to by redirectStderr; empty while it keeps its original target.
QByteArray stderrRedirectTarget();

// Start step: trims the log, redirects stderr to it and writes the start banner.
void openStderrLog();
void openStderrLogAt(const QByteArray &path);

// Run every 60 s: a log over logRotateThreshold is moved aside to ".1" and a new one begun.
void rotateStderrLog();
void rotateStderrLogAt(const QByteArray &path);

// Keeps only the tail of a log over stderrLogTrimThreshold, from the first line start within the last
// trimmedStderrLogSize bytes.
void trimStderrLog(const QString &path);

// Writes the three banner lines "NYX5 <version> started at <time>" between lines of 40 "=" and flushes.
void writeStartBanner();

} // namespace NYX
