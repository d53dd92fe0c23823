#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

class QMutex;

namespace NYX {

// settings.ini: window geometry, column layouts, sort state and other per-form state; the file is also
// synchronised with the server. Every function here opens the file afresh and holds settingsIniMutex()
// from opening it until it is closed again. Group names are stored in their ASCII form (asciiGroupName);
// the readers also look under the unencoded name, where older versions stored them.

// The one process-wide mutex of settings.ini. It is NOT recursive: code that holds it (to read, write,
// hash or transfer the file's text itself) may only call helpers that do not lock, such as
// mergeIncomingSettings, sanitizeIniContent and fileMd5Hex.
QMutex &settingsIniMutex();

// Value of the key in the group; empty when absent.
QString readSettingsFromIni(const QString &group, const QString &key);

// As readSettingsFromIni, with the default for an empty result.
QString readSettingsWithDefault(const QString &group, const QString &key, const QString &defaultValue);

// The value as bytes (a stored header state); empty when absent.
QByteArray readSettingsBytes(const QString &group, const QString &key);

// Every key of the group (nested keys as "a/b") with its value as text. Keys of the unencoded group fill
// in what the encoded group lacks or holds empty.
QHash<QString, QString> readSettingsGroup(const QString &group);

// readSettingsGroup, and readSettingsBytes of one of its keys when the group holds that key (else empty
// bytes), from one opening of the store. That key's value is left out of the texts.
QHash<QString, QString> readSettingsGroup(const QString &group, const QString &bytesKey, QByteArray *bytes);

// The group's keys, each followed by "|", in one text; empty when the group has none.
QString settingsGroupKeys(const QString &group);

// Writes the entries into the (encoded) group and flushes; entries whose stored value already equals the
// new one are skipped. An empty map does nothing, not even create the file. Byte arrays are stored as
// such, everything else as text.
void writeSettingsGroup(const QString &group, const QVariantHash &values);

// writeSettingsGroup with one entry.
void writeSettingToIni(const QString &group, const QString &key, const QString &value);

// Makes the keys of the group that contain the marker exactly the given set: marked keys outside the set
// are removed (in the unencoded group all marked keys go), the set is written.
void writeSettingsKeySet(const QString &group, const QString &marker, const QHash<QString, QString> &keys);

// The newest stored sort state of a table: its own group, the unencoded group and every top-level group
// ending in "--" + the name are searched; a group without "sortIndicator" is ignored; the newest
// "sortUpdatedAt" wins, the first visited on a tie. Returns false and leaves the outputs alone when none.
bool readLastSort(const QString &tableName, int *column = nullptr, QString *indicator = nullptr);
inline bool readLastSort(const QString &tableName, int &column, QString &indicator)
{
    return readLastSort(tableName, &column, &indicator);
}

// Removes every key; returns how many there were.
int clearSettingsIni();

// clearSettingsIni, then marks the screen-forms reset as pending in settings-local.ini (the emptied file
// must reach the server before the server's copy may be restored again). Returns the keys dropped.
int resetSettingsIni();

} // namespace NYX
