/*
 * Runs DashboardSettings against real INI files: values are written on one side, through the class
 * or directly, and read back on the other, so the stored key names and formats are pinned down as
 * well as the results. The slots share these files and run in the order of their declaration. They
 * need a settings folder without earlier dashboard data, since a migration already done or a
 * stored city selection makes the first checks fail.
 */
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "dashboard/settings/dashboardsettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

// dashboard_settings.ini and the tile order in settings.ini.
class TestDashboardSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void migrationCopiesOldGroupsOnce();
    void storedCitiesDropEmptyParts();
    void tileOrderOfAnEmptyContextIsMaster();
};

void TestDashboardSettings::migrationCopiesOldGroupsOnce()
{
    QDir().mkpath(NYX::settingsDir());
    // Digits after "Dashboard" are split off with an underscore: Dashboard12Verkauf becomes
    // 12_Verkauf. Without digits the part before the underscore is empty, giving _Abc. "Other"
    // lacks the prefix and is not copied.
    NYX::writeSettingsGroup(u"Dashboard12Verkauf"_s, {{u"UMSATZ"_s, u"1"_s}});
    NYX::writeSettingsGroup(u"DashboardAbc"_s, {{u"X"_s, u"2"_s}});
    NYX::writeSettingsGroup(u"Other"_s, {{u"Y"_s, u"3"_s}});
    QVERIFY(DashboardSettings::migrate());
    {
        QSettings stored(DashboardSettings::filePath(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"12_Verkauf/UMSATZ"_s).toString(), u"1"_s);
        QCOMPARE(stored.value(u"_Abc/X"_s).toString(), u"2"_s);
        QVERIFY(!stored.childGroups().contains(u"Other"_s));
        QCOMPARE(stored.value(u"Meta/version"_s).toString(), u"1"_s);
        QVERIFY(stored.value(u"Meta/migrated"_s).toBool());
        QVERIFY(!stored.value(u"Meta/migratedAt"_s).toString().isEmpty());
    }
    // The old groups stay; a second run copies nothing, even a group added since.
    QCOMPARE(NYX::readSettingsFromIni(u"DashboardAbc"_s, u"X"_s), u"2"_s);
    NYX::writeSettingsGroup(u"DashboardNeu"_s, {{u"Z"_s, u"4"_s}});
    // Has to stand before the second migrate(), which logs this message and returns false.
    QTest::ignoreMessage(QtDebugMsg, "DashboardSettings: Migration already complete");
    QVERIFY(!DashboardSettings::migrate());
    QSettings stored(DashboardSettings::filePath(), QSettings::IniFormat);
    QVERIFY(!stored.contains(u"_Neu/Z"_s));
}

void TestDashboardSettings::storedCitiesDropEmptyParts()
{
    QVERIFY(!DashboardSettings::hasWorldClockCities(u"demo"_s, u"01"_s));
    {
        QSettings stored(DashboardSettings::filePath(), QSettings::IniFormat);
        // Splitting this at the commas gives five parts, three of them empty; BER and TYO remain
        // in their order. The inner scope ends the QSettings object, which writes the value out
        // before it is read.
        stored.setValue(u"WorldClock_demo_01/selectedCities"_s, u",BER,,TYO,"_s);
    }
    QCOMPARE(DashboardSettings::worldClockCities(u"demo"_s, u"01"_s), QStringList({u"BER"_s, u"TYO"_s}));
    // Storing an empty list differs from storing nothing: the entry then exists and the list read
    // from it is empty.
    DashboardSettings::setWorldClockCities(u"demo"_s, u"01"_s, {});
    QVERIFY(DashboardSettings::hasWorldClockCities(u"demo"_s, u"01"_s));
    QVERIFY(DashboardSettings::worldClockCities(u"demo"_s, u"01"_s).isEmpty());
    // Database first, company second: another company has its own selection.
    QVERIFY(!DashboardSettings::hasWorldClockCities(u"demo"_s, u"02"_s));
}

void TestDashboardSettings::tileOrderOfAnEmptyContextIsMaster()
{
    // Here the company 01 comes before the database demo, the reverse of the world clock calls.
    QCOMPARE(DashboardSettings::tileOrderGroup(QString(), u"01"_s, u"demo"_s), u"TileOrder_MASTER_01_demo"_s);
    DashboardSettings::setTileOrder(QString(), u"01"_s, u"demo"_s, {u"C"_s, u"A"_s});
    // The names are joined by a space in the order given, not sorted. Reading with the context
    // MASTER finds what was stored under the empty one.
    QCOMPARE(NYX::readSettingsFromIni(u"TileOrder_MASTER_01_demo"_s, u"order"_s), u"C A"_s);
    QCOMPARE(DashboardSettings::tileOrder(u"MASTER"_s, u"01"_s, u"demo"_s), QStringList({u"C"_s, u"A"_s}));
}

QTEST_MAIN(TestDashboardSettings)
#include "tst_dashboardsettings.moc"
