/*
 * Remembers the size of a log file at construction and later reads from that offset on, so earlier
 * entries are skipped.
 */
#include "diagnosticlogtail.h"

#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"

#include <QDir>
#include <QFile>

namespace {

// Lines still queued belong before the tail's start, or into the lines read.
qint64 flushedSize(const QString &path)
{
    NYX::flushDiagnosticLogs();
    return QFile(path).size();
}

} // namespace

// m_path is declared before m_start, so it is already set when the size is taken.
DiagnosticLogTail::DiagnosticLogTail(const QString &logName)
    : m_path(QDir(NYX::writableTmpDir()).filePath(logName))
    , m_start(flushedSize(m_path))
{
}

QStringList DiagnosticLogTail::lines() const
{
    NYX::flushDiagnosticLogs();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(m_start);
    QStringList result;
    const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Keeps what follows the first "] "; a line without that separator gives an empty string.
    for (const QString &line : raw)
        result.append(line.section(QStringLiteral("] "), 1));
    return result;
}

int DiagnosticLogTail::count(const QString &fragment) const
{
    return int(lines().filter(fragment).size());
}
