/*
 * Exercises the helpers around settings.ini: single values, whole groups, raw bytes, the last sort
 * order, clearing, logging and writing from two threads. The tests either write through NYX and
 * inspect the file with a separate QSettings, or plant contents with writeRaw() and read them
 * through NYX. Much of it turns on group names: writes use a name reduced to ASCII, while reads
 * try that name first and then the name as given. The settings folder is removed before each test,
 * so each one builds its file from nothing.
 */
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"

#include "support/stderrcapture.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <QTest>
#include <QThread>

// The _data slots supply rows to the slot of the same name, and init() runs before each row as
// well. A row can therefore expect to find only the groups it wrote itself.
class TestSettingsIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void fileLivesInTheSettingsFolder();
    void roundTripsTextsAndBytes();
    void groupNames_data();
    void groupNames();
    void umlautGroupsFallBackToTheRawName();
    void groupReadPrefersNonEmptyValues();
    void emptyWriteLeavesMissingFileMissing();
    void unchangedWriteLeavesFileUntouched();
    void keySetReplacesMarkedKeys();
    void lastSort_data();
    void lastSort();
    void clearAndReset();
    void lookupLogListsGroups();
    void concurrentWritersLoseNothing();
};

namespace {

// Writes a group exactly as given, bypassing the encoding (as older versions stored it).
void writeRaw(const QString &group, const QHash<QString, QString> &values)
{
    // The store is a local object, so its destructor has written the file by the time the function
    // returns and NYX reads it. Other groups and keys in the file stay, which lets a test build up
    // several groups by repeated calls. A slash in a key, as in "marked/setAutoExpanded", opens a
    // subgroup for QSettings.
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    store.beginGroup(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.endGroup();
}

QStringList groupsOnDisk()
{
    // Lists top-level groups only; a key stored outside any group does not show up here.
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    return store.childGroups();
}

} // namespace

void TestSettingsIni::initTestCase()
{
    // The lookup log switch is read once per process, so it is set before the first read.
    qputenv("NYX_MDI_SETTINGS_LOG", "");
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // init() deletes this folder with all its contents, so the path is checked first. When
    // initTestCase() fails, Qt Test runs none of the tests and nothing is deleted.
    QVERIFY(NYX::settingsDir().startsWith(QDir::homePath()));
}

void TestSettingsIni::init()
{
    // Takes settings-local.ini along too, since it lies in the same folder. A folder that is not
    // there is no error.
    QDir(NYX::settingsDir()).removeRecursively();
}

void TestSettingsIni::fileLivesInTheSettingsFolder()
{
    // The path ends in a slash, which is why callers append a file name directly. Asking for the
    // path must not create the folder; the first write does that.
    QVERIFY(NYX::settingsDir().endsWith(QLatin1String("/NYX - Korvel Desktop Client/.nyx/")));
    QVERIFY(!QFileInfo::exists(NYX::settingsDir()));
    NYX::writeSettingToIni(QStringLiteral("kunde"), QStringLiteral("width"), QStringLiteral("640"));
    QVERIFY(QFileInfo::exists(NYX::settingsDir() + QLatin1String("settings.ini")));
}

void TestSettingsIni::roundTripsTextsAndBytes()
{
    // Nothing is stored yet: the plain read gives an empty text, the other one hands back the
    // default it was given.
    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("kunde"), QStringLiteral("width")), QString());
    QCOMPARE(
        NYX::readSettingsWithDefault(QStringLiteral("kunde"), QStringLiteral("width"), QStringLiteral("7")),
        QStringLiteral("7"));

    // The explicit length keeps the leading zero byte, at which a plain C string would end. Three
    // escaped bytes, eight characters and the literal's closing zero make 12.
    const QByteArray state("\x00\x01\xff header\n", 12);
    // Mixes the cases that could get lost in the text format: a number that comes back as text, a
    // text with a comma that must not turn into a list, and binary data under a key with a slash.
    NYX::writeSettingsGroup(QStringLiteral("kunde"), {{QStringLiteral("width"), 640},
                                                      {QStringLiteral("note"), QStringLiteral("a, b")},
                                                      {QStringLiteral("grid/state"), state}});
    // An empty group name addresses a key outside all groups. It must not be counted among the
    // three keys of "kunde" below.
    NYX::writeSettingToIni(QString(), QStringLiteral("a4gl_version"), QStringLiteral("7.51"));

    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("kunde"), QStringLiteral("width")),
             QStringLiteral("640"));
    QCOMPARE(
        NYX::readSettingsWithDefault(QStringLiteral("kunde"), QStringLiteral("width"), QStringLiteral("7")),
        QStringLiteral("640"));
    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("kunde"), QStringLiteral("note")),
             QStringLiteral("a, b"));
    QCOMPARE(NYX::readSettingsBytes(QStringLiteral("kunde"), QStringLiteral("grid/state")), state);
    QCOMPARE(NYX::readSettingsFromIni(QString(), QStringLiteral("a4gl_version")), QStringLiteral("7.51"));

    const QHash<QString, QString> group = NYX::readSettingsGroup(QStringLiteral("kunde"));
    QCOMPARE(group.size(), 3);
    QCOMPARE(group.value(QStringLiteral("width")), QStringLiteral("640"));
    QVERIFY(group.contains(QStringLiteral("grid/state")));
    // One read gives the texts and a binary value; that value is not among the texts.
    QByteArray bytes("stale");
    const QHash<QString, QString> withBytes =
        NYX::readSettingsGroup(QStringLiteral("kunde"), QStringLiteral("grid/state"), &bytes);
    QCOMPARE(bytes, state);
    QCOMPARE(withBytes.keys().size(), 2);
    QCOMPARE(withBytes.value(QStringLiteral("note")), QStringLiteral("a, b"));
    // The array still holds the state from the call before, so an absent key has to empty it and
    // not leave old bytes to the caller.
    NYX::readSettingsGroup(QStringLiteral("kunde"), QStringLiteral("grid/missing"), &bytes);
    QVERIFY(bytes.isEmpty());
    const QString keyList = NYX::settingsGroupKeys(QStringLiteral("kunde"));
    QVERIFY(keyList.endsWith(QLatin1Char('|')));
    // Each key is followed by a bar, as in "note|width|". Without dropping the last bar, split()
    // would add an empty entry. The keys are sorted because their order is not part of what is
    // checked.
    QStringList keys = keyList.chopped(1).split(QLatin1Char('|'));
    keys.sort();
    QCOMPARE(keys,
             (QStringList{QStringLiteral("grid/state"), QStringLiteral("note"), QStringLiteral("width")}));
    // An unknown group gives an empty text, without even a bar.
    QCOMPARE(NYX::settingsGroupKeys(QStringLiteral("nothing")), QString());

    // A hand-edited value with unquoted commas is not lost.
    {
        // The file has to be closed before the read below, since only then is the appended section
        // sure to be on disk.
        QFile file(NYX::settingsIniPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("[edited]\nlist=a,b\n");
    }
    // QSettings parses an unquoted a,b as a list of two, and toString() on such a list gives an
    // empty text. The expected result shows the entries joined again, with a blank after the comma
    // that the file did not have.
    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("edited"), QStringLiteral("list")),
             QStringLiteral("a, b"));
}

void TestSettingsIni::groupNames_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("encoded");
    // Plain ASCII passes unchanged, including the underscore and the double hyphen that separates
    // a context from the name behind it.
    QTest::newRow("ascii") << QStringLiteral("FIBU_01--kunde") << QStringLiteral("FIBU_01--kunde");
    // Umlauts become two letters, so the encoded name can be longer than the group: "Größe" has
    // five letters, "Groesse" seven.
    QTest::newRow("umlauts") << QStringLiteral("Übersicht Größe äöü ÄÖ")
                             << QStringLiteral("Uebersicht Groesse aeoeue AeOe");
    QTest::newRow("accents") << QStringLiteral("éèêàâùûôîïç") << QStringLiteral("eeeaauuoiic");
    // A character without an ASCII counterpart is replaced by an underscore, not dropped.
    QTest::newRow("euro sign") << QStringLiteral("Preis€") << QStringLiteral("Preis_");
    // This character takes two UTF-16 units in a QString and must still give one underscore, not
    // two.
    QTest::newRow("outside BMP") << QStringLiteral("a\U0001F600b") << QStringLiteral("a_b");
}

void TestSettingsIni::groupNames()
{
    QFETCH(QString, group);
    QFETCH(QString, encoded);
    QCOMPARE(NYX::asciiGroupName(group), encoded);
    NYX::writeSettingToIni(group, QStringLiteral("k"), QStringLiteral("v"));
    // The list must hold the encoded name alone; a second entry would mean that the write also
    // used the name as given.
    QCOMPARE(groupsOnDisk(), QStringList{encoded});
    // Callers keep using the original name, as reads encode it in the same way as writes.
    QCOMPARE(NYX::readSettingsFromIni(group, QStringLiteral("k")), QStringLiteral("v"));
}

void TestSettingsIni::umlautGroupsFallBackToTheRawName()
{
    const QString raw = QStringLiteral("Übersicht");
    // Plants the group under its unencoded name only. The four kinds of read below, for text,
    // bytes, group and key list, must each find it there.
    writeRaw(raw, {{QStringLiteral("posX"), QStringLiteral("12")},
                   {QStringLiteral("marked/setAutoExpanded"), QStringLiteral("1")}});
    QCOMPARE(NYX::readSettingsFromIni(raw, QStringLiteral("posX")), QStringLiteral("12"));
    QCOMPARE(NYX::readSettingsBytes(raw, QStringLiteral("posX")), QByteArray("12"));
    QCOMPARE(NYX::readSettingsGroup(raw).value(QStringLiteral("posX")), QStringLiteral("12"));
    // Checks for one key instead of the full text, since the group holds a second key and the
    // order is left open.
    QVERIFY(NYX::settingsGroupKeys(raw).contains(QLatin1String("posX|")));

    // Writes go to the encoded group alone. From here on "Uebersicht" holds 30 and answers the
    // reads, while the old 12 stays untouched under the raw name.
    NYX::writeSettingToIni(raw, QStringLiteral("posX"), QStringLiteral("30"));
    QCOMPARE(NYX::readSettingsFromIni(raw, QStringLiteral("posX")), QStringLiteral("30"));
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Uebersicht/posX")).toString(), QStringLiteral("30"));
    QCOMPARE(store.value(raw + QStringLiteral("/posX")).toString(), QStringLiteral("12"));
    // Once the encoded group has keys, the key list comes from it alone.
    QCOMPARE(NYX::settingsGroupKeys(raw), QStringLiteral("posX|"));
}

void TestSettingsIni::groupReadPrefersNonEmptyValues()
{
    const QString raw = QStringLiteral("Übersicht");
    // Covers the three ways two groups can overlap: "a" is empty in the encoded group, "b" is
    // filled in both and "c" exists only in the raw one. They resolve to raw-a, enc-b and raw-c,
    // so an empty encoded value does not hide a filled raw one.
    writeRaw(raw, {{QStringLiteral("a"), QStringLiteral("raw-a")},
                   {QStringLiteral("b"), QStringLiteral("raw-b")},
                   {QStringLiteral("c"), QStringLiteral("raw-c")}});
    writeRaw(QStringLiteral("Uebersicht"),
             {{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QStringLiteral("enc-b")}});
    const QHash<QString, QString> group = NYX::readSettingsGroup(raw);
    QCOMPARE(group.value(QStringLiteral("a")), QStringLiteral("raw-a"));
    QCOMPARE(group.value(QStringLiteral("b")), QStringLiteral("enc-b"));
    QCOMPARE(group.value(QStringLiteral("c")), QStringLiteral("raw-c"));
    QCOMPARE(NYX::readSettingsFromIni(raw, QStringLiteral("a")), QStringLiteral("raw-a"));
    QCOMPARE(NYX::readSettingsFromIni(raw, QStringLiteral("b")), QStringLiteral("enc-b"));
    // The same for the bytes of one key read with the group.
    QByteArray bytes;
    NYX::readSettingsGroup(raw, QStringLiteral("a"), &bytes);
    QCOMPARE(bytes, QByteArray("raw-a"));
    const QHash<QString, QString> withBytes = NYX::readSettingsGroup(raw, QStringLiteral("b"), &bytes);
    QCOMPARE(bytes, QByteArray("enc-b"));
    QCOMPARE(withBytes.value(QStringLiteral("a")), QStringLiteral("raw-a"));
    // The key "b" exists in both groups. Leaving it out of the texts must cover both, or the raw
    // value would slip back in.
    QVERIFY(!withBytes.contains(QStringLiteral("b")));
}

void TestSettingsIni::emptyWriteLeavesMissingFileMissing()
{
    // With nothing to store, neither the file nor the folder may appear. The same goes for
    // clearing a file that does not exist, which reports 0 dropped settings.
    NYX::writeSettingsGroup(QStringLiteral("kunde"), {});
    QVERIFY(!QFileInfo::exists(NYX::settingsIniPath()));
    QVERIFY(!QFileInfo::exists(NYX::settingsDir()));
    QCOMPARE(NYX::clearSettingsIni(), 0);
    QVERIFY(!QFileInfo::exists(NYX::settingsIniPath()));
}

void TestSettingsIni::unchangedWriteLeavesFileUntouched()
{
    // The settings hash of the server synchronisation follows size and time of the file.
    NYX::writeSettingsGroup(QStringLiteral("kunde"), {{QStringLiteral("width"), QStringLiteral("640")},
                                                      {QStringLiteral("height"), 480}});
    // Three days back, so that a rewrite stands out clearly, however coarse the file times are.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(NYX::settingsIniPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The same values with the types swapped: the width was stored as text and is now a number,
    // the height the other way round. The comparison has to go by stored text, or this call would
    // rewrite the file.
    NYX::writeSettingsGroup(QStringLiteral("kunde"), {{QStringLiteral("width"), 640},
                                                      {QStringLiteral("height"), QStringLiteral("480")}});
    QCOMPARE(QFileInfo(NYX::settingsIniPath()).lastModified(), old);
    // From 640 to 641 the length stays the same, so the decision to write must look at the
    // content.
    NYX::writeSettingToIni(QStringLiteral("kunde"), QStringLiteral("width"), QStringLiteral("641"));
    QVERIFY(QFileInfo(NYX::settingsIniPath()).lastModified() > old);
}

void TestSettingsIni::keySetReplacesMarkedKeys()
{
    const QString raw = QStringLiteral("Menü--tree");
    // Keys that end in the marker are replaced as a set, in the raw and the encoded group alike.
    // The others, posX here and width below, have to survive.
    writeRaw(raw, {{QStringLiteral("old/setAutoExpanded"), QStringLiteral("1")},
                   {QStringLiteral("posX"), QStringLiteral("5")}});
    writeRaw(QStringLiteral("Menue--tree"), {{QStringLiteral("a/setAutoExpanded"), QStringLiteral("1")},
                                             {QStringLiteral("b/setAutoExpanded"), QStringLiteral("1")},
                                             {QStringLiteral("width"), QStringLiteral("300")}});
    // Of the old marked keys, "a" is missing from the new set and goes, "b" stays and "c" is
    // added. "old" goes from the raw group, where it would otherwise come back through the
    // fallback of later reads.
    NYX::writeSettingsKeySet(raw, QStringLiteral("setAutoExpanded"),
                             {{QStringLiteral("b/setAutoExpanded"), QStringLiteral("1")},
                              {QStringLiteral("c/setAutoExpanded"), QStringLiteral("1")}});
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Menue--tree"));
    QStringList encodedKeys = store.allKeys();
    encodedKeys.sort();
    QCOMPARE(encodedKeys, (QStringList{QStringLiteral("b/setAutoExpanded"),
                                       QStringLiteral("c/setAutoExpanded"), QStringLiteral("width")}));
    // QSettings nests groups, so without this the next beginGroup() would look inside
    // "Menue--tree".
    store.endGroup();
    store.beginGroup(raw);
    QCOMPARE(store.allKeys(), QStringList{QStringLiteral("posX")});
}

void TestSettingsIni::lastSort_data()
{
    QTest::addColumn<QStringList>("groups"); // "group|indicator|index|time", time "-" = absent
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("indicator");

    // The numbers and texts expected here are the start values of lastSort(): when nothing is
    // found, both output arguments stay as they were.
    QTest::newRow("nothing stored") << QStringList{QStringLiteral("other|ASC|3|9")} << false << -7
                                    << QStringLiteral("untouched");
    // Of the times 100, 300 and 200 the highest wins. "xkunde" has 999 but is passed over, because
    // a group counts only if it is the name itself or ends in "--" and the name.
    QTest::newRow("newest context wins")
        << QStringList{QStringLiteral("kunde|ASC|1|100"), QStringLiteral("FIBU--kunde|DESC|2|300"),
                       QStringLiteral("LAGER--kunde|ASC|3|200"), QStringLiteral("xkunde|DESC|9|999")}
        << true << 2 << QStringLiteral("DESC");
    // Both carry time 50, and the plain group wins although it is written second.
    QTest::newRow("tie keeps the first visited")
        << QStringList{QStringLiteral("A--kunde|ASC|4|50"), QStringLiteral("kunde|DESC|5|50")} << true << 5
        << QStringLiteral("DESC");
    // The group without an indicator is skipped despite its high time. The remaining one has no
    // time at all and can still be chosen.
    QTest::newRow("empty indicator is never chosen")
        << QStringList{QStringLiteral("kunde|ASC|1|-"), QStringLiteral("NEU--kunde||8|99999")} << true << 1
        << QStringLiteral("ASC");
    // An index that cannot be read as a number gives column 0, and the sort still counts as found.
    QTest::newRow("column that is no number")
        << QStringList{QStringLiteral("B--kunde|DESC|x|1")} << true << 0 << QStringLiteral("DESC");
}

void TestSettingsIni::lastSort()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, found);
    QFETCH(int, column);
    QFETCH(QString, indicator);
    for (const QString &spec : groups) {
        // split() keeps empty parts, so "NEU--kunde||8|99999" also gives four and the fixed
        // indexes below hold.
        const QStringList parts = spec.split(QLatin1Char('|'));
        QHash<QString, QString> values{{QStringLiteral("sortIndicator"), parts.at(1)},
                                       {QStringLiteral("sortLogicalIndex"), parts.at(2)}};
        if (parts.at(3) != QLatin1String("-"))
            values.insert(QStringLiteral("sortUpdatedAt"), parts.at(3));
        writeRaw(parts.at(0), values);
    }
    int gotColumn = -7;
    QString gotIndicator = QStringLiteral("untouched");
    QCOMPARE(NYX::readLastSort(QStringLiteral("kunde"), gotColumn, gotIndicator), found);
    QCOMPARE(gotColumn, column);
    QCOMPARE(gotIndicator, indicator);
    // The overload without output arguments must give the same answer.
    QCOMPARE(NYX::readLastSort(QStringLiteral("kunde")), found);
}

void TestSettingsIni::clearAndReset()
{
    NYX::writeSettingsGroup(QStringLiteral("a"), {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}});
    NYX::writeSettingToIni(QStringLiteral("b"), QStringLiteral("z"), QStringLiteral("3"));
    // Counts keys across all groups: two in "a" and one in "b".
    QCOMPARE(NYX::clearSettingsIni(), 3);
    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("a"), QStringLiteral("x")), QString());

    NYX::writeSettingsGroup(QStringLiteral("a"), {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}});
    QVERIFY(!NYX::screenFormsResetPending());
    // Created just before the reset, so that only its message is caught.
    StderrCapture capture;
    QCOMPARE(NYX::resetSettingsIni(), 2);
    QCOMPARE(capture.lines(),
             QStringList{QStringLiteral("NYX::resetSettingsIni: dropped 2 settings, screenFormsReset=1")});
    QVERIFY(NYX::screenFormsResetPending());
    // The mark for the pending reset is not among the settings here; it is kept in the local
    // store, where a reset of settings.ini does not wipe it.
    QCOMPARE(QSettings(NYX::settingsIniPath(), QSettings::IniFormat).allKeys(), QStringList());
    NYX::clearScreenFormsReset();
    QVERIFY(!NYX::screenFormsResetPending());
    // Clearing the mark writes "0" and does not remove the key, as an absent key would read as
    // "-1".
    QCOMPARE(NYX::readLocalSetting(QString(), QStringLiteral("screenFormsReset")), QStringLiteral("0"));
}

void TestSettingsIni::lookupLogListsGroups()
{
    writeRaw(QStringLiteral("Korvel AG"), {{QStringLiteral("posX"), QStringLiteral("1")}});
    writeRaw(QStringLiteral("FIBU--Uebersicht"), {{QStringLiteral("posX"), QStringLiteral("2")}});
    {
        // Neither lookup may print anything. The first asks for posX in another group, the second
        // asks the logged group for another key, so both group and key decide whether a lookup is
        // logged.
        StderrCapture capture;
        NYX::readSettingsFromIni(QStringLiteral("Korvel AG"), QStringLiteral("posX"));
        NYX::readSettingsFromIni(QStringLiteral("FIBU--Übersicht"), QStringLiteral("width"));
        QCOMPARE(capture.lines(), QStringList());
    }
    StderrCapture capture;
    QCOMPARE(NYX::readSettingsFromIni(QStringLiteral("FIBU--Übersicht"), QStringLiteral("posX")),
             QStringLiteral("2"));
    // The message names the group as asked for and as encoded, then the groups found in the file.
    // The FIBU group is listed first although it was written second.
    QCOMPARE(capture.lines(),
             (QStringList{QStringLiteral("NYX::readSettingsFromIni - Looking for group='FIBU--Übersicht' "
                                         "(encoded='FIBU--Uebersicht')"),
                          QStringLiteral("  All 2 groups in INI:"), QStringLiteral("    'FIBU--Uebersicht'"),
                          QStringLiteral("    'Korvel AG'")}));
}

void TestSettingsIni::concurrentWritersLoseNothing()
{
    constexpr int kWrites = 150;
    const auto writer = [](const QString &prefix) {
        // create() returns a thread that is not yet running and belongs to the caller. The prefix
        // is captured by copy because the lambda outlives this call.
        return QThread::create([prefix] {
            for (int i = 0; i < kWrites; ++i)
                NYX::writeSettingToIni(QStringLiteral("threads"), prefix + QString::number(i),
                                       QString::number(i));
        });
    };
    // Both threads write to the same group under different prefixes. If one wrote back a state
    // read before the other's last write, keys would vanish.
    std::unique_ptr<QThread> first(writer(QStringLiteral("a")));
    std::unique_ptr<QThread> second(writer(QStringLiteral("b")));
    first->start();
    second->start();
    // The GUI thread reads meanwhile, as windows do while a sync runs.
    for (int i = 0; i < 50; ++i)
        NYX::readSettingsGroup(QStringLiteral("threads"));
    // wait() gives false after a minute, so a deadlock between the writers fails the check. Both
    // have to end before the final read.
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    const QHash<QString, QString> group = NYX::readSettingsGroup(QStringLiteral("threads"));
    // Two times 150 makes 300 keys. The loop below checks the values too, since a right count
    // alone would not show mixed-up ones.
    QCOMPARE(group.size(), 2 * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        QCOMPARE(group.value(QStringLiteral("a") + QString::number(i)), QString::number(i));
        QCOMPARE(group.value(QStringLiteral("b") + QString::number(i)), QString::number(i));
    }
}

QTEST_GUILESS_MAIN(TestSettingsIni)
#include "tst_settingsini.moc"
