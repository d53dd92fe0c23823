#pragma once

#include <QString>
#include <QStringList>

// The lines a diagnostic log of the data folder ("settings.log", "mdi.log") got since the object was made,
// each without its time stamp.
class DiagnosticLogTail
{
public:
    explicit DiagnosticLogTail(const QString &logName);

    QStringList lines() const;
    bool contains(const QString &line) const { return lines().contains(line); }
    // How many of the lines contain the fragment.
    int count(const QString &fragment) const;

private:
    QString m_path;
    qint64 m_start;
};
