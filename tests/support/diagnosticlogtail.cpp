#include "diagnosticlogtail.h"

#include "core/log/diagnosticlog.h"

#include <QDir>
#include <QFile>

DiagnosticLogTail::DiagnosticLogTail(const QString &logName)
    : m_path(QDir(NYX::writableTmpDir()).filePath(logName))
    , m_start(QFile(m_path).size())
{
}

QStringList DiagnosticLogTail::lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(m_start);
    QStringList result;
    const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : raw)
        result.append(line.section(QStringLiteral("] "), 1));
    return result;
}

int DiagnosticLogTail::count(const QString &fragment) const
{
    return int(lines().filter(fragment).size());
}
