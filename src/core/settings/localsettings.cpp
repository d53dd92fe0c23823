/*
 * Reads and writes single keys of an INI file through short-lived QSettings objects and puts typed
 * accessors on top. The accessors go through the text functions, so an absent key reaches their
 * conversions as "-1". Two results outlive a call: the glow switch, fixed at its first use, and
 * the field size factor, kept with the stamp of the file it was read from.
 */
#include "core/settings/localsettings.h"

#include "core/files/filestamp.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsvalue.h"

#include <QSettings>

namespace NYX {

namespace {

const QLatin1String kAbsentValue("-1");
const QLatin1String kFieldSizeGroup("Korvel AG");
const QLatin1String kFieldSizeKey("fieldSizeFactor");
const QLatin1String kResetKey("screenFormsReset");
const QLatin1String kRowHeightKey("TableviewRowHeight");
constexpr double kDefaultFieldSizeFactor = 1.1;
constexpr int kFieldSizeDigits = 6;
constexpr qint64 kStampNeverRead = -2;

// GUI-thread caches.
qint64 fieldSizeStamp = kStampNeverRead;
double fieldSizeValue = kDefaultFieldSizeFactor;

class LocalStore
{
public:
    explicit LocalStore(const QString &group)
        : m_store(localSettingsPath(), QSettings::IniFormat)
    {
        // Without a group the keys stay at the top level, which the INI format stores under
        // General.
        if (!group.isEmpty())
            m_store.beginGroup(group);
    }
    QSettings &operator*() { return m_store; }
    QSettings *operator->() { return &m_store; }

private:
    QSettings m_store;
};

} // namespace

QString readLocalSetting(const QString &group, const QString &key)
{
    LocalStore store(group);
    if (!store->contains(key))
        return kAbsentValue;
    return settingsValueText(store->value(key));
}

void writeLocalSetting(const QString &group, const QString &key, const QString &value)
{
    LocalStore store(group);
    store->setValue(key, value);
    store->sync();
}

void removeLocalSetting(const QString &group, const QString &key)
{
    LocalStore store(group);
    store->remove(key);
    store->sync();
}

bool activeWindowGlowEnabled()
{
    // An absent key reads as "-1", which is not 0, so the switch is on by default.
    static const bool enabled = readLocalSetting(QString(), QStringLiteral("activeWindowGlow")).toInt() != 0;
    return enabled;
}

bool screenFormsResetPending()
{
    return readLocalSetting(QString(), kResetKey) == QLatin1String("1");
}

void clearScreenFormsReset()
{
    writeLocalSetting(QString(), kResetKey, QStringLiteral("0"));
}

int tableRowHeight()
{
    return readLocalSetting(QString(), kRowHeightKey).toInt();
}

void setTableRowHeight(int height)
{
    writeLocalSetting(QString(), kRowHeightKey, QString::number(height));
}

double fieldSizeFactor()
{
    // Taken before the value is read: if the file changes in between, the older stamp is
    // remembered and the next call reads again.
    const qint64 stamp = fileStamp(localSettingsPath());
    if (stamp == fieldSizeStamp)
        return fieldSizeValue;
    double value = readLocalSetting(kFieldSizeGroup, kFieldSizeKey).toDouble();
    // Written as a negation so that NaN falls back too; the "-1" of an absent key ends up as 1.1
    // the same way.
    if (!(value > 0))
        value = kDefaultFieldSizeFactor;
    fieldSizeValue = value;
    fieldSizeStamp = stamp;
    return value;
}

void setFieldSizeFactor(double factor)
{
    writeLocalSetting(kFieldSizeGroup, kFieldSizeKey, QString::number(factor, 'g', kFieldSizeDigits));
    // Drops the cached factor without relying on the write to move the file stamp.
    fieldSizeStamp = kStampNeverRead;
}

} // namespace NYX
