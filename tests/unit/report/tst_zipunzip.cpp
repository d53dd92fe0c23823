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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void entriesOutsideTheDestinationRefuseTheUnpack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("patcher");
        QTest::newRow("parent folders") << "../../evil.txt" << false;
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
        QVERIFY(OdfPackage::write(m_dir->filePath("p.zip"), Entries{{"first.txt", "1"}, {name, "evil"}}));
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
        QVERIFY(
            OdfPackage::write(m_dir->filePath("p.zip"),
                              Entries{{"bin/", ""}, {"bin/tool", "new"}, {"Gr\u00fc\u00dfe.txt", "hallo"}}));
        ZipUnzip zip;
        QVERIFY(zip.unzipArchiv(m_dir->path(), "p.zip", destination));
        QCOMPARE(readFile(destination + "/bin/tool"), QByteArray("new"));
        QCOMPARE(readFile(destination + "/keep.txt"), QByteArray("mine"));
        QCOMPARE(readFile(destination + QStringLiteral("/Gr\u00fc\u00dfe.txt")), QByteArray("hallo"));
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
        QVERIFY(zip.zipArchiv(m_dir->filePath("work"), "Liste", "C:/elsewhere/result.ods"));
        const QString archive = m_dir->filePath("work/result.ods");
        QCOMPARE(OdfPackage::entryNames(archive),
                 (QStringList{"mimetype", "Configurations2/accelerator/current.xml", "content.xml",
                              "META-INF/manifest.xml", "styles.xml"}));
        QCOMPARE(readFile(archive).mid(30, 8), QByteArray("mimetype"));
        QVERIFY(!zip.zipArchiv(m_dir->filePath("work"), "Missing", "x.ods"));
    }
};

QTEST_GUILESS_MAIN(ZipUnzipTest)
#include "tst_zipunzip.moc"
