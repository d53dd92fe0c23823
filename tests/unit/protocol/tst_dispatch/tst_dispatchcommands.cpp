/*
 * Hands single command strings to a DispatchTestHost with a recording DispatchController and
 * compares the recorded calls, in their order, with an expected list. The start-up, launcher and
 * received-document searches depend on files on disk, so init starts each run with a fresh working
 * folder and an exchange folder without files. The _data functions supply the rows, and the slot
 * of the same name without that suffix runs once per row. Decoding of received text is checked
 * directly, without host or controller.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/settings/settingsini.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/receiveddocument.h"

#include "dispatchcontroller.h"
#include "dispatchtesthost.h"
#include "dispatchtests.h"

#include <QDir>
#include <QFile>
#include <QTest>

using DispatchTest::base64;
using DispatchTest::writeFile;

// The dispatcher's head, the names it takes and drops, and the program start-up commands.
class TestDispatchCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nothingHappensWithoutController();
    void namesOutsideTheTableOnlyStopTheTimer_data();
    void namesOutsideTheTableOnlyStopTheTimer();
    void programStartupEnvironmentAndOrder();
    void programStartupDocumentSearch_data();
    void programStartupDocumentSearch();
    void programIconDocumentKeepsItsDeclaredEncoding();
    void launcherDocument_data();
    void launcherDocument();
    void call_data();
    void call();
    void receivedDocumentDecoding_data();
    void receivedDocumentDecoding();

private:
    // Set anew by init. Slots put the program's own files here, while the shared fallback files go
    // to the exchange folder.
    QString m_workingFolder;
};

namespace {

// The first call recorded for a command once a controller is set, even for a name the dispatcher
// drops, so the expected lists in this suite begin with it.
const QString timerStopped = QStringLiteral("stopProtocolTimer()");

// Puts a text into the form in which the controller records string arguments. Quotes inside the
// text are not escaped: the colours row expects n="Grün" unchanged between the outer quotes.
QString q(const QString &text)
{
    return DispatchController::quoted(text);
}

// The call expected last at program start-up. The last argument is the ID attribute of
// PROGRAMSTARTUP, and an empty text when the command has no ID.
QString placeholderWindow(const QString &id)
{
    return QStringLiteral("createWindow(\"dummy_korvel\", \"\", 0, 0, 100, 100, \"\", %1)").arg(q(id));
}

// Start-up falls back to files in this folder, so a nyx.4ad left by one row would add a delivery
// to the next. Subfolders stay.
void clearExchangeFolder()
{
    QDir folder(ExchangeFolder::path());
    // entryList returns a finished list, so removing files inside the loop does not disturb it.
    // Hidden has to be named because QDir leaves such files out otherwise.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        folder.remove(name);
    }
}

} // namespace

// Qt Test calls this before each test function and before each data row, so no row sees the files
// of the one before.
void TestDispatchCommands::init()
{
    m_workingFolder = DispatchTest::enterFreshWorkingFolder(QStringLiteral("commands"));
    clearExchangeFolder();
}

void TestDispatchCommands::nothingHappensWithoutController()
{
    DispatchTestHost host;
    // No controller is set on this host. A frontcall that expects a reply and a stop with error
    // text must then leave neither a reply nor an error.log.
    host.dispatch(QStringLiteral("<FRONTCALL MODULE=\"INTERNAL\" NAME=\"x\" EXPECT=\"1\"/>"));
    host.dispatch(QStringLiteral("<PROGRAMSTOP EXITCODE=\"3\"><line>boom</line></PROGRAMSTOP>"));
    QVERIFY(host.replies().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("error.log")));
}

// Command names are compared with their case: lower-case forms of known commands are dropped like
// unknown names. UIOPTION is dropped in either spelling.
void TestDispatchCommands::namesOutsideTheTableOnlyStopTheTimer_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("UIOPTION") << QStringLiteral("<UIOPTION NAME=\"x\" VALUE=\"1\"/>");
    QTest::newRow("lower-case uioption") << QStringLiteral("<uioption NAME=\"x\" VALUE=\"1\"/>");
    QTest::newRow("unknown name") << QStringLiteral("<SOMETHINGELSE A=\"1\"/>");
    QTest::newRow("lower-case frontcall")
        << QStringLiteral("<frontcall MODULE=\"INTERNAL\" NAME=\"ui.x\" EXPECT=\"1\"/>");
    QTest::newRow("lower-case programstop")
        << QStringLiteral("<programstop EXITCODE=\"3\"><line>boom</line></programstop>");
    QTest::newRow("lower-case programstartup") << QStringLiteral("<programstartup PROGRAMNAME=\"p\"/>");
}

void TestDispatchCommands::namesOutsideTheTableOnlyStopTheTimer()
{
    QFETCH(QString, command);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(command);
    // The whole list is compared, so one further call would fail the row. The error.log check
    // below shows that the lower-case programstop was not carried out either.
    QCOMPARE(controller.calls(), QStringList{timerStopped});
    QVERIFY(host.replies().isEmpty());
    QVERIFY(host.messageBoxes().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("error.log")));
}

// The expected list fixes the order of a start-up: environment values as they stand in the
// command, then the program name, then the documents found, and the placeholder window at the end.
void TestDispatchCommands::programStartupEnvironmentAndOrder()
{
    // Named after the program, so the document search finds it and the expected list holds one
    // style delivery.
    writeFile(QStringLiteral("fakeprog.4st"), "<STYLES/>");
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // The second number is the process id; it must appear as pid=4711 in the start-up log below.
    host.setEnvelope(7, 4711);
    host.dispatch(QStringLiteral("<PROGRAMSTARTUP PROGRAMNAME=\"fakeprog\" ID=\"12\">"
                                 "<ENV NAME=\"DB_LOCALE\" VALUE=\"de_DE.8859-1\"/>"
                                 "<ENV NAME=\"DBDATE\" VALUE=\"DMY4.\"/>"
                                 "<ENV NAME=\"DBMONEY\" VALUE=\",\"/>"
                                 "<ENV NAME=\"A4GL_VERSION\" VALUE=\"7.51\"/>"
                                 "<ENV NAME=\"XML_VERSION\" VALUE=\"3\"/>"
                                 "</PROGRAMSTARTUP>"));

    QCOMPARE(
        controller.calls(),
        (QStringList{
            timerStopped, QStringLiteral("setEnv(\"DB_LOCALE\", \"de_DE.8859-1\")"),
            QStringLiteral("setEnv(\"DBDATE\", \"DMY4.\")"), QStringLiteral("setEnv(\"DBMONEY\", \",\")"),
            QStringLiteral("setEnv(\"A4GL_VERSION\", \"7.51\")"),
            QStringLiteral("setEnv(\"XML_VERSION\", \"3\")"), QStringLiteral("setProgramName(\"fakeprog\")"),
            QStringLiteral("handleXMLStyles(\"<STYLES/>\")"), placeholderWindow(QStringLiteral("12"))}));
    // The value of DB_LOCALE is taken over whole, language part included.
    QCOMPARE(host.serverCodeSet(), QStringLiteral("de_DE.8859-1"));
    QCOMPARE(host.startupEnvironment().value(QStringLiteral("DBDATE")), QStringLiteral("DMY4."));
    // The two version values are also stored in the settings, under lower-case keys, in addition
    // to being passed to the controller.
    QCOMPARE(NYX::readSettingsFromIni(QString(), QStringLiteral("a4gl_version")), QStringLiteral("7.51"));
    QCOMPARE(NYX::readSettingsFromIni(QString(), QStringLiteral("xml_version")), QStringLiteral("3"));
    QCOMPARE(host.runChildLinks(), 1);
    QVERIFY(host.replies().isEmpty());
    // Log lines may still be waiting to be written, so they are flushed before the file is read.
    NYX::flushDiagnosticLogs();
    const QByteArray startupLog =
        DispatchTest::readFile(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
    QVERIFY2(startupLog.contains("STARTUP PROGRAMSTARTUP program=fakeprog pid=4711"), startupLog.constData());
}

void TestDispatchCommands::programIconDocumentKeepsItsDeclaredEncoding()
{
    // An icon list in Latin-1, as its declaration says: the controller gets the text with the umlaut.
    writeFile(m_workingFolder + QStringLiteral("/prog.4id"),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                         "<IconList><Icon text=\"Einf\xfcgen\" icon=\"f3.svg\"/></IconList>\n"));
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(QStringLiteral("<PROGRAMSTARTUP PROGRAMNAME=\"prog\"/>"));

    QCOMPARE(controller.documentTexts().size(), qsizetype(1));
    XmlTree document;
    // The delivered text is parsed again and one attribute compared, so the test does not depend
    // on how the declaration or the line breaks were passed on.
    QVERIFY(document.setContent(controller.documentTexts().first()));
    QCOMPARE(document.documentElement().firstChildElement().attribute(QStringLiteral("text")),
             QStringLiteral("Einf\u00fcgen"));
}

void TestDispatchCommands::programStartupDocumentSearch_data()
{
    QTest::addColumn<QStringList>("programFiles");  // "name=content" in the working folder
    QTest::addColumn<QStringList>("exchangeFiles"); // "name=content" in the exchange folder
    QTest::addColumn<QStringList>("deliveries");

    const QString styles = QStringLiteral("handleXMLStyles(%1)");
    QTest::newRow("no file of any kind") << QStringList() << QStringList() << QStringList();
    // Both files exist, but the program's own one is found first and the default is not delivered
    // as well.
    QTest::newRow("program's style before the default")
        << QStringList{QStringLiteral("prog.4st=<OWN/>")}
        << QStringList{QStringLiteral("default.4st=<DEFAULT/>")}
        << QStringList{styles.arg(q(QStringLiteral("<OWN/>")))};
    QTest::newRow("default style and tool bar")
        << QStringList()
        << QStringList{QStringLiteral("default.4st=<S/>"), QStringLiteral("default.4tb=<T/>")}
        << QStringList{styles.arg(q(QStringLiteral("<S/>"))), QStringLiteral("handleXMLToolBar(\"<T/>\")")};
    QTest::newRow("actions from the second fallback")
        << QStringList() << QStringList{QStringLiteral("nyx.4ad=<A/>")}
        << QStringList{QStringLiteral("handleXMLActions(\"<A/>\")")};
    QTest::newRow("colours, text kept as UTF-8")
        << QStringList() << QStringList{QStringLiteral("nyx.4cf=<FORMS n=\"Grün\"/>")}
        << QStringList{QStringLiteral("handleXMLColors(\"<FORMS n=\"Grün\"/>\")")};
    // An empty file counts as found. The search stops at nyx4_en.4id, so the filled nyx4.4id is
    // not reached and no parse call is recorded.
    QTest::newRow("empty first icon file ends the icon search")
        << QStringList()
        << QStringList{QStringLiteral("nyx4_en.4id="), QStringLiteral("nyx4.4id=<Icons><Icon/></Icons>")}
        << QStringList();
    // The recorded call names the root element and the number of its children: two Icon elements
    // give parseXmlFile(Icons, 2).
    QTest::newRow("program's icons parsed")
        << QStringList{QStringLiteral("prog.4id=<Icons><Icon/><Icon/></Icons>")} << QStringList()
        << QStringList{QStringLiteral("parseXmlFile(Icons, 2)")};
    QTest::newRow("shortcuts from a later fallback")
        << QStringList() << QStringList{QStringLiteral("nyx.4sc=<Shortcuts><Shortcut/></Shortcuts>")}
        << QStringList{QStringLiteral("parseXmlFile(Shortcuts, 1)")};
    // The shortcut file is listed first, yet the icons are delivered first: the order comes from
    // the dispatcher, not from the files.
    QTest::newRow("icons and shortcuts in their order")
        << QStringList()
        << QStringList{QStringLiteral("nyx_fr.4sc=<Shortcuts/>"), QStringLiteral("nyx4_es.4id=<Icons/>")}
        << QStringList{QStringLiteral("parseXmlFile(Icons, 0)"),
                       QStringLiteral("parseXmlFile(Shortcuts, 0)")};
}

void TestDispatchCommands::programStartupDocumentSearch()
{
    QFETCH(QStringList, programFiles);
    QFETCH(QStringList, exchangeFiles);
    QFETCH(QStringList, deliveries);
    const auto place = [](const QStringList &files, const QString &folder) {
        for (const QString &file : files) {
            // The cut is at the first equals sign, so the content may hold more of them.
            // "prog.4st=<OWN/>" is cut at 8, giving the name prog.4st and the content <OWN/>;
            // "nyx4_en.4id=" gives an empty file.
            const qsizetype cut = file.indexOf(u'=');
            writeFile(folder + u'/' + file.left(cut), file.mid(cut + 1).toUtf8());
        }
    };
    // The files must be in place before the dispatch, since the search runs while the command is
    // handled.
    place(programFiles, m_workingFolder);
    place(exchangeFiles, ExchangeFolder::path());

    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(QStringLiteral("<PROGRAMSTARTUP PROGRAMNAME=\"prog\"/>"));

    // The command carries no ID, so the placeholder window is expected with an empty one.
    const QStringList expected = QStringList{timerStopped, QStringLiteral("setProgramName(\"prog\")")} +
                                 deliveries + QStringList{placeholderWindow(QString())};
    QCOMPARE(controller.calls(), expected);
}

void TestDispatchCommands::launcherDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("delivery");
    // Blanks around the name are dropped before its ending decides which handler gets the
    // document.
    QTest::newRow("start menu, blanks trimmed")
        << QStringLiteral("  main.4sm  ") << QStringLiteral("handleXMLStartMenu(\"<MENU/>\")");
    QTest::newRow("tool bar") << QStringLiteral("a.4tb") << QStringLiteral("handleXMLToolBar(\"<MENU/>\")");
    QTest::newRow("actions") << QStringLiteral("a.4ad") << QStringLiteral("handleXMLActions(\"<MENU/>\")");
    QTest::newRow("styles") << QStringLiteral("a.4st") << QStringLiteral("handleXMLStyles(\"<MENU/>\")");
    // Endings are compared with their case. An empty delivery column means that the timer stop is
    // the only call expected.
    QTest::newRow("ending in upper case") << QStringLiteral("main.4SM") << QString();
    // The same ending sent with FILE does reach handleXMLColors; the launcher command accepts a
    // smaller set.
    QTest::newRow("colours are not a launcher document") << QStringLiteral("a.4cf") << QString();
}

void TestDispatchCommands::launcherDocument()
{
    QFETCH(QString, name);
    QFETCH(QString, delivery);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // The declaration and both line feeds are gone when the text is delivered, so the rows expect
    // just <MENU/>.
    host.dispatch(QStringLiteral("<SETAPPLICATIONLAUNCHERXML NAME=\"%1\">%2</SETAPPLICATIONLAUNCHERXML>")
                      .arg(name, base64("<?xml version=\"1.0\"?>\n<MENU/>\n")));
    QStringList expected{timerStopped};
    if (!delivery.isEmpty()) {
        expected.append(delivery);
    }
    QCOMPARE(controller.calls(), expected);
    // Unlike style or tool bar documents that come with FILE, a launcher document is handed over
    // without being saved.
    QVERIFY(QDir(ExchangeFolder::path()).entryList(QDir::Files).isEmpty());
}

void TestDispatchCommands::call_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("delivery");
    // Children are read by position: the first is the function, the next four are its arguments,
    // and missing ones become empty texts. Two children therefore leave three empty arguments.
    QTest::newRow("openfile with two children")
        << QStringLiteral("<F>openfile</F><P>/home/u</P>")
        << QStringLiteral("fileBrowser(\"openfile\", \"/home/u\", \"\", \"\", \"\")");
    // The sixth child has no place in the call and is dropped.
    QTest::newRow("savefile, names of the children ignored")
        << QStringLiteral("<a>savefile</a><b>/d</b><c>x.txt</c><d>*.txt</d><e>Save</e><f>extra</f>")
        << QStringLiteral("fileBrowser(\"savefile\", \"/d\", \"x.txt\", \"*.txt\", \"Save\")");
    QTest::newRow("opendir") << QStringLiteral("<F>opendir</F>")
                             << QStringLiteral("fileBrowser(\"opendir\", \"\", \"\", \"\", \"\")");
    // The function name is compared with its case, so this row and the next two expect nothing
    // beyond the timer stop.
    QTest::newRow("function in upper case") << QStringLiteral("<F>OPENFILE</F>") << QString();
    QTest::newRow("other function") << QStringLiteral("<F>delete</F><P>/</P>") << QString();
    QTest::newRow("no children") << QString() << QString();
}

void TestDispatchCommands::call()
{
    QFETCH(QString, children);
    QFETCH(QString, delivery);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(QStringLiteral("<CALL>%1</CALL>").arg(children));
    QStringList expected{timerStopped};
    if (!delivery.isEmpty()) {
        expected.append(delivery);
    }
    QCOMPARE(controller.calls(), expected);
}

void TestDispatchCommands::receivedDocumentDecoding_data()
{
    QTest::addColumn<QString>("base64Text");
    QTest::addColumn<QString>("text");
    // Line feeds are removed throughout, also between elements, and not just the one after the
    // declaration.
    QTest::newRow("declaration, line feeds")
        << base64("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n<A/>\n</ROOT>\n")
        << QStringLiteral("<ROOT><A/></ROOT>");
    QTest::newRow("declaration after blanks")
        << base64("  <?xml version=\"1.0\"?><R/>") << QStringLiteral("<R/>");
    // A declaration is cut off only at the start. A search for "?xml" anywhere in the text would
    // cut away this root element.
    QTest::newRow("?xml mentioned inside keeps the root")
        << base64("<R note=\"no <?xml here\"><!-- ?xml --></R>")
        << QStringLiteral("<R note=\"no <?xml here\"><!-- ?xml --></R>");
    // Of a \r\n pair only the line feed goes, so one carriage return remains in the text.
    QTest::newRow("carriage returns stay") << base64("<R>\r\n</R>") << QStringLiteral("<R>\r</R>");
    // The size is given because the constructor would otherwise stop at the zero byte: 4 bytes for
    // <R/>, the zero and 5 for <junk make 10.
    QTest::newRow("cut at the first zero byte")
        << base64(QByteArray("<R/>\0<junk", 10)) << QStringLiteral("<R/>");
    // PFIv decodes to <R/ and Pg== to >. The line feed and the asterisk between them must not
    // shift the groups of four.
    QTest::newRow("characters outside the alphabet skipped")
        << QStringLiteral("PFIv\n*Pg==") << QStringLiteral("<R/>");
    QTest::newRow("UTF-8") << base64("<R>Müller €</R>") << QStringLiteral("<R>Müller €</R>");
}

void TestDispatchCommands::receivedDocumentDecoding()
{
    QFETCH(QString, base64Text);
    QFETCH(QString, text);
    // A static call on plain text, so these rows need neither files nor a controller.
    QCOMPARE(ReceivedDocument::decode(base64Text), text);
}

// The suite lives on this stack frame for the whole run. qExec returns 0 when all tests pass, so
// the caller can add up the results of several suites.
int runDispatchCommandTests(int argc, char *argv[])
{
    TestDispatchCommands suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_dispatchcommands.moc"
