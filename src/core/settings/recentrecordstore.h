#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

// The records that 4GL programs reported as just worked on, newest first, at most 25, kept in the user's
// native settings store of "Korvel AG" / "Korvel Desktop Client" under "UniversalSearch/RecentItems" as
// the compact JSON text of an array. A record is known by its table name and serial number; storing it
// again moves it to the front. Safe from any thread and beside other clients: a change runs under a
// process-wide mutex and a lock file beside the store, reading the store again once it holds both.
class RecentRecordStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumRecords = 25;
    static constexpr int lockTimeoutMs = 10000;

    // Stores one record (each text trimmed; "timestamp" is now). Nothing for a serial number of 0 or less
    // or a table name that is empty or "unknown" in any case. Then notifier() emits recordsChanged.
    static void addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                const QString &tableName, int seriell, const QString &id,
                                const QString &text);

    // The stored array as it is on disk now; a missing or unreadable value is the empty array.
    static QJsonArray readRecords();

    // A record that is stored and shown: serial number above 0, table name (trimmed) not empty and not
    // "unknown".
    static bool isListable(const QString &tableName, int seriell);

    // The object whose recordsChanged signal follows every stored record (from the storing thread: a
    // receiver on another thread gets it queued).
    static RecentRecordStore *notifier();

    // The store's file and the lock file beside it.
    static QString storePath();
    static QString lockPath();

Q_SIGNALS:
    void recordsChanged();

private:
    RecentRecordStore() = default;
};
