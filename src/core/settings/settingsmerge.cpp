/*
 * Applies a received settings store to the local one in two passes: the first strips local keys
 * that the drop rule names, the second adds incoming keys the local store lacks. Both passes ask
 * the same rule, but hand it different stores to compare.
 */
#include "core/settings/settingsmerge.h"

#include "core/settings/settingsvalue.h"

#include <QSettings>
#include <QStringList>

namespace NYX {

namespace {

const QLatin1String kMaximizedLeaf("windowIsMaximized");
const QLatin1String kAutoExpandedLeaf("setAutoExpanded");
const QLatin1String kContextSeparator("--");

QString leafOf(const QString &key)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole key.
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
}

QString firstPathPart(const QString &key)
{
    return key.left(key.indexOf(QLatin1Char('/')));
}

} // namespace

bool isDroppedSettingsKey(const QString &key, const QSettings &a, const QSettings &b)
{
    const QString leaf = leafOf(key);
    static const char *const kAlwaysDropped[] = {"columnId", "columnWidthId", "sortIndecator", "oldstate"};
    for (const char *dropped : kAlwaysDropped) {
        if (leaf == QLatin1String(dropped))
            return true;
    }
    if (leaf == kAutoExpandedLeaf)
        return !firstPathPart(key).contains(kContextSeparator);
    // Local "0" against incoming "1" stays and is later counted as kept; against an absent value,
    // which reads as empty text, it is dropped.
    if (leaf == kMaximizedLeaf)
        return settingsValueText(a.value(key)) == QLatin1String("0") &&
               settingsValueText(b.value(key)) != QLatin1String("1");
    return false;
}

void mergeIncomingSettings(QSettings &local, const QSettings &incoming, int &copied, int &kept, int &removed)
{
    copied = 0;
    kept = 0;
    removed = 0;
    for (const QString &key : local.allKeys()) {
        if (isDroppedSettingsKey(key, local, incoming)) {
            local.remove(key);
            ++removed;
        }
    }
    for (const QString &key : incoming.allKeys()) {
        if (local.contains(key)) {
            ++kept;
            continue;
        }
        // With incoming on both sides, a maximized value of "0" meets both conditions and is not
        // copied.
        if (isDroppedSettingsKey(key, incoming, incoming))
            continue;
        local.setValue(key, incoming.value(key));
        ++copied;
    }
}

} // namespace NYX
