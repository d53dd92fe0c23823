#pragma once

#include <QString>
#include <QStringList>

// The user's dashboard choices. World-clock cities, the one-time copy of old dashboard groups and the
// migration marker live in dashboard_settings.ini beside settings.ini; the tile order lives in
// settings.ini itself, so that it travels with the user. Holds no state: every call opens the file anew.
class DashboardSettings
{
public:
    // Copies every "Dashboard<digits><rest>" group of settings.ini once into "<digits>_<rest>" of
    // dashboard_settings.ini and marks the profile migrated; true when a group was copied.
    static bool migrate();
    static void markMigrated();

    static QString filePath();

    static QString worldClockGroup(const QString &db, const QString &firma);
    static QStringList worldClockCities(const QString &db, const QString &firma);
    // True when the key is stored, also with an empty selection.
    static bool hasWorldClockCities(const QString &db, const QString &firma);
    static void setWorldClockCities(const QString &db, const QString &firma, const QStringList &cities);

    static QString tileOrderGroup(const QString &contextType, const QString &firma, const QString &db);
    static QStringList tileOrder(const QString &contextType, const QString &firma, const QString &db);
    static void setTileOrder(const QString &contextType, const QString &firma, const QString &db,
                             const QStringList &names);

    // Where a new tile goes among the present ones: in front of the first present tile that the stored
    // order does not know or places after it; a name the order does not know is appended.
    static int tileInsertIndex(const QStringList &storedOrder, const QStringList &present, const QString &name);

    DashboardSettings() = delete;
};
