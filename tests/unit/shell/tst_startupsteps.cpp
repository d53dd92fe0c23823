/*
 * Checks the small steps taken at program start: recognising the verify option, choosing the Qt
 * Quick backend, the scale factor and the listening port, repairing settings.ini and clearing old
 * style files. The choices for the option, the scale factor and the port are tested as plain
 * functions over tables of inputs. The other steps act on the real environment variable, settings
 * path and temporary folder, so those tests first put them into a known state and then compare
 * what is left.
 */
#include "core/settings/settingsdir.h"
#include "core/startup/settingsrepair.h"
#include "core/startup/startupenvironment.h"
#include "core/startup/tempstylefiles.h"

#include "support/stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Creates the missing parent folders first, because QFile does not. A failed open marks the
// running test as failed but returns from this helper only.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A missing file reads as empty, so a caller that must tell the two apart has to check for
// existence itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStartupSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verifyOptionIsExact_data();
    void verifyOptionIsExact();
    void quickBackendDefaultsToSoftware();
    void scaleFactorSource_data();
    void scaleFactorSource();
    void listenPortRange_data();
    void listenPortRange();
    void corruptSettingsIniIsRewritten();
    void leftoverStyleFilesAreRemoved();
};

void TestStartupSteps::verifyOptionIsExact_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("verify");
    QTest::newRow("alone") << QStringList{u"--verify"_s} << true;
    QTest::newRow("after other options") << QStringList{u"-p"_s, u"2000"_s, u"-D"_s, u"--verify"_s} << true;
    QTest::newRow("capital V") << QStringList{u"--Verify"_s} << false;
    QTest::newRow("single dash") << QStringList{u"-verify"_s} << false;
    QTest::newRow("with a value") << QStringList{u"--verify=1"_s} << false;
    QTest::newRow("none") << QStringList() << false;
}

void TestStartupSteps::verifyOptionIsExact()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, verify);
    // storage owns the characters that argv points at, so it has to outlive the call. argv has no
    // closing null pointer, which leaves argc as the only bound: four arguments give argc 5.
    std::vector<QByteArray> storage{QByteArray("NYX5")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    QCOMPARE(NYX::hasVerifyOption(int(argv.size()), argv.data()), verify);
    // The program name itself never counts.
    char verifyName[] = "--verify";
    char *onlyName[] = {verifyName};
    QVERIFY(!NYX::hasVerifyOption(1, onlyName));
}

void TestStartupSteps::quickBackendDefaultsToSoftware()
{
    qunsetenv("QT_QUICK_BACKEND");
    NYX::defaultQuickBackendToSoftware();
    QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
    // A variable that is set but empty counts as unset and gets the default, while "rhi" below is
    // kept.
    qputenv("QT_QUICK_BACKEND", "");
    NYX::defaultQuickBackendToSoftware();
    QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
    qputenv("QT_QUICK_BACKEND", "rhi");
    NYX::defaultQuickBackendToSoftware();
    QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("rhi"));
    qunsetenv("QT_QUICK_BACKEND");
}

void TestStartupSteps::scaleFactorSource_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("factor");
    QTest::newRow("environment wins") << QByteArray("1.5") << u"2"_s << QByteArray("1.5");
    QTest::newRow("environment auto is copied") << QByteArray("auto") << u"2"_s << QByteArray("auto");
    QTest::newRow("display setting") << QByteArray() << u"1.25"_s << QByteArray("1.25");
    // Only the display setting's lower-case "auto" means no factor. From the environment "auto" is
    // passed on, and "Auto" passes from either source because the comparison is case-sensitive.
    QTest::newRow("display auto means none") << QByteArray() << u"auto"_s << QByteArray();
    QTest::newRow("display Auto is copied") << QByteArray() << u"Auto"_s << QByteArray("Auto");
    QTest::newRow("nothing") << QByteArray() << QString() << QByteArray();
}

void TestStartupSteps::scaleFactorSource()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, display);
    QFETCH(QByteArray, factor);
    QCOMPARE(NYX::scaleFactorFor(environment, display), factor);
}

void TestStartupSteps::listenPortRange_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("port");
    // 1350 is the fallback for whatever is not a whole number from 1024 to 65535. The text must be
    // digits throughout: "12ab" is not read as 12, nor is the blank before 2000 skipped.
    QTest::newRow("unset") << QByteArray() << 1350;
    QTest::newRow("1023") << QByteArray("1023") << 1350;
    QTest::newRow("1024") << QByteArray("1024") << 1024;
    QTest::newRow("65535") << QByteArray("65535") << 65535;
    QTest::newRow("65536") << QByteArray("65536") << 1350;
    QTest::newRow("not a number") << QByteArray("12ab") << 1350;
    QTest::newRow("negative") << QByteArray("-2000") << 1350;
    QTest::newRow("blank around") << QByteArray(" 2000") << 1350;
    QTest::newRow("huge") << QByteArray("99999999999999999999") << 1350;
}

void TestStartupSteps::listenPortRange()
{
    QFETCH(QByteArray, text);
    QFETCH(int, port);
    QCOMPARE(int(NYX::listenPortFrom(text)), port);
}

void TestStartupSteps::corruptSettingsIniIsRewritten()
{
    const QString path = NYX::settingsIniPath();
    const QByteArray clean = "[Korvel%20AG]\nposX=10\nposY=20\n";
    writeFile(path, clean);
    // An intact file must not be written at all; equal bytes alone would not show that, hence the
    // time stamp.
    const QDateTime stamp = QFileInfo(path).lastModified();
    {
        // The block ends this capture before the second one starts, so each sees only the output
        // of its own repair.
        StderrCapture capture;
        NYX::repairSettingsIni();
        QVERIFY(!capture.text().contains(">>> STARTUP"));
    }
    QCOMPARE(readFile(path), clean);
    QCOMPARE(QFileInfo(path).lastModified(), stamp);

    // Two kinds of damage: a number below the smallest normal double, about 2.2E-308, and a line
    // without an equals sign. Both must go, while the intact part in front stays byte for byte.
    writeFile(path, clean + "[broken]\nwidth=1.5E-310\nno equals sign here\n");
    StderrCapture capture;
    NYX::repairSettingsIni();
    QVERIFY(capture.text().contains(
        ">>> STARTUP: Corruption detected in settings.ini, rewriting clean version\n"));
    const QByteArray repaired = readFile(path);
    QVERIFY(repaired.startsWith(clean));
    QVERIFY(!repaired.contains("1.5E-310"));
    QVERIFY(!repaired.contains("no equals sign"));

    QFile::remove(path);
    NYX::repairSettingsIni(); // no file: nothing happens
    QVERIFY(!QFileInfo::exists(path));
}

void TestStartupSteps::leftoverStyleFilesAreRemoved()
{
    const QDir temp(QDir::tempPath());
    const QStringList leftovers = {u"default.4st"_s, u"nyx_de.4sc"_s, u"nyx.4sc"_s, u"nyx4_es.4id"_s,
                                   u"default_nyx4.4st"_s};
    for (const QString &name : leftovers)
        writeFile(temp.filePath(name), "x");
    // Has the same ending as some of the client's files but a name of its own, which shows that
    // the clean-up goes by whole names and not by "*.4st".
    writeFile(temp.filePath(u"own.4st"_s), "kept");

    NYX::cleanupTempStyleFiles();
    for (const QString &name : leftovers)
        QVERIFY2(!temp.exists(name), qPrintable(name));
    QVERIFY(temp.exists(u"own.4st"_s));
}

QTEST_MAIN(TestStartupSteps)
#include "tst_startupsteps.moc"
