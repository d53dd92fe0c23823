/*
 * Appends text entries to a log file, opening and closing it for each one so that nothing stays
 * buffered between entries. A flag in the object decides whether the next opening truncates or
 * appends.
 */
#include "core/updater/patchlog.h"

#include <QDir>
#include <QFile>

namespace NYX {

namespace {

const QLatin1String kLogsFolder("logs");
const QLatin1String kFileName("patchlog.log");
const QLatin1String kRedacted("<redacted>");

} // namespace

PatchLog::PatchLog(const QString &folder)
    : m_folder(folder)
{
}

QString PatchLog::filePath() const
{
    return m_folder + QLatin1Char('/') + kLogsFolder + QLatin1Char('/') + kFileName;
}

void PatchLog::write(const QString &entry)
{
    QDir().mkpath(m_folder + QLatin1Char('/') + kLogsFolder);
    QFile file(filePath());
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (m_started ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode))
        return;
    QString text = entry;
    // Replaced before the line ends are converted, since a secret containing a line feed would no
    // longer match afterwards. The check for empty matters because an empty search text matches at
    // each position.
    if (!m_secret.isEmpty())
        text.replace(m_secret, kRedacted);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (file.write(text.toUtf8() + "\r\n") < 0)
        return;
    file.close();
    // Closing flushes the buffered bytes, so a full disk may show only now. Until one entry has
    // got through, the next opening truncates again.
    m_started = file.error() == QFileDevice::NoError;
}

} // namespace NYX
