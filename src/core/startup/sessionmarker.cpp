/*
 * Finds out at start that the previous session left its marker file behind and, if so, sets aside
 * the logs that show a crash. scanPreviousSession has to run before writeSessionMarker, because
 * writing replaces the leftover marker the scan depends on. Both read the owner's process id back
 * from the marker first and do nothing while another live process owns it. removeSessionMarker
 * closes the cycle at an orderly end. The marker file on disk carries the state from one session
 * to the next.
 */
#include "core/startup/sessionmarker.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/processalive.h"
#include "core/startup/pendingcrashreport.h"
#include "core/startup/stderrlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace NYX {

namespace {

// Written by writeSessionMarker and searched by sessionMarkerOwner, so a changed prefix makes
// markers of earlier sessions read as owner 0.
constexpr char kOwnerPrefix[] = "pid ";

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// Owner 0 and this process's own id both give false. The own id has to be ruled out because the
// system reuses process ids: a leftover marker may by chance name the number this process now has.
bool ownedByLiveOtherProcess()
{
    const qint64 owner = sessionMarkerOwner();
    return owner > 0 && owner != ownPid() && Platform::processAlive(owner);
}

// One log to search after a session without an orderly end. The diagnostic flag picks the
// signature list; a log without it may be the file stderr is writing to and is checked for that
// before it is moved.
struct ScannedLog
{
    QString path;
    // Becomes the first part of the file name in the incident folder. The pointer is not owned, so
    // it has to refer to a string literal.
    const char *kind;
    bool diagnostic;
};

// The stderr log is this process's own stderr: after copying it, it is emptied in place and begins
// again with the banner, because deleting it would send the rest of this session's output to an
// unlinked file.
void moveLiveStderrLog(const QString &path, const QString &timestamp)
{
    const QString pending = pendingIncidentDir();
    const QString target = pending + QLatin1Char('/') + QStringLiteral("stderr_%1.log").arg(timestamp);
    // QFile::copy does not overwrite, so a file left from the same second would make the copy
    // fail.
    QFile::remove(target);
    // Buffered text has to reach the file before it is copied by path; otherwise it would be
    // absent from the copy and land in the emptied log.
    std::fflush(stderr);
    if (!QFile::copy(path, target))
        return;
    // Works because stderr was opened for appending: the next write goes to the new end at 0 and
    // leaves no gap. When the copy failed, this point is not reached and the log keeps its text.
    if (QFile::resize(path, 0))
        writeStartBanner();
}

} // namespace

QString sessionMarkerPath()
{
    return writableTmpDir() + QStringLiteral("/session_active.marker");
}

qint64 sessionMarkerOwner()
{
    QFile marker(sessionMarkerPath());
    if (!marker.open(QIODevice::ReadOnly))
        return 0;
    // The line is found by its prefix, not by its position after the start time. "pid 4711" gives
    // 4711; text that is not a number gives 0, the same as no owner.
    const QList<QByteArray> lines = marker.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(kOwnerPrefix))
            return line.mid(qstrlen(kOwnerPrefix)).trimmed().toLongLong();
    }
    return 0;
}

void writeSessionMarker()
{
    if (ownedByLiveOtherProcess())
        return;
    const QString path = sessionMarkerPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile marker(path);
    // Without a marker the session still runs, but the next start then has nothing that tells of a
    // disorderly end and skips its scan.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    marker.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n' + kOwnerPrefix +
                 QByteArray::number(ownPid()) + '\n');
    marker.close();
}

void removeSessionMarker()
{
    // A second instance that gives way must not delete the running instance's marker. A missing
    // marker reads as 0, which equals no application's process id.
    if (sessionMarkerOwner() == ownPid())
        QFile::remove(sessionMarkerPath());
}

const QByteArrayList &diagnosticLogCrashSignatures()
{
    static const QByteArrayList signatures = {"=== NYX5 CRASH:",
                                              "Fatal:",
                                              "Critical1:",
                                              "Assertion failed",
                                              "stack overflow",
                                              "Segmentation fault",
                                              "Access violation",
                                              "Unhandled exception",
                                              "Update failed while replacing installed files",
                                              "[ERROR]",
                                              " qFatal(",
                                              "QFATAL",
                                              "terminated unexpectedly"};
    return signatures;
}

// The diagnostic list without "Critical1:", "[ERROR]" and the failed-update text: these count as a
// crash in the diagnostic logs but not on stderr.
const QByteArrayList &stderrLogCrashSignatures()
{
    static const QByteArrayList signatures = {"=== NYX5 CRASH:",
                                              "Fatal:",
                                              "Assertion failed",
                                              "stack overflow",
                                              "Segmentation fault",
                                              "Access violation",
                                              "Unhandled exception",
                                              " qFatal(",
                                              "QFATAL",
                                              "terminated unexpectedly"};
    return signatures;
}

bool logShowsCrash(const QString &path, const QByteArrayList &signatures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // The whole log is read into memory and searched undecoded, so its text encoding does not
    // matter for the ASCII signatures.
    const QByteArray text = file.readAll();
    for (const QByteArray &signature : signatures) {
        if (text.contains(signature))
            return true;
    }
    return false;
}

void moveLogToPendingIncident(const QString &path, const QString &timestamp, const QString &kind)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return;
    const QString target =
        pendingIncidentDir() + QLatin1Char('/') + QStringLiteral("%1_%2.log").arg(kind, timestamp);
    QFile::remove(target);
    // The original goes only after a successful copy, so a full disk or a missing folder costs no
    // log. Once moved, the same crash text is not found again by a later scan.
    if (QFile::copy(path, target))
        QFile::remove(path);
}

void scanPreviousSession()
{
    const QString markerPath = sessionMarkerPath();
    if (!QFileInfo::exists(markerPath) || ownedByLiveOtherProcess())
        return;

    const QString tmp = writableTmpDir();
    const QString stderrLog = QFile::decodeName(stderrLogPath());
    const QList<ScannedLog> logs = {
        {tmp + QStringLiteral("/startup.log"), "startup", true},
        {tmp + QStringLiteral("/update.log"), "update", true},
        {tmp + QStringLiteral("/mdi.log"), "mdi", true},
        {tmp + QStringLiteral("/logs/patchlog.log"), "patcher", true},
        {stderrLog, "stderr", false},
    };

    // Points into logs, which is const and outlives this list, so the pointers stay valid.
    QList<const ScannedLog *> hits;
    for (const ScannedLog &log : logs) {
        const QByteArrayList &signatures =
            log.diagnostic ? diagnosticLogCrashSignatures() : stderrLogCrashSignatures();
        if (logShowsCrash(log.path, signatures))
            hits.append(&log);
    }
    const QFileInfo report(pendingCrashReportPathFor(stderrLog));
    const bool reportPending = report.isFile() && report.size() > 0;

    if (!hits.isEmpty() || reportPending) {
        // Taken once, so that logs of one incident share it: "startup_<timestamp>.log" and
        // "stderr_<timestamp>.log" belong together.
        const QString timestamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        for (const ScannedLog *log : std::as_const(hits)) {
            // stderr may already be redirected to the very log being filed; that one is emptied in
            // place. With no redirect, or one to another file, it is moved like the others. The
            // comparison uses the 8-bit form in which the target is kept.
            if (log->diagnostic || stderrRedirectTarget() != QFile::encodeName(log->path))
                moveLogToPendingIncident(log->path, timestamp, QLatin1String(log->kind));
            else
                moveLiveStderrLog(log->path, timestamp);
        }
    }
    // Deleted even when no log matched or a copy failed, so one disorderly end is scanned once.
    QFile::remove(markerPath);
}

} // namespace NYX
