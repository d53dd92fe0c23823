#pragma once

#include <QString>
#include <QtGlobal>

class QDateTime;

namespace NYX {

// Size above which a diagnostic log (and the stderr log) is moved aside to ".1".
inline constexpr qint64 logRotateThreshold = 8388608;

// The per-user data folder ("tmp" in the application-data location), created on demand. Diagnostic logs,
// the update lock and pending incidents live there; the updater shares it.
QString writableTmpDir();

// One line of a diagnostic log: "[yyyy-MM-ddTHH:mm:ss.zzz] text\n" in local time, with obvious password
// values of the text masked.
QString diagnosticLogLine(const QDateTime &when, const QString &text);

// Appends "[yyyy-MM-ddTHH:mm:ss.zzz] text" to the named log in the data folder, rotating it first when it
// is over the threshold; obvious password values of the text are masked. Callable from any thread. The
// line reaches the file a few milliseconds later (DiagnosticLogWriter); flushDiagnosticLogs() writes it now.
void writeDiagnosticLog(const QString &logName, const QString &text);

// writeDiagnosticLog("mdi.log", text).
void writeMdiLog(const QString &text);

} // namespace NYX
