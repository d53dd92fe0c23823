#include "core/log/diagnosticlog.h"

#include "core/log/secretmask.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace NYX {

namespace {

const QString &rememberedTmpDir()
{
    // Resolved on the first call; C++ guarantees a thread-safe, one-time initialisation.
    static const QString folder = writableTmpDir();
    return folder;
}

bool openForAppend(QFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void rotate(const QString &path)
{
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
    const QString path = folder + QLatin1Char('/') + logName;
    // Logs are written often (every table save and restore): the folder is made only when the log cannot
    // be opened without it, and the size comes from the open file.
    QFile file(path);
    bool opened = openForAppend(file) || (QDir().mkpath(folder) && openForAppend(file));
    if (opened && file.size() > logRotateThreshold) {
        file.close();
        rotate(path);
        opened = openForAppend(file);
    }
    if (!opened) {
        qDebug() << "cannot open diagnostic log file:" << file.fileName();
        return;
    }
    file.write(diagnosticLogLine(QDateTime::currentDateTime(), text).toUtf8());
    file.close();
}

void writeMdiLog(const QString &text)
{
    writeDiagnosticLog(QStringLiteral("mdi.log"), text);
}

} // namespace NYX
