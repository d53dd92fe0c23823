// Zip handling of packages: entries that would leave the destination refuse the whole unpack (also in the
// legacy patcher's form), unpacking over existing files, and what packing puts into a package.
#include "core/files/zipunzip.h"

#include "odfpackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Entries = QList<QPair<QString, QByteArray>>;

namespace {

// A file that cannot be opened gives the text "<missing>" instead of an empty array, so a
// comparison can tell an absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Parent folders are made first because QFile creates none. Empty content counts as success, since
// write() then returns 0, equal to the size.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class ZipUnzipTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Qt Test calls this before each test function and each data row. Assigning the new folder
    // destroys the previous QTemporaryDir, which removes its files, so nothing unpacked for one
    // row is there for the next.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void entriesOutsideTheDestinationRefuseTheUnpack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("patcher");
        QTest::newRow("parent folders") << "../../evil.txt" << false;
        // The first ".." cancels "a"; the second leaves out/deep and would give out/evil.txt. The
        // row above climbs two levels, to evil.txt in the temporary folder.
        QTest::newRow("parent inside") << "a/../../evil.txt" << false;
        QTest::newRow("absolute") << "/tmp/evil.txt" << false;
        QTest::newRow("drive") << "C:evil.txt" << false;
        QTest::newRow("backslash") << "sub\\evil.txt" << false;
        QTest::newRow("legacy patcher too") << "../evil.txt" << true;
    }

    void entriesOutsideTheDestinationRefuseTheUnpack()
    {
        QFETCH(QString, name);
        QFETCH(bool, patcher);
        // The harmless entry comes first, so a bad name further back must also keep the entries
        // ahead of it off the disk.
        QVERIFY(OdfPackage::write(m_dir->filePath("p.zip"), Entries{{"first.txt", "1"}, {name, "evil"}}));
        // Two levels deep, so that a name climbing one or two levels still lands inside the
        // temporary folder, where the checks below look for it.
        const QString destination = m_dir->filePath("out/deep");
        ZipUnzip zip;
        QVERIFY(!(patcher ? zip.unzipArchiv(m_dir->path(), "p.zip", destination)
                          : zip.unzip(m_dir->path(), "p.zip", destination)));
        // Nothing at all is written, inside or outside.
        QVERIFY(!QFile::exists(destination + "/first.txt"));
        QVERIFY(!QFile::exists(m_dir->filePath("out/evil.txt")));
        QVERIFY(!QFile::exists(m_dir->filePath("evil.txt")));
        QVERIFY(!QFile::exists("/tmp/evil.txt"));
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "content.xml" << true;
        QTest::newRow("folder") << "META-INF/manifest.xml" << true;
        // Two dots matter as a whole path part, not inside a longer name.
        QTest::newRow("dots in a name") << "a..b/c..txt" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot dot") << ".." << false;
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QTEST(ZipUnzip::isSafeEntryName(name), "safe");
    }

    void unpackingReplacesNamedFilesAndKeepsTheOthers()
    {
        const QString destination = m_dir->filePath("install");
        QVERIFY(writeFile(destination + "/bin/tool", "old"));
        QVERIFY(writeFile(destination + "/keep.txt", "mine"));
        // "bin/" is an entry for a folder that already exists and must not fail the unpack; the
        // third name checks that non-ASCII letters survive the round trip.
        QVERIFY(
            OdfPackage::write(m_dir->filePath("p.zip"),
                              Entries{{"bin/", ""}, {"bin/tool", "new"}, {"Gr\u00fc\u00dfe.txt", "hallo"}}));
        ZipUnzip zip;
        QVERIFY(zip.unzipArchiv(m_dir->path(), "p.zip", destination));
        QCOMPARE(readFile(destination + "/bin/tool"), QByteArray("new"));
        QCOMPARE(readFile(destination + "/keep.txt"), QByteArray("mine"));
        QCOMPARE(readFile(destination + QStringLiteral("/Gr\u00fc\u00dfe.txt")), QByteArray("hallo"));
        // writeFile() asks for no execute permission, so on Unix the bit has to come from the
        // unpack.
        QVERIFY(QFileInfo(destination + "/bin/tool").permissions() & QFileDevice::ExeOwner);
    }

    void aFileThatCannotBeWrittenFailsTheUnpack()
    {
        const QString destination = m_dir->filePath("install");
        // A folder where the archive has a file.
        QVERIFY(QDir().mkpath(destination + "/busy/inner"));
        QVERIFY(OdfPackage::write(m_dir->filePath("p.zip"), Entries{{"busy", "file"}}));
        ZipUnzip zip;
        QVERIFY(!zip.unzip(m_dir->path(), "p.zip", destination));
    }

    // A zip bomb: entries that inflate far beyond their compressed size or beyond the bound of the
    // whole unpack. Nothing of the entry is left, the file it would replace stays.
    void inflationBeyondItsBoundsFailsTheUnpack_data()
    {
        QTest::addColumn<Entries>("entries");
        const QByteArray blanks(64 << 20, ' ');
        QTest::newRow("one entry inflating 64 MiB of blanks")
            << Entries{{"mimetype", "x"}, {"content.xml", "<c>" + blanks + "</c>"}};
        QTest::newRow("small entries then a bomb")
            << Entries{{"a.xml", "<a/>"}, {"b.xml", "<b/>"}, {"content.xml", blanks}};
    }

    void inflationBeyondItsBoundsFailsTheUnpack()
    {
        QFETCH(Entries, entries);
        const QString destination = m_dir->filePath("work");
        QVERIFY(writeFile(destination + "/content.xml", "before"));
        QVERIFY(OdfPackage::write(m_dir->filePath("bomb.ods"), entries));
        // Confirms the premise: 64 MiB packed into less than 1 MiB, so the package inflates more
        // than 64 times.
        QVERIFY(QFileInfo(m_dir->filePath("bomb.ods")).size() < (1 << 20));
        ZipUnzip zip;
        QVERIFY(!zip.unzip(m_dir->path(), "bomb.ods", destination));
        QCOMPARE(readFile(destination + "/content.xml"), QByteArray("before"));
        // Hidden files are listed too, so a partial file under a dotted name would be found. Small
        // entries unpacked before the bomb may remain.
        const QStringList left = QDir(destination).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            QVERIFY2(QFileInfo(destination + '/' + name).size() < (2 << 20), qPrintable(name));
    }

    void ordinaryPackagesStayWithinTheBounds()
    {
        // Well compressible XML of an ordinary template: some hundred KiB, inflating about 20 times.
        QByteArray rows;
        // Each row has 74 fixed characters plus the digits of i, about 1.57 million bytes in all,
        // which must pass the bounds that stop the 64 MiB entries.
        for (int i = 0; i < 20000; ++i)
            rows += "<table:table-row><table:table-cell>@F" + QByteArray::number(i) +
                    "</table:table-cell></table:table-row>";
        QVERIFY(
            OdfPackage::write(m_dir->filePath("t.ods"), Entries{{"mimetype", "x"}, {"content.xml", rows}}));
        ZipUnzip zip;
        QVERIFY(zip.unzip(m_dir->path(), "t.ods", m_dir->filePath("work")));
        QCOMPARE(readFile(m_dir->filePath("work/content.xml")), rows);
    }

    void packing()
    {
        const QString package = m_dir->filePath("work/Liste");
        QVERIFY(writeFile(package + "/styles.xml", "<s/>"));
        QVERIFY(writeFile(package + "/mimetype", "application/vnd.oasis.opendocument.spreadsheet"));
        QVERIFY(writeFile(package + "/content.xml", "<c/>"));
        QVERIFY(writeFile(package + "/Configurations2/accelerator/current.xml", ""));
        QVERIFY(writeFile(package + "/Pictures/MERL_Template.ods", "left out"));
        QVERIFY(writeFile(package + "/MERL_Template.ods", "left out"));
        QVERIFY(writeFile(package + "/META-INF/manifest.xml", "<m/>"));
        ZipUnzip zip;
        // Of the target path just the file name counts: the result appears as result.ods in the
        // work folder given first.
        QVERIFY(zip.zipArchiv(m_dir->filePath("work"), "Liste", "C:/elsewhere/result.ods"));
        const QString archive = m_dir->filePath("work/result.ods");
        // "mimetype" leads and the others follow sorted without regard to case ("content.xml"
        // before "META-INF"). The empty current.xml is kept, while MERL_Template.ods is left out
        // at the top as well as in Pictures.
        QCOMPARE(OdfPackage::entryNames(archive),
                 (QStringList{"mimetype", "Configurations2/accelerator/current.xml", "content.xml",
                              "META-INF/manifest.xml", "styles.xml"}));
        // A zip local file header has 30 fixed bytes before the name, so the first entry's name
        // starts at offset 30 and takes 8 bytes.
        QCOMPARE(readFile(archive).mid(30, 8), QByteArray("mimetype"));
        QVERIFY(!zip.zipArchiv(m_dir->filePath("work"), "Missing", "x.ods"));
    }
};

QTEST_GUILESS_MAIN(ZipUnzipTest)
#include "tst_zipunzip.moc"
