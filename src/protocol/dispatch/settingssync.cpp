/*
 * Moves settings.ini between the client and the server. Both staged uploads start in
 * readForUpload(), which cleans the file and returns its text: uploadStart() keeps that text with
 * an offset from which uploadNext() goes on, while uploadFile() leaves a snapshot in the exchange
 * folder. Downloads collect in m_receiveBuffer, from chunks or from one file, and end in merge().
 * While a screen-forms reset is pending, the server's copy is kept out of the local file; a
 * successful upload read clears the reset.
 */
#include "protocol/dispatch/settingssync.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/inisanitizer.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "core/settings/settingsmerge.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/settingstext.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "protocol/seams/desktopservices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>

#include <cstdio>

namespace {

// The chunked upload answers with the words MORE, DONE or ERROR instead of these two codes.
const QLatin1String statusOk("0");
const QLatin1String statusFailed("1");
// Counted in UTF-16 code units; the incident text in readForUpload() names the same number, so
// both change together.
constexpr int rawSampleLength = 400;
constexpr char startupLog[] = "startup.log";

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Replaces the file as a whole: written beside it and renamed into place, so a failed write leaves the
// old file as it was. The caller holds settingsIniMutex() when the file is settings.ini.
bool replaceFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The result of write() is compared with the UTF-8 byte count, not with the number of
    // characters: "ä" is one character but two bytes.
    const QByteArray bytes = utf8(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The server's copy for the merge: a file of the moment, deleted right after it was read.
bool writeIncoming(const QString &path, const QString &text)
{
    // NewOnly refuses to open an existing file, so a leftover has to go first.
    QFile::remove(path);
    QFile file(path);
    const QByteArray bytes = utf8(text);
    // The flush belongs to the result: without it, a failure to write out buffered data would go
    // unnoticed until the file is closed.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// The snapshot is a new file of its own: a leftover of that name (or a link) is removed, never written
// through.
bool writeSnapshot(const QString &path, const QString &text, QString *error)
{
    QFile::remove(path);
    QFile file(path);
    const QByteArray bytes = utf8(text);
    // Opened without the Text flag, so the line feeds of the cleaned text reach the snapshot
    // unchanged on every platform.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         file.write(bytes) == bytes.size() && file.flush();
    if (written)
        return true;
    *error = QStringLiteral("snapshot ") + path + QStringLiteral(": ") + file.errorString();
    // Windows does not delete a file that is still open, so the handle is closed before the
    // partial snapshot is removed. The error text has already been taken by then.
    file.close();
    QFile::remove(path);
    return false;
}

// Process id and envelope id keep clients that share the folder, and successive uploads, apart:
// process 4120 with envelope 17 gives "nyx5_upload_4120_17.dat".
QString snapshotName(int envelopeId)
{
    return QStringLiteral("nyx5_upload_%1_%2.dat").arg(QCoreApplication::applicationPid()).arg(envelopeId);
}

} // namespace

// Result of readForUpload(). When ok is false, cleanText may still be filled, because a failed
// snapshot comes after a good read; callers test ok first.
struct SettingsSync::UploadRead
{
    // A failed rewrite of settings.ini leaves this true, since the upload works from the cleaned
    // text in memory.
    bool ok = false;
    QString cleanText;
};

// Both objects are held by reference and must outlive this one.
SettingsSync::SettingsSync(DispatchHost &host, SettingsUploadState &upload)
    : m_host(host)
    , m_upload(upload)
{
}

// Reads and cleans settings.ini under the lock, writes the cleaned text back if it differs, and
// with snapshot set also stores it in the exchange folder. Log lines and incidents follow after
// the lock is released, from the flags and texts gathered inside. On failure the busy flag is
// already off when the caller gets the result.
SettingsSync::UploadRead SettingsSync::readForUpload(const QString &action, bool snapshot)
{
    // Their geometry must be in the file before it is read.
    DesktopServices::saveHostingWindows();

    const QString path = NYX::settingsIniPath();
    UploadRead read;
    QString raw;
    QStringList notes;
    QString error;
    bool opened = false;
    bool resetCleared = false;
    {
        // One lock spans reading, rewriting, the snapshot and clearing the reset, so no other
        // holder of the mutex can change the file between these steps.
        QMutexLocker locker(&NYX::settingsIniMutex());
        QFile file(path);
        opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
        if (opened) {
            raw = QString::fromUtf8(file.readAll());
            file.close();
            read.cleanText = NYX::sanitizeIniContent(raw, &notes);
            read.ok = true;
            if (read.cleanText != raw && !replaceFile(path, read.cleanText))
                std::fprintf(stderr, ">>> %s: could not rewrite %s - the old file stays\n",
                             action.toUtf8().constData(), path.toUtf8().constData());
        } else {
            error = file.errorString();
        }
        if (read.ok && snapshot) {
            // A snapshot the server never fetched is not left behind.
            if (!m_upload.snapshotName().isEmpty())
                QFile::remove(ExchangeFolder::filePath(m_upload.snapshotName()));
            // The name is set before the file is written and taken back if writing fails, so the
            // upload state does not go on naming a snapshot that is not there.
            m_upload.setSnapshotName(snapshotName(m_host.currentEnvelopeId()));
            if (!writeSnapshot(ExchangeFolder::filePath(m_upload.snapshotName()), read.cleanText, &error)) {
                m_upload.setSnapshotName(QString());
                read.ok = false;
            }
        }
        // Only reached with ok still true: after a failed read or snapshot the reset stays pending
        // and merge() goes on refusing the server's copy.
        if (read.ok && NYX::screenFormsResetPending()) {
            // The emptied settings are now on their way to the server.
            NYX::clearScreenFormsReset();
            resetCleared = true;
        }
    }

    const QByteArray actionText = action.toUtf8();
    // Also when the snapshot could not be written: the file itself was rewritten.
    if (opened && read.cleanText != raw) {
        std::fprintf(stderr, ">>> %s: Corruption detected, rewriting clean settings.ini\n",
                     actionText.constData());
        // The arg() overload with several strings fills all places in one pass, so a "%1" inside
        // the raw sample or the removed lines is not mistaken for a place to fill.
        NYX::reportIncident(
            QStringLiteral("settingsfail"),
            QStringLiteral("settings.ini CORRUPTION detected and auto-rewritten clean\npath: %1\n"
                           "raw bytes: %2  clean bytes: %3\naction: %4 (logout sync read)\n"
                           "removed (%5):\n%6\nraw sample (first 400): %7")
                .arg(path, QString::number(raw.size()), QString::number(read.cleanText.size()), action,
                     QString::number(notes.size()), notes.join(QLatin1Char('\n')),
                     raw.left(rawSampleLength)));
    }
    if (resetCleared) {
        std::fprintf(stderr, ">>> %s: reset settings uploaded, screenFormsReset=0\n", actionText.constData());
        NYX::writeDiagnosticLog(QLatin1String(startupLog),
                                QStringLiteral("LOGOUT reset settings uploaded, screenFormsReset cleared"));
    }
    // Covers a file that could not be opened and a snapshot that could not be written; in the
    // second case error begins with "snapshot ".
    if (!read.ok) {
        m_upload.setUploadBusy(false);
        std::fprintf(stderr, ">>> %s: Cannot open %s\n", actionText.constData(), path.toUtf8().constData());
        NYX::reportIncident(
            QStringLiteral("settingsfail"),
            QStringLiteral("settings.ini READ FAILED (logout sync)\npath: %1\nerror: %2\naction: %3")
                .arg(path, error, action));
    }
    return read;
}

// Starts a chunked upload and answers its first chunk. The text is fixed here: later changes to
// settings.ini do not affect the chunks that uploadNext() delivers.
QStringList SettingsSync::uploadStart(const QString &action)
{
    const UploadRead read = readForUpload(action, false);
    if (!read.ok)
        return {QStringLiteral("ERROR"), QString()};
    m_uploadText = SettingsText::uploadText(read.cleanText);
    const QString chunk = SettingsText::chunkAt(m_uploadText, 0);
    // Advances by the real chunk length, not by chunkSize, because chunkAt() may return one
    // character less.
    m_uploadOffset = chunk.size();
    // With 65000 characters the first chunk ends at 30000 and the status is MORE. An empty text
    // gives offset 0 and size 0, hence DONE with an empty chunk.
    const bool more = m_uploadOffset < m_uploadText.size();
    m_upload.setUploadBusy(more);
    const QString status = more ? QStringLiteral("MORE") : QStringLiteral("DONE");
    std::fprintf(stderr, ">>> GETSETTINGS_START: total=%d, chunk=%d, status=%s\n", int(m_uploadText.size()),
                 int(chunk.size()), status.toLatin1().constData());
    return {status, chunk};
}

QStringList SettingsSync::uploadFile(const QString &action)
{
    const UploadRead read = readForUpload(action, true);
    if (!read.ok)
        return {QString(statusFailed), QStringLiteral("Cannot read settings.ini")};
    // Stays on after the answer, because the server has yet to fetch the file;
    // SettingsUploadState::snapshotSent() turns it off.
    m_upload.setUploadBusy(true);
    std::fprintf(stderr, "%s >>> GETSETTINGS_FILE: snapshot %s, %d chars\n", NYX::traceTimestamp(),
                 m_upload.snapshotName().toUtf8().constData(), int(read.cleanText.size()));
    return {QString(statusOk), m_upload.snapshotName()};
}

// Continues from the stored offset. For 65000 characters the first call sends 30000 to 60000 with
// MORE, the second the last 5000 with DONE.
QStringList SettingsSync::uploadNext()
{
    const qsizetype rest = m_uploadText.size() - m_uploadOffset;
    // Also true when no upload was started, as text and offset are then both zero; the answer is a
    // plain DONE.
    if (rest <= 0) {
        m_upload.setUploadBusy(false);
        return {QStringLiteral("DONE"), QString()};
    }
    const qsizetype offset = m_uploadOffset;
    const QString chunk = SettingsText::chunkAt(m_uploadText, offset);
    m_uploadOffset += chunk.size();
    const bool more = m_uploadOffset < m_uploadText.size();
    m_upload.setUploadBusy(more);
    const QString status = more ? QStringLiteral("MORE") : QStringLiteral("DONE");
    std::fprintf(stderr, ">>> GETSETTINGS_NEXT: offset=%d, chunk=%d, remaining=%d, status=%s\n", int(offset),
                 int(chunk.size()), int(m_uploadText.size() - m_uploadOffset), status.toLatin1().constData());
    return {status, chunk};
}

// A fingerprint from file size and modification time in seconds, taken without reading the
// content: 5120 bytes changed at second 1700000000 give "5120_1700000000". A missing file answers
// "NONE".
QStringList SettingsSync::hash()
{
    const QFileInfo info(NYX::settingsIniPath());
    if (!info.exists())
        return {QStringLiteral("NONE"), QStringLiteral("OK")};
    return {QStringLiteral("%1_%2").arg(info.size()).arg(info.lastModified().toSecsSinceEpoch()),
            QStringLiteral("OK")};
}

// Comes before the first downloadChunk(), so that text left from a download that was broken off
// does not end up in front of the new one.
QStringList SettingsSync::downloadStart()
{
    m_receiveBuffer.clear();
    std::fprintf(stderr, ">>> SETSETTINGS_START: Buffer cleared, ready to receive\n");
    return {QString(statusOk), QStringLiteral("OK")};
}

// Answers the running total in UTF-16 code units: chunks of 30000 and 1200 answer "30000" and then
// "31200".
QStringList SettingsSync::downloadChunk(const QString &chunk)
{
    m_receiveBuffer.append(chunk);
    std::fprintf(stderr, ">>> SETSETTINGS_CHUNK: Received %d bytes, total=%d\n", int(chunk.size()),
                 int(m_receiveBuffer.size()));
    return {QString(statusOk), QString::number(m_receiveBuffer.size())};
}

QStringList SettingsSync::downloadEnd(const QString &action)
{
    // The text is already in the buffer, so no transfer file can be missing; fromFile is false
    // because chunks still carry markers that merge() has to decode.
    return merge(action, false, true);
}

QStringList SettingsSync::downloadFile(const QString &action, const QString &fileName)
{
    // An empty result is treated like a file that is not there: present stays false and merge()
    // reports the failure.
    const QString name = ExchangeFolder::safeFileName(fileName);
    bool present = false;
    // Chunks from an earlier, unfinished download must not be merged in place of the file.
    m_receiveBuffer.clear();
    if (!name.isEmpty()) {
        QFile file(ExchangeFolder::filePath(name));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_receiveBuffer = QString::fromUtf8(file.readAll());
            present = true;
            file.close();
        }
        // The transfer file is used once and removed even if it could not be opened.
        QFile::remove(ExchangeFolder::filePath(name));
    }
    return merge(action, true, present);
}

// Common end of both downloads: decodes and cleans the buffer, merges it through a temporary file
// and answers the length of the cleaned text. A pending reset comes before everything else, so
// even a missing transfer file then answers success.
QStringList SettingsSync::merge(const QString &action, bool fromFile, bool transferFilePresent)
{
    const bool resetBefore = NYX::screenFormsResetPending();
    QString incoming;
    if (!resetBefore) {
        incoming = fromFile ? m_receiveBuffer : SettingsText::fromMarkers(m_receiveBuffer);
        incoming = NYX::sanitizeIniContent(incoming);
    }

    const QString path = NYX::settingsIniPath();
    // Zero means merged, as QSettings::NoError is 0. The value -1 survives if the temporary file
    // cannot be written, -2 if there was no transfer file.
    int status = transferFilePresent ? -1 : -2;
    int copied = 0;
    int kept = 0;
    int removed = 0;
    bool blocked = false;
    {
        QMutexLocker locker(&NYX::settingsIniMutex());
        // Asked again under the lock, because a reset may have been set since the first look. The
        // first answer still counts: if the reset was cleared in between, incoming was never
        // filled and there is nothing to merge.
        blocked = resetBefore || NYX::screenFormsResetPending();
        if (!blocked && transferFilePresent) {
            // The merge compares two QSettings objects, and QSettings reads from a file, so the
            // server's text needs one of its own beside settings.ini.
            const QString incomingPath = path + QStringLiteral(".incoming");
            if (writeIncoming(incomingPath, incoming)) {
                QSettings local(path, QSettings::IniFormat);
                const QSettings received(incomingPath, QSettings::IniFormat);
                NYX::mergeIncomingSettings(local, received, copied, kept, removed);
                // Writes the changes out now, while the mutex is held, so that status() covers
                // write errors as well.
                local.sync();
                status = local.status();
            }
            // Runs after both QSettings objects are gone, and also when writeIncoming() left a
            // partial file.
            QFile::remove(incomingPath);
        }
    }

    const QByteArray actionText = action.toUtf8();
    const QByteArray pathText = path.toUtf8();
    if (blocked) {
        std::fprintf(stderr, ">>> %s: screen forms were reset - discarding the %d bytes the server sent\n",
                     actionText.constData(), int(m_receiveBuffer.size()));
        NYX::writeDiagnosticLog(
            QLatin1String(startupLog),
            QStringLiteral("STARTUP settings restore blocked by screenFormsReset bytes=%1")
                .arg(m_receiveBuffer.size()));
        // Makes the answer below "0" characters: the program sees success, yet nothing was taken
        // over.
        incoming.clear();
    } else if (status != 0) {
        std::fprintf(stderr, ">>> %s: Cannot merge into %s\n", actionText.constData(), pathText.constData());
        NYX::reportIncident(
            QStringLiteral("settingsfail"),
            QStringLiteral("settings.ini MERGE/WRITE FAILED (login restore)\npath: %1\nstatus: %2 "
                           "(-1=temp open failed; -2=transfer file missing; else "
                           "QSettings::Status)\naction: %3")
                .arg(path, QString::number(status), action));
        // Leaves before the buffer is cleared and the versions are written; the next
        // downloadStart() or downloadFile() empties the buffer.
        return {QString(statusFailed), transferFilePresent ? QStringLiteral("Cannot write file")
                                                           : QStringLiteral("Transfer file missing")};
    } else {
        std::fprintf(stderr, ">>> %s: merged DB settings into %s (added %d, kept %d local, cleaned %d)\n",
                     actionText.constData(), pathText.constData(), copied, kept, removed);
    }
    m_receiveBuffer.clear();
    // Reached after a merge and after a blocked restore alike, with settingsIniMutex() already
    // released.
    writeProgramVersions();
    return {QString(statusOk), QString::number(incoming.size())};
}

// Copies the program versions from the startup environment into settings.ini. An empty value is
// skipped, so an entry from an earlier session is not overwritten with nothing.
void SettingsSync::writeProgramVersions()
{
    const struct
    {
        const char *environment;
        const char *key;
    } versions[] = {{"A4GL_VERSION", "a4gl_version"}, {"XML_VERSION", "xml_version"}};
    for (const auto &version : versions) {
        const QString value = m_host.startupEnvironmentValue(QLatin1String(version.environment));
        if (!value.isEmpty())
            NYX::writeSettingToIni(QString(), QLatin1String(version.key), value);
    }
}

// The whole file in one answer, without the cleaning and filtering of the chunked upload. It
// counts as an upload too: a pending reset is cleared, but only once the file could be opened.
QStringList SettingsSync::readWhole()
{
    const QString path = NYX::settingsIniPath();
    QString text;
    bool opened = false;
    bool resetCleared = false;
    {
        QMutexLocker locker(&NYX::settingsIniMutex());
        QFile file(path);
        // Read as it stands: every kind of line end becomes a marker.
        opened = file.open(QIODevice::ReadOnly);
        if (opened) {
            text = SettingsText::lineEndsToMarkers(QString::fromUtf8(file.readAll()));
            if (NYX::screenFormsResetPending()) {
                NYX::clearScreenFormsReset();
                resetCleared = true;
            }
        }
    }
    if (!opened) {
        std::fprintf(stderr, ">>> GETSETTINGS: Cannot open %s\n", path.toUtf8().constData());
        return {QString(statusFailed), QString()};
    }
    if (resetCleared)
        std::fprintf(stderr, ">>> GETSETTINGS: reset settings uploaded, screenFormsReset=0\n");
    std::fprintf(stderr, ">>> GETSETTINGS: Read %d bytes (encoded) from %s\n", int(text.size()),
                 path.toUtf8().constData());
    return {QString(statusOk), text};
}

// Replaces settings.ini completely instead of merging, so local keys absent from the server's text
// are lost.
QStringList SettingsSync::writeWhole(const QString &markedText)
{
    QString text = markedText;
    // The counterpart of lineEndsToMarkers(), which readWhole() uses.
    text.replace(QLatin1String("|NL|"), QStringLiteral("\n"));
    const QString path = NYX::settingsIniPath();
    // QSaveFile does not create missing directories.
    QDir().mkpath(NYX::settingsDir());
    // Held to the end of the function, so the reset check and the replacement cannot be separated
    // by another holder.
    QMutexLocker locker(&NYX::settingsIniMutex());
    if (NYX::screenFormsResetPending()) {
        std::fprintf(stderr,
                     ">>> SETSETTINGS: screen forms were reset - not writing the server copy over it\n");
        // Reported as success, with "0" standing where the number of written characters would be.
        return {QString(statusOk), QString(statusOk)};
    }
    if (!replaceFile(path, text)) {
        std::fprintf(stderr, ">>> SETSETTINGS: Cannot write to %s\n", path.toUtf8().constData());
        return {QString(statusFailed), QStringLiteral("Cannot write file")};
    }
    std::fprintf(stderr, ">>> SETSETTINGS: Wrote %d bytes to %s\n", int(text.size()),
                 path.toUtf8().constData());
    return {QString(statusOk), QString::number(text.size())};
}
