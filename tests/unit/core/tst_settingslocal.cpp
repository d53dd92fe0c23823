/*
 * Checks the values kept in settings-local.ini, the typed helpers built on them, the graphic mode
 * file and the file stamp used to notice changes. Helpers differ in how long they trust a value:
 * the glow switch is read once per process, whereas the field size factor is read again when the
 * file's stamp moves. To test this, writeBehindTheBack() changes the file without the NYX
 * functions and sets its modification time by hand. The last test lets two threads write to the
 * file at once.
 */
#include "core/files/filestamp.h"
#include "core/settings/graphicmode.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QThread>

// There is no init() here: the folder is emptied once and the tests share one file in declaration
// order. A test that expects an absent key relies on no earlier one having written it.
class TestSettingsLocal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void absentKeyReadsMinusOne();
    void rowHeight();
    void glowIsReadOncePerProcess();
    void fieldSizeFactorFollowsTheFile();
    void graphicMode_data();
    void graphicMode();
    void concurrentWritersLoseNothing();
};

namespace {

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // setFileTime() needs an open file, and ReadWrite opens it without cutting off its content.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Changes the stored text behind the helpers' back, as an editor or another process would.
void writeBehindTheBack(const QString &value, const QDateTime &time)
{
    {
        // The store has to be destroyed before the time is set, as its destructor is what writes
        // the file.
        QSettings store(NYX::localSettingsPath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Korvel AG/fieldSizeFactor"), value);
    }
    setModified(NYX::localSettingsPath(), time);
}

} // namespace

void TestSettingsLocal::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // The folder's path depends on the two names, so it can only be cleared after they are set.
    QDir(NYX::settingsDir()).removeRecursively();
}

void TestSettingsLocal::absentKeyReadsMinusOne()
{
    // The text "-1" stands for an absent key. A key stored with an empty text reads back as empty,
    // so the two cases stay distinct.
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("sshport")), QStringLiteral("-1"));
    NYX::writeLocalSetting(QString(), QStringLiteral("sshport"), QStringLiteral("2222"));
    NYX::writeLocalSetting(QString(), QStringLiteral("empty"), QString());
    NYX::writeLocalSetting(QStringLiteral("ssh"), QStringLiteral("keepalive_seconds"), QStringLiteral("45"));
    QVERIFY(QFileInfo::exists(NYX::settingsDir() + QLatin1String("settings-local.ini")));

    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("sshport")), QStringLiteral("2222"));
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("empty")), QString());
    QCOMPARE(NYX::readLocalSetting(QStringLiteral("ssh"), QStringLiteral("keepalive_seconds")),
             QStringLiteral("45"));
    // The key exists in the group "ssh" only; a read without a group must not find it.
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("keepalive_seconds")), QStringLiteral("-1"));

    NYX::removeLocalSetting(QStringLiteral("ssh"), QStringLiteral("keepalive_seconds"));
    QCOMPARE(NYX::readLocalSetting(QStringLiteral("ssh"), QStringLiteral("keepalive_seconds")),
             QStringLiteral("-1"));
    // Removing one key leaves the rest of the file alone.
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("sshport")), QStringLiteral("2222"));
}

void TestSettingsLocal::rowHeight()
{
    // Without a stored height the "-1" of an absent key comes through as a number. A text that is
    // no number, such as "tall" below, gives 0 instead.
    QCOMPARE(NYX::tableRowHeight(), -1);
    NYX::setTableRowHeight(24);
    QCOMPARE(NYX::tableRowHeight(), 24);
    NYX::writeLocalSetting(QString(), QStringLiteral("TableviewRowHeight"), QStringLiteral("tall"));
    QCOMPARE(NYX::tableRowHeight(), 0);
}

// No earlier test may ask for the glow, because the first answer is kept for the rest of the
// process.
void TestSettingsLocal::glowIsReadOncePerProcess()
{
    // The first call of the process reads the stored value; "1" tells a read from a result fixed at off.
    NYX::writeLocalSetting(QString(), QStringLiteral("activeWindowGlow"), QStringLiteral("1"));
    QVERIFY(NYX::activeWindowGlowEnabled());
    // Changed afterwards, the value is not read again.
    NYX::writeLocalSetting(QString(), QStringLiteral("activeWindowGlow"), QStringLiteral("0"));
    QVERIFY(NYX::activeWindowGlowEnabled());
}

void TestSettingsLocal::fieldSizeFactorFollowsTheFile()
{
    // 1.1 is the default. It also replaces stored values that are not above zero or not a number,
    // as -0.5, "wide" and 0 show below.
    QCOMPARE(NYX::fieldSizeFactor(), 1.1);

    // Same size each time: only the modification time tells the cache that the file changed.
    const QDateTime base = QDateTime::currentDateTime().addDays(-2);
    writeBehindTheBack(QStringLiteral("1.25"), base);
    QCOMPARE(NYX::fieldSizeFactor(), 1.25);
    writeBehindTheBack(QStringLiteral("-0.5"), base.addSecs(1));
    QCOMPARE(NYX::fieldSizeFactor(), 1.1);
    writeBehindTheBack(QStringLiteral("wide"), base.addSecs(2));
    QCOMPARE(NYX::fieldSizeFactor(), 1.1);
    writeBehindTheBack(QStringLiteral("0"), base.addSecs(3));
    QCOMPARE(NYX::fieldSizeFactor(), 1.1);

    // A stamp that did not move keeps the cached value (no read on every widget creation).
    writeBehindTheBack(QStringLiteral("1.5"), base.addSecs(4));
    QCOMPARE(NYX::fieldSizeFactor(), 1.5);
    // Same length and same time as the write of 1.5, so the stamp is equal and the cached 1.5 is
    // returned, although the file says 1.7.
    writeBehindTheBack(QStringLiteral("1.7"), base.addSecs(4));
    QCOMPARE(NYX::fieldSizeFactor(), 1.5);

    // Setting the factor through the helper must take effect at once, in the file and in the
    // cached value.
    NYX::setFieldSizeFactor(1.3);
    QCOMPARE(NYX::readLocalSetting(QStringLiteral("Korvel AG"), QStringLiteral("fieldSizeFactor")),
             QStringLiteral("1.3"));
    QCOMPARE(NYX::fieldSizeFactor(), 1.3);
    // The factor is stored with six significant digits, so a third becomes 0.333333.
    NYX::setFieldSizeFactor(1.0 / 3.0);
    QCOMPARE(NYX::readLocalSetting(QStringLiteral("Korvel AG"), QStringLiteral("fieldSizeFactor")),
             QStringLiteral("0.333333"));

    // The stamp itself.
    const QString path = NYX::localSettingsPath();
    setModified(path, base);
    // The time in milliseconds is shifted up by 16 bits and combined with the size. For a size of
    // 100 and a time of 1 that is 65536 ^ 100 = 65636. Below 65536 bytes the two parts do not
    // overlap, so a change in just one of them changes the stamp.
    const qint64 expected = QFileInfo(path).size() ^ (base.toMSecsSinceEpoch() << 16);
    QCOMPARE(NYX::fileStamp(path), expected);
    // A missing file has the stamp -1.
    QCOMPARE(NYX::fileStamp(path + QLatin1String(".missing")), qint64(-1));
}

void TestSettingsLocal::graphicMode_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" = no file
    QTest::addColumn<int>("mode");
    QTest::newRow("missing") << QByteArray("-") << -1;
    QTest::newRow("software") << QByteArray("0") << 0;
    QTest::newRow("hardware") << QByteArray("1") << 1;
    // The content is read as a bare number and not as JSON, in spite of the file's name, so an
    // object gives 0 even with a 1 inside.
    QTest::newRow("no number") << QByteArray("{\"mode\": 1}") << 0;
}

void TestSettingsLocal::graphicMode()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    const QString path = NYX::settingsDir() + QLatin1String("graphic.json");
    // Removes the file of the row before, which the "missing" row would otherwise find. The folder
    // itself is there because earlier tests stored settings in it; QFile creates files but no
    // folders.
    QFile::remove(path);
    if (content != "-") {
        // Leaving this scope closes the file and flushes the content before it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(NYX::readGraphicMode(), mode);
}

void TestSettingsLocal::concurrentWritersLoseNothing()
{
    // settings-local.ini has no lock of its own; separate stores on the file must not lose keys.
    constexpr int kWrites = 100;
    // Both threads use the same key names, k0 to k99, but each in its own group, so they meet in
    // the file and not in a key.
    const auto writer = [](const QString &group) {
        return QThread::create([group] {
            for (int i = 0; i < kWrites; ++i)
                NYX::writeLocalSetting(group, QStringLiteral("k%1").arg(i), QString::number(i));
        });
    };
    std::unique_ptr<QThread> first(writer(QStringLiteral("one")));
    std::unique_ptr<QThread> second(writer(QStringLiteral("two")));
    first->start();
    second->start();
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    for (int i = 0; i < kWrites; ++i) {
        // A lost key would read as "-1" here and fail the comparison.
        QCOMPARE(NYX::readLocalSetting(QStringLiteral("one"), QStringLiteral("k%1").arg(i)),
                 QString::number(i));
        QCOMPARE(NYX::readLocalSetting(QStringLiteral("two"), QStringLiteral("k%1").arg(i)),
                 QString::number(i));
    }
}

QTEST_GUILESS_MAIN(TestSettingsLocal)
#include "tst_settingslocal.moc"
