#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace NYX {

// Counts Qt warnings and critical messages per key for the whole session and says when one of them has
// repeated often enough to become an incident: the 40th identical warning or the 10th identical critical
// message, once per key. Graphics swapchain and device-loss messages share one key. Thread-safe.
class RepeatedMessageTracker
{
public:
    static constexpr int warningThreshold = 40;
    static constexpr int criticalThreshold = 10;
    static constexpr qsizetype keyLength = 160;

    // Counts the message. Returns the report text (without the protocol trace, which the caller appends)
    // when this very message made its key reach the threshold; an empty text otherwise.
    QString track(QtMsgType type, const QString &message);

    // The key a message is counted under.
    static QString keyFor(const QString &message);

private:
    struct Entry
    {
        int count = 0;
        bool reported = false;
    };

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace NYX
