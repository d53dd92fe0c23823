/*
 * Checks how display settings move between a display INI of their own and the older native
 * per-user store, and how the values derived from them react to changes. The tests call the NYX
 * functions and then look at both stores through separately opened QSettings objects, so that a
 * result is confirmed in the store itself. Reads fall back to the older store and copy the value
 * over, while writes reach both stores. The display INI also feeds a change count and a cached
 * cursor width, which must notice edits from elsewhere.
 */
#include "core/settings/displaysettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// Qt Test runs initTestCase() once and init() before each test function and each data row. Counts
// and caches inside the process outlive init(), which only empties the stores.
class TestSettingsDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pathIsInLocalAppData();
    void legacyKeyMigratesOnce();
    void writeGoesToBothStores();
    void changeCountFollowsTheFile();
    void cursorWidthIsClampedAndCached();
    void applicationFontSize_data();
    void applicationFontSize();
};

namespace {

// The caller owns the returned object and has to destroy it, because the QSettings destructor
// writes pending changes out.
QSettings *legacyStore()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVEL"),
                         QStringLiteral("NYX"));
}

void setLegacy(const QString &key, const QVariant &value)
{
    std::unique_ptr<QSettings> legacy(legacyStore());
    legacy->setValue(key, value);
}

QVariant displayIniValue(const QString &key)
{
    // Gives an invalid QVariant for an absent key, so a test can tell "not stored" from any stored
    // value.
    return QSettings(NYX::displayIniPath(), QSettings::IniFormat).value(key);
}

// Changes the display INI as another process would, with a distinct modification time.
void editDisplayIni(const QString &key, const QVariant &value)
{
    // Grows with each call, so two edits within the same clock tick still differ: the first is
    // stamped 999 seconds ago, the second 998.
    static int step = 0;
    {
        // This scope has to end before the time is set. The destructor writes the file, and a
        // later write would replace the chosen time with the current one.
        QSettings display(NYX::displayIniPath(), QSettings::IniFormat);
        display.setValue(key, value);
    }
    QFile file(NYX::displayIniPath());
    // A failed check leaves only this helper; the calling test goes on, with the failure recorded.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-1000 + ++step),
                             QFileDevice::FileModificationTime));
}

} // namespace

void TestSettingsDisplay::initTestCase()
{
    // AppLocalDataLocation is built from both names, so they have to be set before a path is asked
    // for.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
}

void TestSettingsDisplay::init()
{
    // Both stores have to go: a leftover INI would answer ahead of the older store, and a leftover
    // older value would be copied over by the next read.
    QFile::remove(NYX::displayIniPath());
    std::unique_ptr<QSettings> legacy(legacyStore());
    legacy->clear();
}

void TestSettingsDisplay::pathIsInLocalAppData()
{
    QCOMPARE(NYX::displayIniPath(), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                        QLatin1String("/NYX-display.ini"));
    // The comparison above uses the same Qt lookup on both sides, so an empty location could pass
    // it as "/NYX-display.ini". The home folder prefix rules that out.
    QVERIFY(NYX::displayIniPath().startsWith(QDir::homePath()));
}

void TestSettingsDisplay::legacyKeyMigratesOnce()
{
    // With both stores empty the default comes back and is not saved, so a mere read creates no
    // file.
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/fontSize"), 10).toInt(), 10);
    QVERIFY(!QFileInfo::exists(NYX::displayIniPath()));

    setLegacy(QStringLiteral("Display/fontSize"), 14);
    setLegacy(QStringLiteral("Display/scaleFactor"), QStringLiteral("1.25"));
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/fontSize"), 10).toInt(), 14);
    QCOMPARE(displayIniValue(QStringLiteral("Display/fontSize")).toInt(), 14);
    // Only the key that was read moved over.
    QVERIFY(!displayIniValue(QStringLiteral("Display/scaleFactor")).isValid());

    // From now on the display INI answers, whatever the legacy store says.
    setLegacy(QStringLiteral("Display/fontSize"), 16);
    // Still 14, not 16: the first read copied the value. The scale factor below moves over on its
    // own first read, although the INI exists by then, so migration goes by key and not by file.
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/fontSize"), 10).toInt(), 14);
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/scaleFactor"), QString()).toString(),
             QStringLiteral("1.25"));
}

void TestSettingsDisplay::writeGoesToBothStores()
{
    NYX::writeDisplaySetting(QStringLiteral("Display/buttonScale"), 1.5);
    QCOMPARE(displayIniValue(QStringLiteral("Display/buttonScale")).toDouble(), 1.5);
    std::unique_ptr<QSettings> legacy(legacyStore());
    QCOMPARE(legacy->value(QStringLiteral("Display/buttonScale")).toDouble(), 1.5);
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/buttonScale"), 1).toDouble(), 1.5);
}

void TestSettingsDisplay::changeCountFollowsTheFile()
{
    // The starting number is taken as it comes, since earlier tests may have moved it. Asking
    // twice without a change must not raise it.
    const int start = NYX::displayIniChangeCount();
    QCOMPARE(NYX::displayIniChangeCount(), start);

    NYX::writeDisplaySetting(QStringLiteral("Display/fontSize"), 11);
    const int afterWrite = NYX::displayIniChangeCount();
    QVERIFY(afterWrite > start);
    QCOMPARE(NYX::displayIniChangeCount(), afterWrite);

    editDisplayIni(QStringLiteral("Display/fontSize"), 12);
    const int afterEdit = NYX::displayIniChangeCount();
    QVERIFY(afterEdit > afterWrite);
    QCOMPARE(NYX::displayIniChangeCount(), afterEdit);
}

void TestSettingsDisplay::cursorWidthIsClampedAndCached()
{
    // Without a stored value the width is 2. Stored values are limited to 1 to 6, so 0 gives 1 and
    // 9 gives 6, and each write must replace the cached width at once.
    QCOMPARE(NYX::cursorWidth(), 2);
    NYX::writeDisplaySetting(QStringLiteral("Display/cursorWidth"), 0);
    QCOMPARE(NYX::cursorWidth(), 1);
    NYX::writeDisplaySetting(QStringLiteral("Display/cursorWidth"), 9);
    QCOMPARE(NYX::cursorWidth(), 6);
    NYX::writeDisplaySetting(QStringLiteral("Display/cursorWidth"), 3);
    QCOMPARE(NYX::cursorWidth(), 3);

    // Changed by another process: noticed through the file's stamp.
    editDisplayIni(QStringLiteral("Display/cursorWidth"), 5);
    QCOMPARE(NYX::cursorWidth(), 5);
}

void TestSettingsDisplay::applicationFontSize_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid = absent
    QTest::addColumn<int>("pointSize");
    // Sizes from 6 to 32 are taken as stored. Outside that range the default 10 applies instead of
    // the nearest limit, so 5 gives 10 and not 6, unlike the cursor width.
    QTest::newRow("absent") << QVariant() << 10;
    QTest::newRow("stored") << QVariant(12) << 12;
    QTest::newRow("smallest") << QVariant(6) << 6;
    QTest::newRow("too small") << QVariant(5) << 10;
    QTest::newRow("largest") << QVariant(32) << 32;
    QTest::newRow("too large") << QVariant(40) << 10;
}

void TestSettingsDisplay::applicationFontSize()
{
    QFETCH(QVariant, stored);
    QFETCH(int, pointSize);
    if (stored.isValid())
        NYX::writeDisplaySetting(QStringLiteral("Display/fontSize"), stored);
    const QFont font = NYX::applicationFont();
    // family() returns the requested name, so the check does not depend on the font being
    // installed.
    QCOMPARE(font.family(), QStringLiteral("Open Sans Semibold"));
    QCOMPARE(font.pointSize(), pointSize);
    QVERIFY(!font.italic());
    QCOMPARE(NYX::defaultFontSize(), 10);
}

QTEST_MAIN(TestSettingsDisplay)
#include "tst_settingsdisplay.moc"
