// The older patcher's refresh from the download folder (a loopback HTTP server).

#include "support/filebytes.h"
#include "support/httprecorder.h"

#include "core/settings/localsettings.h"
#include "update/masterupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using NYX::MasterUpdate;

namespace {

// Writes the entries to an archive at path in list order and returns the finished file's bytes. An
// archive or entry that can't be opened gives an empty array, so the caller checks for empty
// before it uses the result.
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries, const QString &path)
{
    {
        // The inner scope ends the writer before the file is read back. close() writes the central
        // directory at the end of the archive, so bytes read earlier would be no complete zip.
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return {};
        for (const auto &[name, data] : entries) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
                return {};
            file.write(data);
            file.close();
        }
        zip.close();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMasterUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installsOnlyAVerifiedSafePackage_data();
    void installsOnlyAVerifiedSafePackage();
    void disabledOrUpToDateFetchesNoPackage_data();
    void disabledOrUpToDateFetchesNoPackage();
};

void TestMasterUpdate::installsOnlyAVerifiedSafePackage_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<bool>("hashMatches");
    QTest::addColumn<bool>("installed");
    QTest::newRow("good") << QStringLiteral("patcher/update.bin") << true << true;
    // The published text is compared with update.ini only; it need not be the package's hash.
    QTest::newRow("published text is no hash of the package") << QStringLiteral("patcher/update.bin") << false
                                                               << true;
    // The bad entry is the second in the archive, behind the harmless first.txt. Expecting no
    // install at all therefore means that a name pointing outside the folder also keeps the good
    // entry from being unpacked.
    QTest::newRow("leaves the folder") << QStringLiteral("../evil") << true << false;
}

void TestMasterUpdate::installsOnlyAVerifiedSafePackage()
{
    QFETCH(QString, entryName);
    QFETCH(bool, hashMatches);
    QFETCH(bool, installed);
    QTemporaryDir root;
    const QString app = root.filePath(QStringLiteral("app"));
    // The application folder must exist before update.ini can be created in it. It lies one level
    // below root, so "../evil" would land at root/evil, inside the temporary directory where the
    // test can look for it.
    QVERIFY(QDir().mkpath(app));
    QFile ini(app + QStringLiteral("/update.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // This differs from both published texts used below, the real SHA-256 and the 64 letters 'a',
    // so an update is due in each row.
    ini.write("old-hash\n");
    ini.close();
    const QByteArray package = zipOf({{QStringLiteral("first.txt"), "1"}, {entryName, "new patcher"}},
                                     root.filePath(QStringLiteral("built.zip")));
    QVERIFY(!package.isEmpty());
    // A SHA-256 in hex has 64 characters, and the replacement has the same length. The two cases
    // differ in content only, not in form.
    const QByteArray hash = hashMatches ? QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()
                                        : QByteArray(64, 'a');
    QFile body(root.filePath(QStringLiteral("package.bin")));
    QVERIFY(body.open(QIODevice::WriteOnly));
    body.write(package);
    // Closing flushes the package to disk before the server is given the file's name.
    body.close();

    HttpRecorder http;
    QVERIFY(http.start({}, {QStringLiteral("/dl/patcherwin.xml 200 ") + QString::fromLatin1(hash),
                            QStringLiteral("/dl/masterwin.zip 200 @file:") + body.fileName()}));

    // Another user's link at the shared temporary name: neither followed nor unpacked.
    QVERIFY(writeFileBytes(root.filePath(QStringLiteral("victim")), "keep me"));
    const QString sharedName = QDir::tempPath() + QStringLiteral("/masterwin.zip");
    // QFile::link fails when the name is already taken, so anything left at the shared name has to
    // go first.
    QFile::remove(sharedName);
    QVERIFY(QFile::link(root.filePath(QStringLiteral("victim")), sharedName));

    NYX::writeLocalSetting(QString(), QStringLiteral("enableLegacyMasterUpdate"), QStringLiteral("1"));
    auto *update = new MasterUpdate;
    update->setApplicationDir(app);
    update->setDownloadFolder(http.url(QStringLiteral("/dl/")).toString());
    // The spy is connected before run() so that it can't miss the signal. wait() needs an emission
    // after this point, which fits here because the download has to go through the event loop.
    QSignalSpy done(update, &MasterUpdate::done);
    update->run();
    QVERIFY(done.wait(20000));
    // In the refused row the file doesn't exist, and the comparison counts on readFileBytes giving
    // an empty array for that.
    QCOMPARE(readFileBytes(app + QStringLiteral("/patcher/update.bin")), installed ? QByteArray("new patcher") : QByteArray());
    QCOMPARE(QFile::exists(app + QStringLiteral("/first.txt")), installed);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("evil"))));
    // After an install the folder holds update.ini, first.txt and patcher, which makes 3. After a
    // refusal only update.ini is left, so 1 also shows that no partly unpacked files remain.
    QCOMPARE(QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), installed ? 3 : 1);
    // The run leaves update.ini alone even when it installs, so the published text isn't stored by
    // this step.
    QCOMPARE(readFileBytes(app + QStringLiteral("/update.ini")), QByteArray("old-hash\n"));
    QCOMPARE(readFileBytes(root.filePath(QStringLiteral("victim"))), QByteArray("keep me"));
    // Removing a link removes the link and not its target. Success also shows that the run left
    // the link in place.
    QVERIFY(QFile::remove(sharedName));
    // The private copy goes with its folder.
    QCOMPARE(QDir::temp().entryList({QStringLiteral("nyx-masterupdate-*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void TestMasterUpdate::disabledOrUpToDateFetchesNoPackage_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("requests");
    // A null string stands for a setting that doesn't exist. The test removes the setting in this
    // row instead of writing an empty value.
    QTest::newRow("absent") << QString() << 0;
    // The value is compared without trimming, so a blank before the 1 leaves the update off and
    // nothing is requested.
    QTest::newRow("blank before 1") << QStringLiteral(" 1") << 0;
    QTest::newRow("true") << QStringLiteral("true") << 0;
    // The one request is for the published text. It equals the stored one, so no second request
    // for the package follows.
    QTest::newRow("same hash, other blanks") << QStringLiteral("1") << 1;
}

void TestMasterUpdate::disabledOrUpToDateFetchesNoPackage()
{
    QFETCH(QString, enabled);
    QFETCH(int, requests);
    QTemporaryDir app;
    QFile ini(app.filePath(QStringLiteral("update.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The stored text has leading blanks and a CR LF, the published one has neither. They count as
    // equal only if the blanks around them are dropped before the comparison.
    ini.write("  abc123\r\n");
    ini.close();
    HttpRecorder http;
    QVERIFY(http.start({}, {QStringLiteral("/dl/patcherwin.xml 200 abc123")}));
    if (enabled.isNull())
        NYX::removeLocalSetting(QString(), QStringLiteral("enableLegacyMasterUpdate"));
    else
        NYX::writeLocalSetting(QString(), QStringLiteral("enableLegacyMasterUpdate"), enabled);
    auto *update = new MasterUpdate;
    update->setApplicationDir(app.path());
    update->setDownloadFolder(http.url(QStringLiteral("/dl/")).toString());
    QSignalSpy done(update, &MasterUpdate::done);
    update->run();
    // With the setting off, done may be emitted inside run(). wait() sees only later emissions and
    // would run into its timeout, so the count is looked at first.
    QVERIFY(done.count() == 1 || done.wait(20000));
    QCOMPARE(http.requests().size(), requests);
}

QTEST_GUILESS_MAIN(TestMasterUpdate)
#include "tst_masterupdate.moc"
