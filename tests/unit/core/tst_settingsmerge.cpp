/*
 * Merges an incoming settings store into the local one, using fixture files, and separately checks
 * which keys count as dropped. The merge test copies both fixtures to working places, merges under
 * the settings mutex and then compares each file as a whole through newly opened stores. The drop
 * test is table-driven: a row puts one key into one or both of two small stores and asks for the
 * verdict on it. initTestCase has to run first, because it creates the settings folder that the
 * merge test copies into.
 */
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "core/settings/settingsmerge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>
#include <QTest>

class TestSettingsMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mergesServerCopyIntoLocalFile();
    void dropRule_data();
    void dropRule();
};

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(NYX_TEST_FIXTURES_DIR "/settings/") + QLatin1String(name);
}

// Flattens an INI file to a sorted map from full key, such as "kunde/width", to text. Two files
// therefore compare equal whatever the order of their entries, and a missing file gives an empty
// map.
QMap<QString, QString> contents(const QString &path)
{
    QSettings store(path, QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key).toString());
    return values;
}

} // namespace

void TestSettingsMerge::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QVERIFY(QDir().mkpath(NYX::settingsDir()));
}

void TestSettingsMerge::mergesServerCopyIntoLocalFile()
{
    const QString localPath = NYX::settingsIniPath();
    const QString incomingPath = QDir::tempPath() + QStringLiteral("/incoming.ini");
    // QFile::copy refuses to overwrite, so a local file left by an earlier run would make the next
    // check fail.
    QFile::remove(localPath);
    QVERIFY(QFile::copy(fixture("merge-local.ini"), localPath));
    QVERIFY(QFile::copy(fixture("merge-incoming.ini"), incomingPath));
    // QFile::copy carries the source's permissions over. From a read-only fixture the local file
    // would be read-only too, and the merge could not be written back.
    QFile::setPermissions(localPath, QFile::ReadOwner | QFile::WriteOwner);

    // No count can be -1, so the comparisons below also prove that the merge assigns all three. A
    // merge that only incremented them would end at 3, 2 and 6.
    int copied = -1;
    int kept = -1;
    int removed = -1;
    {
        // The way the settings synchronisation calls it: under the mutex, both stores opened by the caller.
        QMutexLocker locker(&NYX::settingsIniMutex());
        // Declared after the locker, so both stores are destroyed, and anything pending is
        // written, before the mutex is released.
        QSettings local(localPath, QSettings::IniFormat);
        const QSettings incoming(incomingPath, QSettings::IniFormat);
        NYX::mergeIncomingSettings(local, incoming, copied, kept, removed);
        // Writes the changes out now, so that the status checked next covers the writing and not
        // just the opening.
        local.sync();
        QCOMPARE(local.status(), QSettings::NoError);
    }
    QCOMPARE(copied, 4);
    QCOMPARE(kept, 3);
    QCOMPARE(removed, 7);

    // The whole map is compared, so a key that wrongly survives fails the test just as a lost one
    // does.
    const QMap<QString, QString> expected{
        {QStringLiteral("xml_version"), QStringLiteral("2")},
        {QStringLiteral("kunde/width"), QStringLiteral("640")},
        {QStringLiteral("kunde/posX"), QStringLiteral("10")},
        {QStringLiteral("kunde/height"), QStringLiteral("480")},
        {QStringLiteral("kunde/grid/sortIndicator"), QStringLiteral("ASC")},
        {QStringLiteral("artikel/windowIsMaximized"), QStringLiteral("0")},
        {QStringLiteral("artikel/height"), QStringLiteral("400")},
        {QStringLiteral("lager/width"), QStringLiteral("300")},
        {QStringLiteral("FIBU--menu/tree/setAutoExpanded"), QStringLiteral("1")},
        {QStringLiteral("LAGER--menu/a/setAutoExpanded"), QStringLiteral("1")},
    };
    QCOMPARE(contents(localPath), expected);
    // The server's copy itself is only read.
    QCOMPARE(contents(incomingPath), contents(fixture("merge-incoming.ini")));
}

void TestSettingsMerge::dropRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("valueA"); // "-" = absent
    QTest::addColumn<QString>("valueB");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("column id") << QStringLiteral("f/t/columnId") << QStringLiteral("1") << QStringLiteral("-")
                               << true;
    QTest::newRow("old misspelt sort")
        << QStringLiteral("f/sortIndecator") << QStringLiteral("1") << QStringLiteral("-") << true;
    QTest::newRow("table sort state")
        << QStringLiteral("f/sortIndicator") << QStringLiteral("1") << QStringLiteral("-") << false;
    QTest::newRow("leaf is case-sensitive")
        << QStringLiteral("f/ColumnId") << QStringLiteral("1") << QStringLiteral("-") << false;
    QTest::newRow("oldstate at top") << QStringLiteral("oldstate") << QStringLiteral("x")
                                     << QStringLiteral("-") << true;
    // For this leaf the top group decides: "X--menu" has the "--" and is kept, while in
    // "menu/a--b" it stands one level too low and does not help.
    QTest::newRow("expanded, plain group")
        << QStringLiteral("menu/a/setAutoExpanded") << QStringLiteral("1") << QStringLiteral("-") << true;
    QTest::newRow("expanded, context group")
        << QStringLiteral("X--menu/a/setAutoExpanded") << QStringLiteral("1") << QStringLiteral("-") << false;
    QTest::newRow("expanded, -- below the group")
        << QStringLiteral("menu/a--b/setAutoExpanded") << QStringLiteral("1") << QStringLiteral("-") << true;
    // A "0" is dropped when the other store has no value or also "0". Against "1" it is a real
    // difference and stays, and a "1" stays even against "0".
    QTest::newRow("normal, other absent")
        << QStringLiteral("f/windowIsMaximized") << QStringLiteral("0") << QStringLiteral("-") << true;
    QTest::newRow("normal, other normal")
        << QStringLiteral("f/windowIsMaximized") << QStringLiteral("0") << QStringLiteral("0") << true;
    QTest::newRow("normal, other maximised")
        << QStringLiteral("f/windowIsMaximized") << QStringLiteral("0") << QStringLiteral("1") << false;
    QTest::newRow("maximised") << QStringLiteral("f/windowIsMaximized") << QStringLiteral("1")
                               << QStringLiteral("0") << false;
}

void TestSettingsMerge::dropRule()
{
    QFETCH(QString, key);
    QFETCH(QString, valueA);
    QFETCH(QString, valueB);
    QFETCH(bool, dropped);
    const QString dir = QDir::tempPath();
    // Every row uses the same two file names, so a value left by the row before would turn an
    // absent key into a present one.
    QFile::remove(dir + QStringLiteral("/a.ini"));
    QFile::remove(dir + QStringLiteral("/b.ini"));
    QSettings a(dir + QStringLiteral("/a.ini"), QSettings::IniFormat);
    QSettings b(dir + QStringLiteral("/b.ini"), QSettings::IniFormat);
    // An absent key must not be written at all, since even an empty value would make the store
    // contain the key.
    if (valueA != QLatin1String("-"))
        a.setValue(key, valueA);
    if (valueB != QLatin1String("-"))
        b.setValue(key, valueB);
    QCOMPARE(NYX::isDroppedSettingsKey(key, a, b), dropped);
}

QTEST_GUILESS_MAIN(TestSettingsMerge)
#include "tst_settingsmerge.moc"
