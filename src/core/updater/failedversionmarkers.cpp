/*
 * Remembers, in two small text files of the data folder, which version failed to install, and
 * decides on the next failure whether it is skipped. recordFailure compares the version with both
 * markers and moves it one stage on: unknown, failed once, skipped. The object holds nothing but
 * the folder, so the state survives between runs of the program.
 */
#include "core/updater/failedversionmarkers.h"

#include <QFile>
#include <QSaveFile>

namespace NYX {

QString readMarker(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool writeMarker(const QString &path, const QString &text)
{
    QSaveFile file(path);
    // The text goes to a temporary file that commit renames over the marker, so a failed write
    // leaves the old marker as it was; commit also reports an earlier write error.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

FailedVersionMarkers::FailedVersionMarkers(const QString &folder)
    : m_folder(folder)
{
}

QString FailedVersionMarkers::skipPath() const
{
    return m_folder + QStringLiteral("/update_skip_version");
}

QString FailedVersionMarkers::failedPath() const
{
    return m_folder + QStringLiteral("/update_failed_version");
}

FailedVersionMarkers::Outcome FailedVersionMarkers::recordFailure(const QString &version) const
{
    Outcome outcome;
    const QString trimmed = version.trimmed();
    // A missing marker reads as empty, so without this check an empty version would equal it and
    // be reported as skipped.
    if (trimmed.isEmpty())
        return outcome;
    // The skip marker is asked first, since it is the final stage. For "5.2", the first failure
    // writes the failed marker, the second moves it to the skip marker, and a third changes no
    // file.
    if (readMarker(skipPath()) == trimmed) {
        outcome.skipped = true;
        outcome.logEntry = QStringLiteral("[UPDATE] version %1 failed again on manual retry - stays skipped").arg(trimmed);
    } else if (readMarker(failedPath()) == trimmed) {
        writeMarker(skipPath(), trimmed);
        // Removed after the skip marker is written: a stop in between leaves both files, and the
        // skip marker wins at the next call.
        QFile::remove(failedPath());
        outcome.skipped = true;
        outcome.logEntry = QStringLiteral("[UPDATE] version %1 failed twice - skipped until the server offers another").arg(trimmed);
    } else {
        // Replaces another version's entry, so two failures count as a pair when no other
        // version's failure was recorded in between.
        writeMarker(failedPath(), trimmed);
        outcome.logEntry = QStringLiteral("[UPDATE] version %1 failed once - retried at the next login").arg(trimmed);
    }
    return outcome;
}

} // namespace NYX
