/*
 * Runs NYX::openLocalFileWithDesktop() on real files in a temporary directory, with an opener that
 * writes down each request instead of launching anything. A test sets the two stored program
 * choices, lets the opener play a desktop that agrees or refuses, and then compares the ordered
 * list of requests and the returned bool. The choices are local settings that outlive a test, so
 * init() removes them before each test function and data row. The temporary directory is shared by
 * the whole run, and a file made again under the same name is overwritten.
 */
#include "core/platform/desktopopener.h"
#include "core/settings/localsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Records what the file opening asks of the desktop, and answers as told.
class RecordingOpener : public NYX::Platform::DesktopOpener
{
public:
    // What findLibreOffice() returns; empty plays a machine without LibreOffice.
    QString libreOffice;
    // This flag and the two below set only the return value. A request that is turned down is
    // still recorded, which is how the tests see the fallback from one way of opening to the next.
    bool programStarts = true;
    bool desktopAccepts = true;
    bool shellHandlerStarts = true;
    // Kept in the order of the requests, because the order of the attempts is part of what is
    // tested.
    QStringList calls;

    bool openUrl(const QUrl &url) override
    {
        // toLocalFile() turns the file URL back into a plain path, so that the entry can be
        // compared with the path makeFile() returned.
        calls.append(QStringLiteral("desktop %1").arg(url.toLocalFile()));
        return desktopAccepts;
    }
    bool openWithShellHandler(const QString &absolutePath) override
    {
        calls.append(QStringLiteral("shell %1").arg(absolutePath));
        return shellHandlerStarts;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // Joining with "][" keeps the argument boundaries visible: the arguments a and b give
        // "[a][b]", while the single argument "a b" gives "[a b]".
        calls.append(QStringLiteral("start %1 [%2]").arg(program, arguments.join(QStringLiteral("]["))));
        return programStarts;
    }
    QString findLibreOffice() const override { return libreOffice; }
};

const QLatin1String kOffice("/opt/libreoffice/program/soffice");

} // namespace

class TestTableFileOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void officeChoice_data();
    void officeChoice();
    void missingFileStartsNothing();
    void programsAndScriptsAreRefused_data();
    void programsAndScriptsAreRefused();
    void executableDocumentIsOpened();

private:
    QString makeFile(const QString &name, const QByteArray &content = QByteArrayLiteral("Inhalt\n"),
                     bool executable = false);

    QTemporaryDir m_dir;
};

void TestTableFileOpen::init()
{
    // A failed check in init() makes Qt Test skip the test function it was called for.
    QVERIFY(m_dir.isValid());
    // Without the removal, a row that leaves a key out would read the value an earlier row stored.
    NYX::removeLocalSetting(QString(), QStringLiteral("stdTableProg"));
    NYX::removeLocalSetting(QString(), QStringLiteral("stdDocumentProg"));
}

// Returns the full path of the written file. A failure ends the program through qFatal(), because
// QVERIFY expands to a bare return and does not compile in a function that returns a QString.
QString TestTableFileOpen::makeFile(const QString &name, const QByteArray &content, bool executable)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    // Flushes the buffered bytes, so the tested code finds the whole content when it looks into
    // the file.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

void TestTableFileOpen::officeChoice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tableProg");    // "" leaves the key out
    QTest::addColumn<QString>("documentProg"); // "" leaves the key out
    QTest::addColumn<bool>("officeFound");
    QTest::addColumn<bool>("officeStarts");
    QTest::addColumn<bool>("desktopAccepts");
    QTest::addColumn<QStringList>("calls"); // "%1" is the file's absolute path
    QTest::addColumn<bool>("result");

    // Built by plain concatenation, so "%1" survives until officeChoice() fills in the path.
    const QString office = QStringLiteral("start ") + kOffice + QStringLiteral(" [%1]");
    const QString desktop = QStringLiteral("desktop %1");
    const QString shell = QStringLiteral("shell %1");

    QTest::newRow("table file with LibreOffice") << "liste.xlsx"
                                                 << "2"
                                                 << "" << true << true << true << QStringList{office} << true;
    QTest::newRow("suffix in capitals is a table file")
        << "LISTE.XLSX"
        << "2"
        << "" << true << true << true << QStringList{office} << true;
    // The document choice "1" would lead to the desktop, as with brief.docx below, so a start of
    // LibreOffice shows that csv follows the table choice.
    QTest::newRow("csv with LibreOffice") << "export.csv"
                                          << "2"
                                          << "1" << true << true << true << QStringList{office} << true;
    // LibreOffice is tried first and recorded, then the desktop gets the same file.
    QTest::newRow("LibreOffice does not start")
        << "liste.ods"
        << "2"
        << "" << true << false << true << QStringList{office, desktop} << true;
    QTest::newRow("no LibreOffice installed") << "liste.xls"
                                              << "2"
                                              << "" << false << true << true << QStringList{desktop} << true;
    // The table choice "2" must not affect a document, which follows its own choice.
    QTest::newRow("document with Microsoft Office")
        << "brief.docx"
        << "2"
        << "1" << true << true << true << QStringList{desktop} << true;
    QTest::newRow("document without choice") << "brief.docx"
                                             << ""
                                             << "" << true << true << true << QStringList{desktop} << true;
    QTest::newRow("document with LibreOffice") << "brief.odt"
                                               << ""
                                               << "2" << true << true << true << QStringList{office} << true;
    QTest::newRow("other file never reads the choice")
        << "rechnung.pdf"
        << "2"
        << "2" << true << true << true << QStringList{desktop} << true;
    QTest::newRow("desktop refuses: shell handler")
        << "rechnung.pdf"
        << ""
        << "" << true << true << false << QStringList{desktop, shell} << true;
}

void TestTableFileOpen::officeChoice()
{
    QFETCH(QString, tableProg);
    QFETCH(QString, documentProg);
    if (!tableProg.isEmpty())
        NYX::writeLocalSetting(QString(), QStringLiteral("stdTableProg"), tableProg);
    if (!documentProg.isEmpty())
        NYX::writeLocalSetting(QString(), QStringLiteral("stdDocumentProg"), documentProg);
    QFETCH(QString, file);
    const QString path = makeFile(file);
    RecordingOpener opener;
    QFETCH(bool, officeFound);
    opener.libreOffice = officeFound ? QString(kOffice) : QString();
    QFETCH(bool, officeStarts);
    opener.programStarts = officeStarts;
    QFETCH(bool, desktopAccepts);
    opener.desktopAccepts = desktopAccepts;

    QFETCH(bool, result);
    QCOMPARE(NYX::openLocalFileWithDesktop(path, opener), result);
    QFETCH(QStringList, calls);
    QStringList expected = calls;
    // The path can be filled in only here, since the name of the temporary directory differs from
    // run to run.
    for (QString &call : expected)
        call = call.arg(path);
    QCOMPARE(opener.calls, expected);
}

void TestTableFileOpen::missingFileStartsNothing()
{
    RecordingOpener opener;
    // Has to be announced before the call and match the warning word for word; an announced
    // message that does not come fails the test.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("openLocalFileWithDesktop: file does not exist: ") +
                                    m_dir.filePath(QStringLiteral("fehlt.xlsx"))));
    QVERIFY(!NYX::openLocalFileWithDesktop(m_dir.filePath(QStringLiteral("fehlt.xlsx")), opener));
    QVERIFY(opener.calls.isEmpty());

    // Nothing takes the file: false.
    const QString path = makeFile(QStringLiteral("bild.png"));
    opener.desktopAccepts = false;
    opener.shellHandlerStarts = false;
    QVERIFY(!NYX::openLocalFileWithDesktop(path, opener));
    // One request to the desktop and one to the shell handler; opener.libreOffice is empty here.
    QCOMPARE(opener.calls.size(), 2);
}

void TestTableFileOpen::programsAndScriptsAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");

    // The first four rows carry no execute bit, so the suffix alone has to lead to the refusal, in
    // capitals too.
    QTest::newRow("shell script") << "start.sh" << QByteArray("echo hallo\n") << false;
    QTest::newRow("Windows program") << "setup.EXE" << QByteArray("MZ..") << false;
    QTest::newRow("batch file") << "lauf.bat" << QByteArray("@echo off\n") << false;
    QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\n") << false;
    QTest::newRow("executable with interpreter line")
        << "bericht.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << true;
    // The literal is split because a hex escape takes in all hex digits that follow: "\x7fE" would
    // be read as one escape and swallow the E.
    QTest::newRow("executable program without suffix") << "werkzeug"
                                                       << QByteArray("\x7f"
                                                                     "ELF\x02\x01")
                                                       << true;
}

void TestTableFileOpen::programsAndScriptsAreRefused()
{
    // LibreOffice is chosen and found, so a file that slipped through would have a program to go
    // to and leave an entry in calls.
    NYX::writeLocalSetting(QString(), QStringLiteral("stdDocumentProg"), QStringLiteral("2"));
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    const QString path = makeFile(file, content, executable);
    RecordingOpener opener;
    opener.libreOffice = kOffice;
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("openLocalFileWithDesktop: refused to open a program or script: ") + path));
    QVERIFY(!NYX::openLocalFileWithDesktop(path, opener));
    QVERIFY(opener.calls.isEmpty());
}

// The counterpart of the two executable rows above: the execute bit is set, but the content starts
// with neither an interpreter line nor an ELF header. With no stored choice and no LibreOffice,
// the desktop is the one expected request.
void TestTableFileOpen::executableDocumentIsOpened()
{
    // Files from network shares often carry the execute bit; a document stays a document.
    const QString path = makeFile(QStringLiteral("liste.csv"), QByteArray("nr;name\n1;Meier\n"), true);
    RecordingOpener opener;
    QVERIFY(NYX::openLocalFileWithDesktop(path, opener));
    QCOMPARE(opener.calls, QStringList{QStringLiteral("desktop ") + path});
}

// Creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTableFileOpen)

#include "tst_tablefileopen.moc"
