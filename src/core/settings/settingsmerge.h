#pragma once

#include <QString>

class QSettings;

namespace NYX {

// Merges a settings file received from the server into the local settings.ini: local keys that the drop
// rule names are removed (removed), incoming keys the local store already has keep their local value
// (kept), all other incoming keys are copied unless the drop rule names them (copied). Takes no lock:
// the caller holds settingsIniMutex(), opens both stores, and flushes and checks the local one afterwards.
void mergeIncomingSettings(QSettings &local, const QSettings &incoming, int &copied, int &kept, int &removed);

// The drop rule of the merge for a full key path: the leaves "columnId", "columnWidthId", "sortIndecator"
// and "oldstate" always; "setAutoExpanded" outside context groups (first path part without "--");
// "windowIsMaximized" when a's value is "0" and b's value is not "1". Takes no lock.
bool isDroppedSettingsKey(const QString &key, const QSettings &a, const QSettings &b);

} // namespace NYX
