/*
 * Keeps display settings in an INI file, with an older native settings store behind it. Reads
 * prefer the INI and copy a value found only in the older store into it; writes go to both. A
 * change count tells callers when something they derived from the settings may be stale: writes, a
 * file watcher and a comparison of file stamps all move it. The count and the caches have no lock,
 * so they belong to the GUI thread.
 */
#include "core/settings/displaysettings.h"

#include "core/files/filestamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace NYX {

namespace {

const QLatin1String kLegacyOrganisation("KORVEL");
const QLatin1String kLegacyApplication("NYX");
const QLatin1String kCursorWidthKey("Display/cursorWidth");
const QLatin1String kFontSizeKey("Display/fontSize");
const QLatin1String kFontFamily("Open Sans Semibold");
constexpr int kDefaultCursorWidth = 2;
constexpr int kMinCursorWidth = 1;
constexpr int kMaxCursorWidth = 6;
constexpr int kDefaultFontSize = 10;
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 32;
constexpr qint64 kStampUnknown = -2;

// GUI-thread caches.
int changeCount = 0;
qint64 lastDisplayStamp = kStampUnknown;
// Below 0 means nothing is cached; cursorWidthReadAt holds the change count at which the width was
// read.
int cachedCursorWidth = -1;
int cursorWidthReadAt = -1;

QSettings legacyStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kLegacyOrganisation, kLegacyApplication);
}

void ensureDisplayIniFolder()
{
    QDir().mkpath(QFileInfo(displayIniPath()).absolutePath());
}

// Watches the display INI and its folder (a save replaces the file, and the file may not exist yet);
// every change moves the change count. Owned by the application object; false without one or off its
// thread.
bool watchDisplayIni()
{
    // The pointer clears itself when the application object deletes the watcher, so a later call
    // can set up a new one.
    static QPointer<QFileSystemWatcher> watcher;
    if (watcher)
        return true;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    // The watcher accepts only paths that exist, so the folder has to be there before it is added.
    ensureDisplayIniFolder();
    watcher = new QFileSystemWatcher(application);
    const QString file = displayIniPath();
    const auto changed = [file] {
        ++changeCount;
        // The watcher drops a file that is removed or replaced; the folder's signal leads back
        // here and the new file is added again.
        if (watcher && QFileInfo::exists(file) && !watcher->files().contains(file))
            watcher->addPath(file);
    };
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, changed);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, changed);
    watcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        watcher->addPath(file);
    // What changed before the watch began counts as a change.
    ++changeCount;
    return true;
}

} // namespace

QString displayIniPath()
{
    // Worked out once, at the first call. The location depends on the application's and
    // organisation's names, so these must be set before any display setting is used.
    static const QString path = [] {
        const QString local = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!local.isEmpty())
            return local + QLatin1String("/NYX-display.ini");
        return QDir::homePath() + QLatin1String("/.nyx") + QLatin1String("/NYX-display.ini");
    }();
    return path;
}

QVariant readDisplaySetting(const QString &key, const QVariant &defaultValue)
{
    QSettings display(displayIniPath(), QSettings::IniFormat);
    if (display.contains(key))
        return display.value(key);
    const QSettings legacy = legacyStore();
    // The default is returned but not stored, so the key stays unset in both stores.
    if (!legacy.contains(key))
        return defaultValue;
    const QVariant value = legacy.value(key);
    ensureDisplayIniFolder();
    // From now on the INI answers for this key, and later changes made only in the older store are
    // no longer seen.
    display.setValue(key, value);
    display.sync();
    return value;
}

void writeDisplaySetting(const QString &key, const QVariant &value)
{
    cachedCursorWidth = -1;
    ++changeCount;
    ensureDisplayIniFolder();
    {
        // The older copy matters to reads here only while the INI lacks the key.
        QSettings legacy = legacyStore();
        legacy.setValue(key, value);
        legacy.sync();
    }
    QSettings display(displayIniPath(), QSettings::IniFormat);
    display.setValue(key, value);
    display.sync();
}

int displayIniChangeCount()
{
    const qint64 stamp = fileStamp(displayIniPath());
    // One save can move the count several times, through the write itself, the watcher and this
    // comparison. Callers should therefore test only whether the count differs, not by how much.
    if (stamp != lastDisplayStamp) {
        lastDisplayStamp = stamp;
        ++changeCount;
    }
    return changeCount;
}

int displaySettingsGeneration()
{
    // While the watch runs, the count is kept current by its signals and no file needs to be
    // looked at; otherwise each call compares the stamp.
    if (!watchDisplayIni())
        return displayIniChangeCount();
    return changeCount;
}

int cursorWidth()
{
    const int count = displayIniChangeCount();
    if (cachedCursorWidth < 0 || count != cursorWidthReadAt) {
        const int stored = readDisplaySetting(kCursorWidthKey, kDefaultCursorWidth).toInt();
        // A stored 9 becomes 6; text that is no number reads as 0 and becomes 1.
        cachedCursorWidth = std::clamp(stored, kMinCursorWidth, kMaxCursorWidth);
        // Remembers the count from before the read, so a change that arrives during it makes the
        // next call read again.
        cursorWidthReadAt = count;
    }
    return cachedCursorWidth;
}

QFont applicationFont()
{
    int size = readDisplaySetting(kFontSizeKey, kDefaultFontSize).toInt();
    // Unlike the cursor width, a size out of range is not moved to the nearest limit: 40 gives 10,
    // not 32.
    if (size < kMinFontSize || size > kMaxFontSize)
        size = kDefaultFontSize;
    QFont font(kFontFamily, size);
    font.setFixedPitch(true);
    return font;
}

int defaultFontSize()
{
    return kDefaultFontSize;
}

} // namespace NYX
