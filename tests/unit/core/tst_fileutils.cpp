/*
 * Runs the file helpers against real files: MD5 digests, the record of files a user has picked,
 * and the folder a file dialog starts in. The tests share one temporary folder and one settings
 * ini, and both outlive a single test. A test that depends on stored folders therefore deletes the
 * settings directory first or writes the key it reads. Expected digests and stored values come
 * from Qt directly, so the helpers are not checked against themselves.
 */
#include "core/files/dialogfolders.h"
#include "core/files/filemd5.h"
#include "core/files/pickedfiles.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestFileUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void md5_data();
    void md5();
    void md5OfSettingsUnderItsMutex();
    void pickedFilesAreMatchedByWhereTheyLead();
    void rememberedFolderFallbacks();
    void startPath_data();
    void startPath();
    void rememberDirectory();

private:
    // Lives as long as the test object and is deleted with its content at the end, so files left
    // by one test are still there for the next.
    QTemporaryDir m_dir;
};

namespace {

// A failed QVERIFY leaves only this helper, not the calling test. The file is closed on return, so
// a caller can read the full content at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Reads through QSettings instead of the helper under test, so the stored key names are checked
// too. A key that does not exist gives an empty string.
QString storedFolder(const QString &key)
{
    return QSettings(NYX::settingsIniPath(), QSettings::IniFormat)
        .value(QStringLiteral("FileDialogs/") + key)
        .toString();
}

} // namespace

void TestFileUtils::initTestCase()
{
    // Qt derives application paths and the default settings store from these two names, so they
    // are set before the first test asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QVERIFY(m_dir.isValid());
}

void TestFileUtils::md5_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" = no file
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("abc") << QByteArray("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    // The content is 300000 NUL bytes. A digest that stopped at the first NUL, or that covered
    // only the first block of a long file, would differ from the one-shot hash.
    QTest::newRow("binary over a buffer")
        << QByteArray(300000, '\0')
        << QString::fromLatin1(
               QCryptographicHash::hash(QByteArray(300000, '\0'), QCryptographicHash::Md5).toHex());
    // The "-" makes md5() skip writing the file, and "-1" is the result expected when there is
    // nothing to hash.
    QTest::newRow("missing") << QByteArray("-") << QStringLiteral("-1");
}

void TestFileUtils::md5()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, digest);
    const QString path = m_dir.filePath(QStringLiteral("hashed.bin"));
    // All rows use the same file name. Without the removal, the "missing" row would hash the
    // 300000 bytes of the row before it.
    QFile::remove(path);
    if (content != "-")
        writeFile(path, content);
    QCOMPARE(NYX::fileMd5Hex(path), digest);
}

void TestFileUtils::md5OfSettingsUnderItsMutex()
{
    // Makes sure the ini exists and has content, whichever tests ran before.
    NYX::writeSettingToIni(QStringLiteral("g"), QStringLiteral("k"), QStringLiteral("v"));
    QFile file(NYX::settingsIniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
    // From here this thread holds the settings mutex, and fileMd5Hex has to finish in that state.
    // Blocking on a non-recursive mutex a second time would hang the test.
    QMutexLocker locker(&NYX::settingsIniMutex());
    QCOMPARE(NYX::fileMd5Hex(NYX::settingsIniPath()), expected);
    QCOMPARE(NYX::fileMd5Hex(NYX::settingsDir()), QStringLiteral("-1")); // a folder is no file
}

void TestFileUtils::pickedFilesAreMatchedByWhereTheyLead()
{
    const QString picked = m_dir.filePath(QStringLiteral("report.pdf"));
    const QString other = m_dir.filePath(QStringLiteral("secret.txt"));
    writeFile(picked, "pdf");
    writeFile(other, "secret");
    // The folder has to exist for "sub/../report.pdf" to lead to a real file, and it serves as the
    // working folder further down.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("sub"))));

    // Asked before the path is remembered, which shows that the later match comes from
    // rememberPickedFile and not from the file merely existing.
    QVERIFY(!NYX::isPickedFile(picked));
    NYX::rememberPickedFile(picked);
    QVERIFY(NYX::isPickedFile(picked));
    QVERIFY(NYX::isPickedFile(m_dir.filePath(QStringLiteral("sub/../report.pdf"))));
    QVERIFY(!NYX::isPickedFile(other));
    // The text begins with the picked path but leads to secret.txt, so comparing path prefixes
    // would wrongly accept it.
    QVERIFY(!NYX::isPickedFile(m_dir.filePath(QStringLiteral("report.pdf/../secret.txt"))));
    QVERIFY(!NYX::isPickedFile(QString()));

    // Relative to the working folder.
    const QString savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("sub"))));
    QVERIFY(NYX::isPickedFile(QStringLiteral("../report.pdf")));
    QVERIFY(!NYX::isPickedFile(QStringLiteral("../secret.txt")));
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QVERIFY(QDir::setCurrent(savedCwd));

    // A link that leads to another file is not the picked file, even under the picked name.
    const QString link = m_dir.filePath(QStringLiteral("sub/link.pdf"));
    QVERIFY(QFile::link(other, link));
    QVERIFY(!NYX::isPickedFile(link));
    // QFile::link does not replace an existing file, so the picked file has to go before a link
    // can take over its name.
    QVERIFY(QFile::remove(picked));
    QVERIFY(QFile::link(other, picked));
    QVERIFY(!NYX::isPickedFile(picked));

    // A save target that does not exist yet is recognised once it has been written.
    const QString target = m_dir.filePath(QStringLiteral("sub/export.csv"));
    NYX::rememberPickedFile(target);
    writeFile(target, "a;b");
    QVERIFY(NYX::isPickedFile(target));
}

// Walks down the chain of fallbacks by deleting the folder that answered last: the purpose's own
// folder, "lastDir", the caller's fallback, the documents folder and finally the home folder.
void TestFileUtils::rememberedFolderFallbacks()
{
    QDir(NYX::settingsDir()).removeRecursively();
    const QString purpose = m_dir.filePath(QStringLiteral("purpose"));
    const QString last = m_dir.filePath(QStringLiteral("last"));
    const QString fallback = m_dir.filePath(QStringLiteral("fallback"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const QString &folder : {purpose, last, fallback})
        QVERIFY(QDir().mkpath(folder));
    // Both keys stay in the ini while their folders are deleted below. The later answers thus
    // depend on whether a stored folder still exists, not on whether a key is present.
    NYX::writeSettingsGroup(QStringLiteral("FileDialogs"),
                            {{QStringLiteral("texteditor"), purpose}, {QStringLiteral("lastDir"), last}});

    QCOMPARE(NYX::lastUsedDirectory(QStringLiteral("texteditor"), fallback), purpose);
    // With an empty purpose there is no key of its own to look up, so "lastDir" answers although
    // the "texteditor" folder still exists.
    QCOMPARE(NYX::lastUsedDirectory(QString(), fallback), last);
    QVERIFY(QDir(purpose).removeRecursively());
    QCOMPARE(NYX::lastUsedDirectory(QStringLiteral("texteditor"), fallback), last);
    QVERIFY(QDir(last).removeRecursively());
    QCOMPARE(NYX::lastUsedDirectory(QStringLiteral("texteditor"), fallback), fallback);
    QVERIFY(QDir(fallback).removeRecursively());
    QVERIFY(QDir().mkpath(documents));
    QCOMPARE(NYX::lastUsedDirectory(QStringLiteral("texteditor"), fallback), documents);
    QVERIFY(QDir(documents).removeRecursively());
    QCOMPARE(NYX::lastUsedDirectory(QStringLiteral("texteditor"), fallback), QDir::homePath());
}

void TestFileUtils::startPath_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("folder"); // "*" = the remembered folder
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain preset") << QStringLiteral("Screenshot.png") << QString() << QStringLiteral("*")
                                  << QStringLiteral("Screenshot.png");
    // The preset is split at its last slash: "/data/out/report.odt" gives the folder "/data/out"
    // and the name "report.odt", and the remembered folder is not used.
    QTest::newRow("preset with folder") << QStringLiteral("/data/out/report.odt") << QString()
                                        << QStringLiteral("/data/out") << QStringLiteral("report.odt");
    // The start directory replaces only the folder part of the preset; the file name is still
    // taken from it.
    QTest::newRow("start directory wins") << QStringLiteral("/data/out/report.odt") << QStringLiteral("/srv")
                                          << QStringLiteral("/srv") << QStringLiteral("report.odt");
    QTest::newRow("nothing given") << QString() << QString() << QStringLiteral("*") << QString();
}

void TestFileUtils::startPath()
{
    QFETCH(QString, preset);
    QFETCH(QString, start);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    const QString remembered = m_dir.filePath(QStringLiteral("remembered"));
    QVERIFY(QDir().mkpath(remembered));
    // Written for each row, so that "*" stands for a known folder regardless of what other tests
    // stored.
    NYX::writeSettingToIni(QStringLiteral("FileDialogs"), QStringLiteral("screenshot"), remembered);
    const NYX::DialogStartPath path =
        NYX::dialogStartPath(QStringLiteral("screenshot"), preset, start, QString());
    QCOMPARE(path.folder, folder == QLatin1String("*") ? remembered : folder);
    QCOMPARE(path.fileName, fileName);
}

void TestFileUtils::rememberDirectory()
{
    // Starts without an ini, so the check below can tell that an empty path stores nothing and
    // does not even create the file.
    QDir(NYX::settingsDir()).removeRecursively();
    NYX::rememberDirectory(QStringLiteral("documents"), QString());
    QVERIFY(!QFile::exists(NYX::settingsIniPath()));

    const QString folder = m_dir.filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    // One call stores the folder twice, under its purpose and under "lastDir".
    NYX::rememberDirectory(QStringLiteral("4gl-opendir"), folder);
    QCOMPARE(storedFolder(QStringLiteral("4gl-opendir")), folder);
    QCOMPARE(storedFolder(QStringLiteral("lastDir")), folder);

    // new-file.txt does not exist, as with a fresh save target; the folder that holds it is stored
    // instead.
    NYX::rememberDirectory(QStringLiteral("documents"),
                           m_dir.filePath(QStringLiteral("chosen/new-file.txt")));
    QCOMPARE(storedFolder(QStringLiteral("documents")), folder);

    // A purpose key that is a corrupt number only moves "lastDir".
    NYX::rememberDirectory(QStringLiteral("0X0"), m_dir.path());
    QCOMPARE(storedFolder(QStringLiteral("0X0")), QString());
    QCOMPARE(storedFolder(QStringLiteral("lastDir")), m_dir.path());
    // Without a purpose only "lastDir" changes. It held m_dir.path() just before, so the new value
    // proves that this call wrote it.
    NYX::rememberDirectory(QString(), folder);
    QCOMPARE(storedFolder(QStringLiteral("lastDir")), folder);
}

// A QCoreApplication is enough here, because nothing in these tests needs a screen.
QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
