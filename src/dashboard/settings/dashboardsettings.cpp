/*
 * Reads and writes the dashboard choices in two INI files, one for the world clock and the
 * migration marker, the other for the tile order. Group names are built from the database, the
 * company and, for tiles, a context, so each combination has its own entry. Lists are stored as
 * one joined text and split again on reading. The migration copies old groups under new names and
 * then sets a marker, which turns later runs into an early return.
 */
#include "dashboard/settings/dashboardsettings.h"

#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QLatin1String kFileName("dashboard_settings.ini");
const QLatin1String kMetaGroup("Meta");
const QLatin1String kCitiesKey("selectedCities");
const QLatin1String kOrderKey("order");

// Dropping empty parts makes an empty stored text an empty list rather than a list with one empty
// name.
QStringList splitDropEmpty(const QString &text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

} // namespace

QString DashboardSettings::filePath()
{
    return QDir(NYX::settingsDir()).filePath(kFileName);
}

// False means either that the marker was already set or that no group matched, so it is not a sign
// of failure.
bool DashboardSettings::migrate()
{
    {
        QSettings target(filePath(), QSettings::IniFormat);
        if (target.value(kMetaGroup + QLatin1String("/migrated"), false).toBool()) {
            qDebug() << "DashboardSettings: Migration already complete";
            return false;
        }
    }
    int count = 0;
    {
        // The lock covers the whole copy, so code that takes the same mutex cannot change
        // settings.ini between listing the groups and reading their keys.
        QMutexLocker lock(&NYX::settingsIniMutex());
        QSettings source(NYX::settingsIniPath(), QSettings::IniFormat);
        QSettings target(filePath(), QSettings::IniFormat);
        static const QRegularExpression groupPattern(QStringLiteral("^Dashboard(.+)$"));
        // Splits leading digits from the rest: "Dashboard12Foo" leaves "12Foo" and becomes
        // "12_Foo". Without digits, "DashboardFoo" becomes "_Foo", and a group called just
        // "Dashboard" has already been passed over.
        static const QRegularExpression digitsPattern(QStringLiteral("^(\\d*)(.*)$"));
        const QStringList groups = source.childGroups();
        for (const QString &group : groups) {
            const QRegularExpressionMatch match = groupPattern.match(group);
            if (!match.hasMatch())
                continue;
            const QRegularExpressionMatch parts = digitsPattern.match(match.captured(1));
            const QString newName = parts.captured(1) + QLatin1Char('_') + parts.captured(2);
            qDebug() << "DashboardSettings: Migrating" << group << "to" << newName;
            source.beginGroup(group);
            const QStringList keys = source.allKeys();
            // allKeys() also lists keys of nested groups as "sub/key", so these are copied with
            // their path. The old group is left in place.
            for (const QString &key : keys)
                target.setValue(newName + QLatin1Char('/') + key, source.value(key));
            source.endGroup();
            ++count;
        }
        target.sync();
    }
    // Set even when nothing was copied, so a profile without old groups is not searched again. It
    // comes after the copy, so a run broken off earlier is repeated.
    markMigrated();
    qDebug() << "DashboardSettings: Migrated" << count << "sections";
    return count > 0;
}

void DashboardSettings::markMigrated()
{
    QSettings target(filePath(), QSettings::IniFormat);
    target.beginGroup(kMetaGroup);
    target.setValue(QStringLiteral("version"), QStringLiteral("1"));
    target.setValue(QStringLiteral("migrated"), true);
    target.setValue(QStringLiteral("migratedAt"), QDateTime::currentDateTime().toString(Qt::ISODate));
    target.endGroup();
    target.sync();
}

// The database comes before the company here, whereas tileOrderGroup puts the company first;
// swapping them would lose the stored entries.
QString DashboardSettings::worldClockGroup(const QString &db, const QString &firma)
{
    return QStringLiteral("%1_%2_%3").arg(QStringLiteral("WorldClock"), db, firma);
}

// Gives an empty list both for a missing key and for a stored empty selection; hasWorldClockCities
// tells the two apart.
QStringList DashboardSettings::worldClockCities(const QString &db, const QString &firma)
{
    QSettings store(filePath(), QSettings::IniFormat);
    const QString text = store.value(worldClockGroup(db, firma) + QLatin1Char('/') + kCitiesKey).toString();
    return splitDropEmpty(text, QLatin1Char(','));
}

bool DashboardSettings::hasWorldClockCities(const QString &db, const QString &firma)
{
    QSettings store(filePath(), QSettings::IniFormat);
    return store.contains(worldClockGroup(db, firma) + QLatin1Char('/') + kCitiesKey);
}

void DashboardSettings::setWorldClockCities(const QString &db, const QString &firma, const QStringList &cities)
{
    const QString group = worldClockGroup(db, firma);
    {
        QSettings store(filePath(), QSettings::IniFormat);
        // The comma is the separator, so a city code must not contain one.
        store.setValue(group + QLatin1Char('/') + kCitiesKey, cities.join(QLatin1Char(',')));
        store.sync();
    }
    qDebug() << "DashboardSettings: setWorldClockCities" << group << cities;
}

QString DashboardSettings::tileOrderGroup(const QString &contextType, const QString &firma, const QString &db)
{
    // An empty context shares the group of "MASTER". With company 1 and database x this gives
    // "TileOrder_MASTER_1_x".
    return QStringLiteral("TileOrder_%1_%2_%3")
        .arg(contextType.isEmpty() ? QStringLiteral("MASTER") : contextType, firma, db);
}

QStringList DashboardSettings::tileOrder(const QString &contextType, const QString &firma, const QString &db)
{
    return splitDropEmpty(NYX::readSettingsFromIni(tileOrderGroup(contextType, firma, db), kOrderKey),
                          QLatin1Char(' '));
}

void DashboardSettings::setTileOrder(const QString &contextType, const QString &firma, const QString &db,
                                     const QStringList &names)
{
    // Joined with blanks, so a tile name with a blank would come back as two names.
    NYX::writeSettingToIni(tileOrderGroup(contextType, firma, db), kOrderKey, names.join(QLatin1Char(' ')));
}

int DashboardSettings::tileInsertIndex(const QStringList &storedOrder, const QStringList &present,
                                       const QString &name)
{
    // With stored order a b c d, present tiles a and d and the new name b, b has position 1. Tile
    // a at 0 is passed, d at 3 lies behind it, and the result is index 1.
    const qsizetype position = storedOrder.indexOf(name);
    if (position < 0)
        return int(present.size());
    // In front of the first present tile that the order does not know or stores after the new one.
    for (int i = 0; i < present.size(); ++i) {
        const qsizetype stored = storedOrder.indexOf(present.at(i));
        if (stored < 0 || stored > position)
            return i;
    }
    return int(present.size());
}
