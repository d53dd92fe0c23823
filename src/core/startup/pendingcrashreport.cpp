/*
 * Carries a crash from the stderr log of one run into a report that a later run files. The extract
 * step reads the end of the log, cuts out the last crash, stores it beside the log and then
 * empties the log. The send step reads the stored report, files it and records its fingerprint in
 * a marker file. The steps share only files on disk, so extraction has to come first for a fresh
 * crash to go out in the same session.
 */
#include "core/startup/pendingcrashreport.h"

#include "core/incident/incidentreporter.h"
#include "core/startup/stderrlog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace NYX {

namespace {

constexpr int kContextLines = 100;
constexpr char kEndLine[] = "=== END CRASH ===";
constexpr char kBannerMark[] = "========";

QByteArray readLogTail(QFile &log)
{
    if (log.size() <= crashSearchWindow)
        return log.readAll();
    log.seek(log.size() - crashSearchWindow);
    QByteArray text = log.readAll();
    // The seek can land in the middle of a line, so the text up to the first line feed is dropped;
    // a window without a line feed gives empty text, which then counts as no crash.
    const qsizetype lineFeed = text.indexOf('\n');
    return lineFeed >= 0 ? text.mid(lineFeed + 1) : QByteArray();
}

qsizetype lastCrashStart(const QByteArray &text)
{
    qsizetype start = -1;
    for (const char *head : {"=== NYX5 CRASH: Signal", "=== NYX5 CRASH:", ">>> FATAL:"})
        start = qMax(start, text.lastIndexOf(head));
    return start;
}

// Writes the whole text to the file and makes sure it reached the disk.
bool writeDurably(const QString &path, const QByteArray &text)
{
    // QSaveFile writes to a temporary file until commit, so each early return leaves an existing
    // report as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size() || !file.flush())
        return false;
    // flush only hands the data to the system; fsync waits for the disk before commit puts the
    // file in place.
    if (::fsync(file.handle()) != 0)
        return false;
    return file.commit();
}

QString reportFingerprint(const QFileInfo &report)
{
    // A report of 1200 bytes modified at 1700000000000 ms gives "1200_1700000000000".
    return QString::number(report.size()) + QLatin1Char('_') +
           QString::number(report.lastModified().toMSecsSinceEpoch());
}

} // namespace

CrashReportCut cutLastCrash(const QByteArray &text)
{
    CrashReportCut cut;
    const qsizetype start = lastCrashStart(text);
    if (start < 0)
        return cut;
    cut.found = true;

    qsizetype end = text.indexOf(kEndLine, start);
    // A crash without an end mark after it runs to the end of the text.
    if (end < 0) {
        end = text.size();
    } else {
        end += qstrlen(kEndLine);
        while (end < text.size() && (text.at(end) == '\r' || text.at(end) == '\n'))
            ++end;
    }
    cut.block = text.mid(start, end - start);

    // Back over at most kContextLines line feeds; the context begins after the last one passed.
    qsizetype contextStart = start;
    int passed = 0;
    while (passed < kContextLines) {
        // The guard matters at 0: lastIndexOf would take -1 as the last character and search from
        // the end again.
        const qsizetype lineFeed = contextStart > 0 ? text.lastIndexOf('\n', contextStart - 1) : -1;
        if (lineFeed < 0)
            break;
        contextStart = lineFeed;
        ++passed;
    }
    contextStart = passed == kContextLines ? contextStart + 1 : 0;
    const qsizetype banner = contextStart > 0 ? text.lastIndexOf(kBannerMark, contextStart - 1) : -1;
    // Everything from the banner (when one precedes the context) up to the crash start.
    const qsizetype from = banner >= 0 ? banner : contextStart;
    cut.context = text.mid(from, start - from);
    return cut;
}

QString pendingCrashReportPathFor(const QString &logPath)
{
    const qsizetype separator =
        qMax(logPath.lastIndexOf(QLatin1Char('/')), logPath.lastIndexOf(QLatin1Char('\\')));
    const QString name = QLatin1String(pendingCrashReportName);
    return separator >= 0 ? logPath.left(separator + 1) + name : name;
}

void extractPendingCrashReport()
{
    extractPendingCrashReportFrom(QFile::decodeName(stderrLogPath()));
}

void extractPendingCrashReportFrom(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly) || log.size() == 0)
        return;
    const QByteArray text = readLogTail(log);
    log.close();

    const CrashReportCut cut = cutLastCrash(text);
    if (!cut.found)
        return;
    // The block goes first because sending reads only the start of the file: a long report loses
    // context before it loses the crash itself.
    if (!writeDurably(pendingCrashReportPathFor(logPath), cut.block + '\n' + cut.context))
        return; // the crash stays in the log; the next start tries again

    // A crash left in the log would be cut out again at the next start and, with a new
    // modification time, pass for an unsent report.
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.close();
}

void sendPendingCrashReport()
{
    sendPendingCrashReportFrom(pendingCrashReportPathFor(QFile::decodeName(stderrLogPath())));
}

void sendPendingCrashReportFrom(const QString &reportPath)
{
    const QFileInfo report(reportPath);
    if (!report.isFile() || report.size() == 0)
        return;
    const QString fingerprint = reportFingerprint(report);
    const QString sentMarker = reportPath + QLatin1String(crashReportSentSuffix);

    QFile marker(sentMarker);
    if (marker.open(QIODevice::ReadOnly)) {
        const bool sentBefore = QString::fromUtf8(marker.readAll()).trimmed() == fingerprint;
        marker.close();
        if (sentBefore)
            return;
    }

    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.read(crashReportSendLimit));
    file.close();
    if (text.trimmed().isEmpty())
        return;

    reportIncident(QStringLiteral("crash"), text);
    // Written after the report is handed over, so an interruption between the two leads to a
    // second sending, not to a report wrongly marked as sent.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        marker.write(fingerprint.toUtf8());
        marker.close();
    }
}

} // namespace NYX
