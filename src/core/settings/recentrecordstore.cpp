/*
 * Keeps a list of records as one JSON text in a single settings value. Adding a record loads the
 * whole array, removes earlier entries of the same record, puts the new one in front, trims the
 * end and writes everything back. A process mutex and a lock file surround that sequence, and the
 * change signal follows after their scope has ended. Reading uses neither of them and takes
 * whatever is stored at that moment.
 */
#include "core/settings/recentrecordstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QSettings>

namespace {

const QString kOrganisation = QStringLiteral("Korvel AG");
const QString kApplication = QStringLiteral("Korvel Desktop Client");
const QString kKey = QStringLiteral("UniversalSearch/RecentItems");

QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

QSettings openStore()
{
    // QSettings can be neither copied nor moved; returning the temporary directly works through
    // guaranteed copy elision, a named local would not compile.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

QJsonArray parseRecords(const QVariant &value)
{
    // Invalid JSON and JSON that is no array both give an empty array, so the next added record
    // starts a new list in their place.
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    return document.isArray() ? document.array() : QJsonArray();
}

} // namespace

RecentRecordStore *RecentRecordStore::notifier()
{
    static RecentRecordStore *store = [] {
        auto *object = new RecentRecordStore;
        // The first caller may be a worker thread. Moving the object to the application's thread
        // keeps it from belonging to a thread that ends; without an application object it stays
        // where it was made.
        if (QCoreApplication *application = QCoreApplication::instance())
            object->moveToThread(application->thread());
        return object;
    }();
    return store;
}

QString RecentRecordStore::storePath()
{
    return openStore().fileName();
}

QString RecentRecordStore::lockPath()
{
    // Not the settings file name + ".lock": QSettings takes that one itself while it writes.
    return storePath() + QStringLiteral(".records.lock");
}

bool RecentRecordStore::isListable(const QString &tableName, int seriell)
{
    const QString table = tableName.trimmed();
    return seriell > 0 && !table.isEmpty() && table.toLower() != QLatin1String("unknown");
}

QJsonArray RecentRecordStore::readRecords()
{
    QSettings store = openStore();
    // Loads what other processes have written since this process last read the store.
    store.sync();
    return parseRecords(store.value(kKey));
}

void RecentRecordStore::addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                        const QString &tableName, int seriell, const QString &id,
                                        const QString &text)
{
    if (!isListable(tableName, seriell))
        return;
    const QString table = tableName.trimmed();
    {
        // Every program's worker and every other client change the same array: read, change and write it
        // as one step, or a record stored meanwhile is lost.
        QMutexLocker locker(&storeMutex());
        // QLockFile does not create missing folders, and before the first write the store's folder
        // may not exist.
        QDir().mkpath(QFileInfo(lockPath()).absolutePath());
        // Declared after the mutex locker and before the store, so on leaving the block the store
        // is destroyed first, then the lock file is released, then the mutex.
        QLockFile lock(lockPath());
        if (!lock.tryLock(lockTimeoutMs))
            qWarning() << "RecentRecordStore: store lock" << lockPath() << "not taken, error" << lock.error();

        QSettings store = openStore();
        store.setAtomicSyncRequired(true);
        store.sync();
        QJsonArray records = parseRecords(store.value(kKey));
        // Runs backwards so that removing an entry does not shift those still to be visited. The
        // table name is compared in its trimmed form and with case, as it is stored.
        for (qsizetype i = records.size() - 1; i >= 0; --i) {
            const QJsonObject record = records.at(i).toObject();
            if (record.value(QStringLiteral("tableName")).toString() == table &&
                record.value(QStringLiteral("seriell")).toInt() == seriell)
                records.removeAt(i);
        }
        QJsonObject record;
        record.insert(QStringLiteral("firma"), firma.trimmed());
        record.insert(QStringLiteral("userId"), userId.trimmed());
        record.insert(QStringLiteral("program"), program.trimmed());
        record.insert(QStringLiteral("tableName"), table);
        record.insert(QStringLiteral("seriell"), seriell);
        record.insert(QStringLiteral("id"), id.trimmed());
        record.insert(QStringLiteral("text"), text.trimmed());
        record.insert(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate));
        records.prepend(record);
        // A new record on top of 25 makes 26 and the oldest drops out; a record stored again
        // replaces its earlier entry, so the count stays. A longer stored array is cut as well.
        while (records.size() > maximumRecords)
            records.removeLast();
        store.setValue(kKey, QJsonDocument(records).toJson(QJsonDocument::Compact));
        store.sync();
        if (store.status() != QSettings::NoError)
            qWarning() << "RecentRecordStore: writing" << store.fileName() << "failed, status"
                       << store.status();
    }
    // Sent outside the block because the mutex is not recursive: a directly connected receiver
    // that adds a record itself would otherwise block forever.
    Q_EMIT notifier()->recordsChanged();
}
