/*
 * Keeps recent trace lines in a list under one mutex. A new line is shortened, then compared with
 * the newest entries; a match raises that entry's count, otherwise the line is appended and the
 * oldest entries beyond the capacity go.
 */
#include "protocol/trace/protocoltracering.h"

#include <QMutexLocker>
#include <QTime>

namespace {

const QLatin1String ellipsis("...");
const QLatin1String timeFormat("HH:mm:ss.zzz");

} // namespace

QString ProtocolTraceRing::shorten(const QString &text)
{
    // Cutting before simplified() bounds the work on a huge text.
    QString shortened = QStringView(text).left(inputLimit).toString().simplified();
    if (shortened.size() > textLimit) {
        shortened.truncate(textLimit);
        shortened += ellipsis;
    } else if (text.size() > inputLimit) {
        // Marks text dropped by the first cut: 1500 characters whose first 1000 fold to 50 are
        // stored as those 50 and "...".
        shortened += ellipsis;
    }
    return shortened;
}

void ProtocolTraceRing::append(QChar direction, const QString &text, const QTime &now)
{
    const QString line = QString(direction) + QLatin1Char(' ') + shorten(text);
    const QString time = now.toString(timeFormat);

    QMutexLocker locker(&m_mutex);
    // With 20 entries, indexes 19 down to 12 are compared.
    const qsizetype oldest = qMax<qsizetype>(0, m_entries.size() - repeatWindow);
    for (qsizetype i = m_entries.size() - 1; i >= oldest; --i) {
        Entry &entry = m_entries[i];
        // Texts that differ only beyond the cut count as repeats; the entry keeps its place.
        if (entry.text == line) {
            ++entry.count;
            entry.lastTime = time;
            return;
        }
    }
    m_entries.append(Entry{time, time, line, 1});
    while (m_entries.size() > capacity) {
        m_entries.removeFirst();
    }
}

QString ProtocolTraceRing::dump() const
{
    QMutexLocker locker(&m_mutex);
    if (m_entries.isEmpty()) {
        return QString::fromLatin1(emptyDump);
    }
    QStringList lines;
    lines.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        QString line = entry.time + QLatin1Char(' ') + entry.text;
        if (entry.count > 1) {
            line += QStringLiteral("   (x%1, last %2)").arg(entry.count).arg(entry.lastTime);
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QList<ProtocolTraceRing::Entry> ProtocolTraceRing::entries() const
{
    QMutexLocker locker(&m_mutex);
    return m_entries;
}
