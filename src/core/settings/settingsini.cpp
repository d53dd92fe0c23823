/*
 * Reads and writes groups of one INI file, with a new QSettings object per call and a process-wide
 * mutex held around it. Values are written under the ASCII form of the group name; reads prefer
 * that form and turn to the raw name where the two differ, so data stored under the raw name still
 * counts. The mutex is not recursive, so a function here that builds on another one, such as
 * writeSettingToIni or resetSettingsIni, must call it without holding the lock.
 */
#include "core/settings/settingsini.h"

#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsvalue.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include <cstdio>

namespace NYX {

namespace {

const QLatin1String kSortIndicatorKey("sortIndicator");
const QLatin1String kSortIndexKey("sortLogicalIndex");
const QLatin1String kSortTimeKey("sortUpdatedAt");
const QLatin1String kContextSeparator("--");

bool settingsLookupLogEnabled()
{
    // Looked up once, so setting the variable later in the process has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("NYX_MDI_SETTINGS_LOG");
    return enabled;
}

// The two names under which a group may be stored: the encoded one and, when it differs, the raw one.
struct GroupNames
{
    explicit GroupNames(const QString &group)
        : raw(group)
        , encoded(asciiGroupName(group))
    {
    }
    bool hasRawFallback() const { return raw != encoded; }

    QString raw;
    QString encoded;
};

QVariant readInGroup(QSettings &store, const QString &group, const QString &key)
{
    // Each beginGroup nests below the current group, so it needs its endGroup; otherwise the
    // second lookup of readWithFallback would search inside the first group.
    store.beginGroup(group);
    QVariant value = store.value(key);
    store.endGroup();
    return value;
}

QVariant readWithFallback(QSettings &store, const GroupNames &names, const QString &key)
{
    QVariant value = readInGroup(store, names.encoded, key);
    // An empty value under the encoded name counts like a missing one, so the raw name can still
    // supply it.
    if (isEmptySettingsValue(value) && names.hasRawFallback())
        value = readInGroup(store, names.raw, key);
    return value;
}

QStringList keysInGroup(QSettings &store, const QString &group)
{
    store.beginGroup(group);
    // Includes keys of nested groups, in the form "sub/key".
    QStringList keys = store.allKeys();
    store.endGroup();
    return keys;
}

void writeLookupLog(QSettings &store, const GroupNames &names)
{
    // Needs a store with no group open, otherwise the list would show that group's children
    // instead of the top-level groups.
    const QStringList groups = store.childGroups();
    std::fprintf(stderr, "NYX::readSettingsFromIni - Looking for group='%s' (encoded='%s')\n",
                 names.raw.toUtf8().constData(), names.encoded.toUtf8().constData());
    std::fprintf(stderr, "  All %d groups in INI:\n", int(groups.size()));
    for (const QString &group : groups)
        std::fprintf(stderr, "    '%s'\n", group.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

QMutex &settingsIniMutex()
{
    // Created at first use, so it is ready even for a call made during static initialisation.
    static QMutex mutex;
    return mutex;
}

QString readSettingsFromIni(const QString &group, const QString &key)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    const GroupNames names(group);
    // Limited to one key of context-bound groups, so reading a whole form state logs the group
    // list once and not for each key.
    if (settingsLookupLogEnabled() && key == QLatin1String("posX") && group.contains(kContextSeparator))
        writeLookupLog(store, names);
    return settingsValueText(readWithFallback(store, names, key));
}

QString readSettingsWithDefault(const QString &group, const QString &key, const QString &defaultValue)
{
    QString value;
    {
        QMutexLocker locker(&settingsIniMutex());
        QSettings store(settingsIniPath(), QSettings::IniFormat);
        value = settingsValueText(readWithFallback(store, GroupNames(group), key));
    }
    // A stored empty text counts as absent here and cannot override the default.
    return value.isEmpty() ? defaultValue : value;
}

QByteArray readSettingsBytes(const QString &group, const QString &key)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    // Skips the text conversion so that binary values keep their bytes; a key found nowhere gives
    // an empty array.
    return readWithFallback(store, GroupNames(group), key).toByteArray();
}

namespace {

// The texts of every key of the group. A kept key's stored value, as readWithFallback gives it, goes to
// *kept instead, taken from the same reads: it is usually binary, and nobody reads it as text.
QHash<QString, QString> groupValues(QSettings &store, const GroupNames &names, const QString *keptKey = nullptr,
                                    QVariant *kept = nullptr)
{
    QHash<QString, QString> values;
    QVariant rawKept;
    store.beginGroup(names.encoded);
    for (const QString &key : store.allKeys()) {
        // The two pointers belong together: with keptKey set, kept is written without a check.
        if (keptKey && key == *keptKey)
            *kept = store.value(key);
        else
            values.insert(key, settingsValueText(store.value(key)));
    }
    store.endGroup();
    // With equal names a second pass would only read the same group again.
    if (names.hasRawFallback()) {
        store.beginGroup(names.raw);
        for (const QString &key : store.allKeys()) {
            if (keptKey && key == *keptKey) {
                rawKept = store.value(key);
                continue;
            }
            // The raw group only fills gaps: an encoded "70" stays, while an encoded empty text or
            // a missing key takes a raw "80".
            if (values.value(key).isEmpty())
                values.insert(key, settingsValueText(store.value(key)));
        }
        store.endGroup();
        // The raw value had to wait for this point, because it counts only when the encoded group
        // gave none or an empty one.
        if (kept && isEmptySettingsValue(*kept))
            *kept = rawKept;
    }
    return values;
}

} // namespace

QHash<QString, QString> readSettingsGroup(const QString &group)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    return groupValues(store, GroupNames(group));
}

// The entry for bytesKey is left out of the returned hash and goes to *bytes, which must not be
// null; it becomes empty when neither group holds the key. Both results come from one locked pass,
// so no write through this mutex can fall between them.
QHash<QString, QString> readSettingsGroup(const QString &group, const QString &bytesKey, QByteArray *bytes)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    QVariant stored;
    QHash<QString, QString> values = groupValues(store, GroupNames(group), &bytesKey, &stored);
    *bytes = stored.toByteArray();
    return values;
}

// Each key is followed by "|", so two keys give "a|b|". Unlike readSettingsGroup this does not
// merge: the raw group is listed only when the encoded one has no keys at all.
QString settingsGroupKeys(const QString &group)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    const GroupNames names(group);
    const auto joined = [](const QStringList &keys) {
        QString text;
        for (const QString &key : keys)
            text += key + QLatin1Char('|');
        return text;
    };
    QString text = joined(keysInGroup(store, names.encoded));
    if (text.isEmpty() && names.hasRawFallback())
        text = joined(keysInGroup(store, names.raw));
    return text;
}

void writeSettingsGroup(const QString &group, const QVariantHash &values)
{
    if (values.isEmpty())
        return;
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    // Only the encoded group is written. A value under the raw name stays in the file, hidden from
    // reads as long as the encoded value is not empty.
    store.beginGroup(asciiGroupName(group));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // setValue marks the store as changed even for an equal value; comparing first spares the
        // file a rewrite when nothing differs.
        if (!sameSettingsValue(store.value(it.key()), it.value()))
            store.setValue(it.key(), it.value());
    }
    store.endGroup();
    store.sync();
}

void writeSettingToIni(const QString &group, const QString &key, const QString &value)
{
    writeSettingsGroup(group, QVariantHash{{key, value}});
}

// Makes the group's keys that contain the marker match the given set. With the marker "col",
// stored col1, col2 and width, and a set holding only col1, col2 is removed and width stays. The
// marker may stand anywhere in a key, an empty one matches every key, and an empty set removes all
// matches.
void writeSettingsKeySet(const QString &group, const QString &marker, const QHash<QString, QString> &keys)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    const GroupNames names(group);

    store.beginGroup(names.encoded);
    // allKeys returns a list of its own, so removing keys inside the loop does not disturb it.
    for (const QString &key : store.allKeys()) {
        if (key.contains(marker) && !keys.contains(key))
            store.remove(key);
    }
    store.endGroup();

    if (names.hasRawFallback()) {
        store.beginGroup(names.raw);
        for (const QString &key : store.allKeys()) {
            // Here even keys of the new set go, since they are written under the encoded name
            // below. A leftover would let the fallback bring back a key that was just removed.
            if (key.contains(marker))
                store.remove(key);
        }
        store.endGroup();
    }

    store.beginGroup(names.encoded);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (!sameSettingsValue(store.value(it.key()), it.value()))
            store.setValue(it.key(), it.value());
    }
    store.endGroup();
    store.sync();
}

// Looks through the table's own group and every context group ending in its name, and takes the
// sort with the highest time. On false the outputs stay untouched, so a caller's preset values
// survive.
bool readLastSort(const QString &tableName, int *column, QString *indicator)
{
    QMutexLocker locker(&settingsIniMutex());
    QSettings store(settingsIniPath(), QSettings::IniFormat);
    const GroupNames names(tableName);

    QStringList visit{names.encoded};
    if (names.hasRawFallback())
        visit.append(names.raw);
    // The separator is part of the suffix: for the table "Kunden", the group "P12--Kunden" matches
    // and "AltKunden" does not.
    const QString encodedSuffix = kContextSeparator + names.encoded;
    const QString rawSuffix = kContextSeparator + names.raw;
    for (const QString &group : store.childGroups()) {
        if (group.endsWith(encodedSuffix) || group.endsWith(rawSuffix))
            visit.append(group);
    }

    bool found = false;
    QString bestIndicator;
    int bestColumn = 0;
    qint64 bestTime = -1;
    for (const QString &group : std::as_const(visit)) {
        store.beginGroup(group);
        const QString sortIndicator = settingsValueText(store.value(kSortIndicatorKey));
        const int sortColumn = settingsValueText(store.value(kSortIndexKey)).toInt();
        const qint64 sortTime = settingsValueText(store.value(kSortTimeKey)).toLongLong();
        store.endGroup();
        if (sortIndicator.isEmpty())
            continue;
        // A missing time reads as 0, so a sort with a time above 0 beats one without. Equal times
        // keep the group visited first, and the table's own encoded group leads the list.
        if (!found || sortTime > bestTime) {
            found = true;
            bestIndicator = sortIndicator;
            bestColumn = sortColumn;
            bestTime = sortTime;
        }
    }
    if (!found)
        return false;
    if (column)
        *column = bestColumn;
    if (indicator)
        *indicator = bestIndicator;
    return true;
}

int clearSettingsIni()
{
    QMutexLocker locker(&settingsIniMutex());
    const QString path = settingsIniPath();
    // Leaves early so that clearing does not create a file that was not there.
    if (!QFileInfo::exists(path))
        return 0;
    QSettings store(path, QSettings::IniFormat);
    // Counted before the clear, after which no keys are left to count.
    const int removed = int(store.allKeys().size());
    store.clear();
    store.sync();
    return removed;
}

int resetSettingsIni()
{
    // The clear takes and releases the mutex itself. The flag is set afterwards and lives in the
    // local settings file, which the clear does not touch.
    const int removed = clearSettingsIni();
    writeLocalSetting(QString(), QStringLiteral("screenFormsReset"), QStringLiteral("1"));
    std::fprintf(stderr, "NYX::resetSettingsIni: dropped %d settings, screenFormsReset=1\n", removed);
    return removed;
}

} // namespace NYX
