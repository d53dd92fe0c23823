#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace NYX {

inline constexpr char pendingCrashReportName[] = "nyx5-pending-crashreport.txt";
inline constexpr char crashReportSentSuffix[] = ".centralsent";

// How much of the log is searched for a crash, and how much of the report is sent.
inline constexpr qint64 crashSearchWindow = 5242880;
inline constexpr qint64 crashReportSendLimit = 60000;

// The last crash of a previous session as cut out of the stderr log text: the crash block, and the
// text before it (the last banner and up to 100 lines of context). Empty when the text shows no crash.
struct CrashReportCut
{
    QByteArray block;
    QByteArray context;
    bool found = false;
};
CrashReportCut cutLastCrash(const QByteArray &logText);

// The report file beside the log ("nyx5-pending-crashreport.txt" in the log's folder).
QString pendingCrashReportPathFor(const QString &logPath);

// Start step: copies the last crash of the stderr log into the pending crash report and then empties
// the log. The log is emptied only when the report was written completely and flushed to disk.
void extractPendingCrashReport();
void extractPendingCrashReportFrom(const QString &logPath);

// Run once, 8 s after start: files the pending crash report as an incident of kind "crash", unless the
// sent marker shows that this very report (same size and modification time) went out before.
void sendPendingCrashReport();
void sendPendingCrashReportFrom(const QString &reportPath);

} // namespace NYX
