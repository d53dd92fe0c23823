#pragma once

#include <QList>
#include <QMutex>
#include <QString>

class QTime;

// A bounded ring of recent protocol lines that folds immediate repeats. Thread-safe: every member takes
// the ring's mutex. ProtocolTrace holds the process-wide instance.
class ProtocolTraceRing
{
public:
    static constexpr int capacity = 120;    // entries kept
    static constexpr int repeatWindow = 8;  // newest entries compared with a new line
    static constexpr int inputLimit = 1000; // characters of a text looked at
    static constexpr int textLimit = 200;   // characters of a text kept
    static constexpr char emptyDump[] = "(no protocol trace captured)";

    struct Entry
    {
        QString time;     // "HH:mm:ss.zzz" of the first occurrence
        QString lastTime; // of the latest repeat
        QString text;     // direction, a blank, the shortened line
        int count = 1;
    };

    // Adds one line received ('<'), sent ('>') or noted otherwise ('E'), at the given local time.
    void append(QChar direction, const QString &text, const QTime &now);
    // One line per entry, oldest first; emptyDump when the ring is empty.
    QString dump() const;
    QList<Entry> entries() const;

    // The text as it is stored: white space folded, cut to textLimit characters.
    static QString shorten(const QString &text);

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
