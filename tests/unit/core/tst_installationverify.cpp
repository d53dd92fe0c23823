// The installation check against a sha256sum manifest.

#include "support/filebytes.h"
#include "core/update/installationverify.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace NYX;

namespace {

// Gives 64 lower-case hex digits, the form in which sha256sum writes a digest.
QByteArray sha(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestInstallationVerify : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds the rows through the _data suffix, so the two names must change together.
    void checksManifestLines_data();
    void checksManifestLines();
    void unreadableFileCountsAsDiffering();
    void missingManifestIsAnError();
};

void TestInstallationVerify::checksManifestLines_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("mismatched");

    // Digest of the contents the test writes to a.txt, so a line pairing it with that name
    // matches.
    const QByteArray a = sha("alpha");
    QTest::newRow("comments only") << QByteArray("# made by the installer\n\n# end\n") << 0 << QStringList()
                                   << QStringList();
    // Covers two blanks, blank and star, and a single blank before the name. The upper-case digest
    // must match as well, and the CR must not become part of the file name.
    QTest::newRow("three separators, CR LF, upper case")
        << (a.toUpper() + "  a.txt\r\n" + sha("beta") + " *lib/b.bin\n" + sha("gamma") + " sub/dir/c.txt\n") << 3
        << QStringList() << QStringList();
    QTest::newRow("star after two blanks") << (a + "  *a.txt\n") << 1 << QStringList() << QStringList();
    // 63 digits are one short of a SHA-256 digest. Such a line is passed over without an error and
    // is not counted.
    QTest::newRow("short hash ignored") << (a.left(63) + "  a.txt\n" + "nohash\n") << 0 << QStringList()
                                        << QStringList();
    QTest::newRow("two blanks in a binary name") << (a + " *two  blanks.txt\n") << 0 << QStringList()
                                                 << QStringList();
    // The count is per manifest line, not per file: gone.txt once and a.txt twice make 3. The
    // later matching line for a.txt does not cancel the earlier mismatch, and a missing file still
    // counts as checked.
    QTest::newRow("missing and differing")
        << (a + "  gone.txt\n" + sha("other") + "  a.txt\n" + a + "  a.txt\n") << 3 << QStringList{"gone.txt"}
        << QStringList{"a.txt"};
}

void TestInstallationVerify::checksManifestLines()
{
    QFETCH(QByteArray, manifest);
    QFETCH(int, checked);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, mismatched);
    // Every row gets a fresh folder with the same three files, so only the manifest varies. The
    // subfolders are not made here; writeFileBytes has to create them.
    QTemporaryDir dir;
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("a.txt")), "alpha"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("lib/b.bin")), "beta"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("sub/dir/c.txt")), "gamma"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("manifest.sha256")), manifest));

    const VerifyResult result = verifyInstallation(dir.path());
    QCOMPARE(result.error, QString());
    QCOMPARE(result.manifestPath, dir.filePath(QStringLiteral("manifest.sha256")));
    QCOMPARE(result.filesChecked, checked);
    QCOMPARE(result.missing, missing);
    QCOMPARE(result.mismatched, mismatched);
    // With no error set, the verdict must follow from the two lists alone.
    QCOMPARE(result.intact(), missing.isEmpty() && mismatched.isEmpty());
}

void TestInstallationVerify::unreadableFileCountsAsDiffering()
{
    // A folder where the file should be cannot be read as one, also not by root.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("locked"))));
    // The digest only has to be well formed, because a folder has no file contents to compare it
    // with.
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("manifest.sha256")), sha("x") + "  locked\n"));
    const VerifyResult result = verifyInstallation(dir.path());
    QCOMPARE(result.filesChecked, 1);
    // The size is checked first, since at(0) on an empty list would abort the run instead of
    // reporting a failure.
    QCOMPARE(result.mismatched.size(), 1);
    // An unreadable entry carries more text in brackets after its name, unlike a plain mismatch,
    // which is the bare name. Only the start is compared, so the wording inside stays open.
    QVERIFY2(result.mismatched.at(0).startsWith(QStringLiteral("locked (")), qPrintable(result.mismatched.at(0)));
    QVERIFY(!result.intact());
}

// Without a manifest nothing can be compared, so the error must name the full path looked for and
// intact() must be false.
void TestInstallationVerify::missingManifestIsAnError()
{
    QTemporaryDir dir;
    const VerifyResult result = verifyInstallation(dir.path());
    QCOMPARE(result.error, QStringLiteral("manifest.sha256 not found: ") + dir.filePath(QStringLiteral("manifest.sha256")));
    QVERIFY(!result.intact());
}

// Needs no display, as this main creates a QCoreApplication. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestInstallationVerify)
#include "tst_installationverify.moc"
