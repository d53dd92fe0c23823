/*
 * Chooses the data folder and masks log text before handing it to DiagnosticLogWriter, which adds
 * the time stamp and writes later.
 */
#include "core/log/diagnosticlog.h"

#include "core/log/diagnosticlogwriter.h"
#include "core/log/secretmask.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace NYX {

namespace {

// Spares each log line the path lookup and the mkpath() call.
const QString &rememberedTmpDir()
{
    // Resolved on the first call; C++ guarantees a thread-safe, one-time initialisation.
    static const QString folder = writableTmpDir();
    return folder;
}

} // namespace

QString writableTmpDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without an application-data location the system's temporary folder serves as the base.
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/tmp");
    // If the subfolder cannot be made, callers get the base folder itself.
    if (!QDir().mkpath(folder))
        return base;
    return folder;
}

QString diagnosticLogLine(const QDateTime &when, const QString &text)
{
    return QLatin1Char('[') + when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("] ") + maskSecrets(text) + QLatin1Char('\n');
}

void writeDiagnosticLog(const QString &logName, const QString &text)
{
    DiagnosticLogWriter::instance().append(logName, rememberedTmpDir(), maskSecrets(text));
}

void writeMdiLog(const QString &text)
{
    writeDiagnosticLog(QStringLiteral("mdi.log"), text);
}

} // namespace NYX
