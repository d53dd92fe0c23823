#include "core/log/diagnosticlog.h"

#include "core/log/secretmask.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTextStream>

namespace NYX {

namespace {

const QString &rememberedTmpDir()
{
    // Resolved on the first call; C++ guarantees a thread-safe, one-time initialisation.
    static const QString folder = writableTmpDir();
    return folder;
}

void rotateWhenTooLarge(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= logRotateThreshold)
        return;
    const QString previous = path + QStringLiteral(".1");
    QFile::remove(previous);
    // A failed rotation is not fatal: the line is then appended to the large file.
    QFile::rename(path, previous);
}

} // namespace

QString writableTmpDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/tmp");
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
    const QString &folder = rememberedTmpDir();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + logName;
    rotateWhenTooLarge(path);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qDebug() << "cannot open diagnostic log file:" << file.fileName();
        return;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream << diagnosticLogLine(QDateTime::currentDateTime(), text);
    stream.flush();
    file.close();
}

void writeMdiLog(const QString &text)
{
    writeDiagnosticLog(QStringLiteral("mdi.log"), text);
}

} // namespace NYX
