/*
 * Runs dialog commands as XML through the parser on a worker thread and compares the slot calls
 * that a recording controller received, written out as text, with an exact list in exact order.
 * The handlers queue their calls for the controller, so a test has to deliver the posted events
 * before it looks. Most cases are data rows for a single command; the others check state kept
 * between commands, an error flag that ends a program, the environment sent at startup and very
 * deep nesting. The two startup tests call the element handlers directly, without parser or
 * worker.
 */
#include "core/incident/incidentreporter.h"
#include "core/settings/settingsini.h"
#include "core/text/serverlocale.h"
#include "protocol/commands/desktopprotocoladapter.h"
#include "protocol/commands/protocolparser.h"

#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"
#include "recordinghost.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QThread>

// The dialog commands travel the whole road of the protocol worker: parser, desktop adapter, element
// handlers, queued slot calls on the program's controller (delivered on this thread afterwards).
class TestElementHandlers : public QObject
{
    Q_OBJECT

private slots:
    void dialogCommand_data();
    void dialogCommand();
    void fieldOrderListSurvivesCommandWithoutFieldList();
    void waitForEventErrorEndsOnlyThatProgram();
    void startupEnvironment();
    void deeplyNestedCommandsAreCutOff_data();
    void deeplyNestedCommandsAreCutOff();
    void startupWithTextFirstChildWalksNothing();
};

namespace {

// The whole chain for one program. Members are destroyed in reverse order, so the parser goes
// before the adapter it calls, and the adapter before the host and the controller it points to.
struct Road
{
    RecordingController controller;
    RecordingHost host;
    DesktopProtocolAdapter adapter{&host};
    ProtocolParser parser;

    // The pointers set here lead to members of this same object, so a copied or moved Road would
    // still point into the old one.
    Road()
    {
        host.setController(&controller);
        adapter.setCurrentController(&controller);
        parser.setCallbacks(&adapter);
    }

    // Offers the command to the parser on a worker thread, as the protocol handler does, then delivers
    // the queued slot calls.
    bool dispatch(const QString &xml)
    {
        // The tree lives on this stack frame until the call below returns, and that call waits for
        // the worker, so the element stays valid while the worker reads it.
        XmlTree document;
        if (!document.setContent(xml)) {
            // Ends the whole run, because a fixture that is not XML is a mistake in the test and
            // no result of the handlers.
            qFatal("fixture does not parse: %s", qPrintable(xml));
        }
        return dispatch(document.documentElement());
    }

    // Takes an element whose tree the caller keeps alive. The result is the parser's answer to
    // whether it handled the command.
    bool dispatch(const XmlElement &command)
    {
        bool handled = false;
        // The lambda refers to locals of this function. That holds because wait() below returns
        // only after the worker has finished, which also makes it right to read handled without a
        // lock.
        QThread *worker = QThread::create([&] { handled = parser.handleCommandElement(command); });
        worker->start();
        worker->wait();
        delete worker;
        // The controller belongs to this thread and no event loop runs here, so the queued calls
        // would stay undelivered, and the recorded list empty, without this step.
        QCoreApplication::sendPostedEvents();
        return handled;
    }
};

// Counts on file names that begin with the kind and an underscore, so incidents of other kinds are
// left out.
QStringList pendingIncidents(const QString &kind)
{
    return QDir(NYX::pendingIncidentDir()).entryList({kind + QStringLiteral("_*.log")}, QDir::Files);
}

} // namespace

// Each row pairs one command with every call it must cause. A call too many, a missing one or a
// changed order fails the row.
void TestElementHandlers::dialogCommand_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("expectedCalls");

    // Events are set before the action menu is created, and WRAP and ATTRIBUTE follow it. The
    // first field alone gets true as its third argument, and the field order is sent once all
    // fields are enabled.
    QTest::newRow("CONSTRUCT with field list and events")
        << "<CONSTRUCT CONTEXT=\"4\" WRAP=\"1\" ATTRIBUTE=\"2\">"
           "<EVENTS><AFTER_FIELD_EVENT FIELD=\"kunde\" ID=\"12\"/><ON_ACTION_EVENT ACTION=\"zoom\" "
           "ID=\"13\"/></EVENTS>"
           "<FIELDLIST><FIELD NAME=\"kunde\"/><FIELD NAME=\"name\"/><FIELD NAME=\"ort\"/></FIELDLIST>"
           "</CONSTRUCT>"
        << QStringList{"setFormOpts(\"CONSTRUCT\", true, 4)",
                       "setEvent(\"AFTER_FIELD_EVENT\", \"kunde\", \"12\")",
                       "setEvent(\"ON_ACTION_EVENT\", \"zoom\", \"13\")",
                       "createActionMenu()",
                       "setFormOpts(\"CONSTRUCT\", \"WRAP\", 1)",
                       "setFormOpts(\"CONSTRUCT\", \"ATTRIBUTE\", 2)",
                       "setFieldEnabled(\"kunde\", true, true, 0)",
                       "setFieldEnabled(\"name\", true, false, 0)",
                       "setFieldEnabled(\"ort\", true, false, 0)",
                       "setFieldOrder([\"kunde\", \"name\", \"ort\"])",
                       "setFieldFocus()",
                       "checkFglformState()"};

    // The lower-case tag is handled like CONSTRUCT and reported in upper case. With fields
    // directly below the command, no WRAP or ATTRIBUTE option is sent.
    QTest::newRow("CONSTRUCT fields directly below take ATTRIBUTE")
        << "<construct ATTRIBUTE=\"3\"><FIELD NAME=\"a\"/><FIELD NAME=\"b\"/></construct>"
        << QStringList{"setFormOpts(\"CONSTRUCT\", true, 0)",
                       "createActionMenu()",
                       "setFieldEnabled(\"a\", true, true, 0)",
                       "setFieldEnabled(\"b\", true, false, 0)",
                       "setFieldOrder([\"a\", \"b\"])",
                       "setFieldFocus()",
                       "checkFglformState()"};

    // A key that is no number becomes 0, so abc gives 0 while 2016 stays. MENUACTION_EVENT causes
    // no call, and the missing WRAP is sent as 0. Unlike CONSTRUCT, the options come before the
    // action menu and every field carries the ATTRIBUTE value 2 as its last argument.
    QTest::newRow("INPUT") << "<INPUT CONTEXT=\"1\" WITHOUT_DEFAULTS=\"1\" ATTRIBUTE=\"2\">"
                              "<EVENTS><BEFORE_INPUT_EVENT ID=\"5\"/><ONKEY_EVENT KEY=\"abc\" "
                              "ID=\"6\"/><ONKEY_EVENT KEY=\"2016\" ID=\"7\"/>"
                              "<MENUACTION_EVENT ID=\"8\"/></EVENTS>"
                              "<FIELDLIST><FIELD NAME=\"a\"/><FIELD NAME=\"b\"/></FIELDLIST></INPUT>"
                           << QStringList{"setFormOpts(\"INPUT\", true, 1)",
                                          "setEvent(\"BEFORE_INPUT_EVENT\", \"\", \"5\")",
                                          "setEvent(\"ONKEY_EVENT\", \"0\", \"6\")",
                                          "setEvent(\"ONKEY_EVENT\", \"2016\", \"7\")",
                                          "setFormOpts(\"INPUT\", \"WITHOUT_DEFAULTS\", 1)",
                                          "setFormOpts(\"INPUT\", \"WRAP\", 0)",
                                          "setFormOpts(\"INPUT\", \"ATTRIBUTE\", 2)",
                                          "createActionMenu()",
                                          "setFieldEnabled(\"a\", true, false, 2)",
                                          "setFieldEnabled(\"b\", true, false, 2)",
                                          "setFieldOrder([\"a\", \"b\"])",
                                          "setFieldFocus()",
                                          "checkFglformState()"};

    // SUBSCRIPT counts from 1 and the buffer from 0, so row 1 goes to index 0. Rows are addressed
    // by the last field name, sa.name. WITHOUT_DEFAULTS is a flag, so 5 is sent as 1. The colour
    // call lists cell backgrounds, cell foregrounds, row background and row foreground; row 3 has
    // no colour and gets no such call. Blanks around a value are kept.
    QTest::newRow("DISPLAYARRAY with record, values and colours")
        << "<DISPLAYARRAY CONTEXT=\"2\" ARRCOUNT=\"3\" ARRVARIABLES=\"2\" MAXARRSIZE=\"100\" "
           "WITHOUT_DEFAULTS=\"5\" "
           "ALLOWINSERT=\"0\" ALLOWDELETE=\"1\" WRAP=\"1\">"
           "<EVENTS><BEFORE_ROW_EVENT ID=\"20\"/></EVENTS>"
           "<FIELDLIST><FIELD NAME=\"sa.nr\"/><FIELD NAME=\"sa.name\"/></FIELDLIST>"
           "<ROWS>"
           "<ROW SUBSCRIPT=\"1\"><VS><V>1</V><V BGCOLOR=\"red\">A &amp; B</V></VS></ROW>"
           "<ROW SUBSCRIPT=\"2\" FGCOLOR=\"blue\"><VS><V>2</V><V>C</V></VS></ROW>"
           "<ROW SUBSCRIPT=\"3\"><VS><V>3</V><V> x </V></VS></ROW>"
           "</ROWS></DISPLAYARRAY>"
        << QStringList{"setFormOpts(\"DISPLAYARRAY\", true, 2)",
                       "setEvent(\"BEFORE_ROW_EVENT\", \"\", \"20\")",
                       "setFormOpts(\"DISPLAYARRAY\", \"ARRCOUNT\", 3)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ARRVARIABLES\", 2)",
                       "setFormOpts(\"DISPLAYARRAY\", \"MAXARRSIZE\", 100)",
                       "setFormOpts(\"DISPLAYARRAY\", \"WITHOUT_DEFAULTS\", 1)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ALLOWINSERT\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ALLOWDELETE\", 1)",
                       "setFormOpts(\"DISPLAYARRAY\", \"NONEWLINES\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"WRAP\", 1)",
                       "createActionMenu()",
                       "setScreenRecordEnabled(\"sa.nr\", true, false)",
                       "setScreenRecordEnabled(\"sa.name\", true, false)",
                       "clearArrayColors(\"sa.name\")",
                       "setArrayBuffer(0, \"sa.name\", [\"1\", \"A & B\"])",
                       "setArrayColors(0, \"sa.name\", [\"\", \"red\"], [\"\", \"\"], \"\", \"\")",
                       "setArrayBuffer(1, \"sa.name\", [\"2\", \"C\"])",
                       "setArrayColors(1, \"sa.name\", [\"\", \"\"], [\"\", \"\"], \"\", \"blue\")",
                       "setArrayBuffer(2, \"sa.name\", [\"3\", \" x \"])",
                       "checkFglformState()"};

    // Without a field name the buffer call drops its name argument. The missing SUBSCRIPT reads as
    // 0, which gives index -1, and the missing options are all sent as 0.
    QTest::newRow("DISPLAYARRAY without record name")
        << "<DISPLAYARRAY><FIELDLIST/><ROWS><ROW><VS><V>a</V></VS></ROW></ROWS></DISPLAYARRAY>"
        << QStringList{"setFormOpts(\"DISPLAYARRAY\", true, 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ARRCOUNT\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ARRVARIABLES\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"MAXARRSIZE\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"WITHOUT_DEFAULTS\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ALLOWINSERT\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"ALLOWDELETE\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"NONEWLINES\", 0)",
                       "setFormOpts(\"DISPLAYARRAY\", \"WRAP\", 0)",
                       "createActionMenu()",
                       "clearArrayColors(\"\")",
                       "setArrayBuffer(-1, [\"a\"])",
                       "checkFglformState()"};

    // The clearing starts at index 5, the value of ARRCOUNT, so indexes 0 to 4 stay, and the row
    // with SUBSCRIPT 5 then fills index 4. ALLOWINSERT is a flag, so 7 becomes 1. The last
    // argument for the screen record is true here and false for DISPLAYARRAY.
    QTest::newRow("INPUTARRAY drops rows from ARRCOUNT")
        << "<INPUTARRAY CONTEXT=\"9\" ARRCOUNT=\"5\" ALLOWINSERT=\"7\">"
           "<FIELDLIST><FIELD NAME=\"sa.a\"/><FIELD NAME=\"sa.b\"/></FIELDLIST>"
           "<ROWS><ROW SUBSCRIPT=\"5\" BGCOLOR=\"yellow\"><VS><V FGCOLOR=\"green\">x</V></VS></ROW></ROWS>"
           "</INPUTARRAY>"
        << QStringList{"setFormOpts(\"INPUTARRAY\", true, 9)",
                       "setFormOpts(\"INPUTARRAY\", \"ARRCOUNT\", 5)",
                       "setFormOpts(\"INPUTARRAY\", \"ARRVARIABLES\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"MAXARRSIZE\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"WITHOUT_DEFAULTS\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"ALLOWINSERT\", 1)",
                       "setFormOpts(\"INPUTARRAY\", \"ALLOWDELETE\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"NONEWLINES\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"WRAP\", 0)",
                       "createActionMenu()",
                       "setScreenRecordEnabled(\"sa.a\", true, true)",
                       "setScreenRecordEnabled(\"sa.b\", true, true)",
                       "clearArrayRowsFrom(\"sa.b\", 5)",
                       "setArrayBuffer(4, \"sa.b\", [\"x\"])",
                       "setArrayColors(4, \"sa.b\", [\"\"], [\"green\"], \"yellow\", \"\")",
                       "checkFglformState()"};

    // The title is trimmed, and empty parts of KEYS are dropped, which leaves F5 and s. Command 2
    // has no TEXT and action 4 no ACTION, so neither causes a call. GROUP is walked through as if
    // it were not there. The nested menu gets its createMenu call but no options of its own, and
    // the wait cursor is set once at the end.
    QTest::newRow("MENU with commands, actions and a nested menu")
        << "<MENU CONTEXT=\"7\" TITLE=\"  Kunden  \" COMMENT=\"c\" STYLE=\"ring\" IMAGE=\"i.png\">"
           "<MENUCOMMAND ID=\"1\" TEXT=\"Suchen\" DESCRIPTION=\"Find\" KEYS=\",F5,,s,\"/>"
           "<MENUCOMMAND ID=\"2\" KEYS=\"x\"/>"
           "<GROUP><MENUACTION ID=\"3\" ACTION=\"zoom\"/><MENUACTION ID=\"4\"/><MENU TITLE=\"Sub\"/></GROUP>"
           "</MENU>"
        << QStringList{"setFormOpts(\"MENU\", true, 7)",
                       "createMenu(\"Kunden\", \"c\", \"ring\", \"i.png\")",
                       "createMenuButton(1, \"Suchen\", \"Find\", [\"F5\", \"s\"])",
                       "setIconForCommand(\"Suchen\")",
                       "createMenuAction(3, \"zoom\")",
                       "createMenu(\"Sub\", \"\", \"\", \"\")",
                       "setWaitCursor()"};

    // With names given, all values travel in one call together with the ATTRIBUTE value. V keeps
    // its blanks and plain TEXT is trimmed. The BLOB text arrives decoded with its final line feed
    // in place, and the unknown element X adds no value.
    QTest::newRow("DISPLAYTO by names")
        << "<DISPLAYTO ATTRIBUTE=\"4\"><FIELDLIST><FIELD NAME=\"a\"/><FIELD NAME=\"b\"/></FIELDLIST>"
           "<VS><V> 1 </V><TEXT>  two  </TEXT><TEXT "
           "TYPE=\"BLOB\">R3LDvMOfCg==</TEXT><X>skipped</X></VS></DISPLAYTO>"
        << QStringList{
               QString::fromUtf8("setFieldBuffer([\"a\", \"b\"], [\" 1 \", \"two\", \"Grüß\n\"], 4)")};

    // Without names each value is sent on its own under its position from 0. The empty V still
    // takes position 1, so y lands on 2.
    QTest::newRow("DISPLAYTO by position")
        << "<DISPLAYTO><VS><V>x</V><V></V><TEXT> y </TEXT></VS></DISPLAYTO>"
        << QStringList{"setFieldBuffer(0, \"x\", 0)", "setFieldBuffer(1, \"\", 0)",
                       "setFieldBuffer(2, \"y\", 0)"};

    // Values sent along with the wait carry -1 as their last argument, where DISPLAYTO without
    // ATTRIBUTE sends 0. They are set before waitForEvent, so the form is up to date when the wait
    // begins.
    QTest::newRow("WAITFOREVENT with changed values")
        << "<WAITFOREVENT CHANGED=\"1\"><VS><V>v1</V><V>v2</V></VS></WAITFOREVENT>"
        << QStringList{"setFieldBuffer(0, \"v1\", -1)", "setFieldBuffer(1, \"v2\", -1)", "waitForEvent()"};

    // With CHANGED at 0 the values are ignored, although they are present.
    QTest::newRow("WAITFOREVENT unchanged values")
        << "<WAITFOREVENT CHANGED=\"0\"><VS><V>v1</V></VS></WAITFOREVENT>" << QStringList{"waitForEvent()"};

    // ROWS behind a FIELDLIST is not looked at, even with CHANGED set; the wait itself still takes
    // place.
    QTest::newRow("WAITFOREVENT rows not first")
        << "<WAITFOREVENT CHANGED=\"1\"><FIELDLIST><FIELD NAME=\"a\"/></FIELDLIST><ROWS><ROW SUBSCRIPT=\"1\">"
           "<VS><V>a</V></VS></ROW></ROWS></WAITFOREVENT>"
        << QStringList{"waitForEvent()"};

    // FULL clears the old colours before the rows are filled. Rows need no CHANGED attribute, and
    // SUBSCRIPT 2 again means index 1.
    QTest::newRow("WAITFOREVENT full rows")
        << "<WAITFOREVENT><ROWS FULL=\"1\"><ROW "
           "SUBSCRIPT=\"2\"><VS><V>a</V><V>b</V></VS></ROW></ROWS></WAITFOREVENT>"
        << QStringList{"clearArrayColors(\"\")", "setArrayBuffer(1, [\"a\", \"b\"])", "waitForEvent()"};

    // Without FULL there is no call to clear colours, so those set earlier remain.
    QTest::newRow("WAITFOREVENT partial rows keep colours")
        << "<WAITFOREVENT><ROWS><ROW SUBSCRIPT=\"1\"><VS><V>a</V></VS></ROW></ROWS></WAITFOREVENT>"
        << QStringList{"setArrayBuffer(0, [\"a\"])", "waitForEvent()"};

    // A cached event is reported as consumed in place of waitForEvent, not in addition to it.
    QTest::newRow("WAITFOREVENT cached")
        << "<WAITFOREVENT CACHED=\"1\"/>" << QStringList{"batchEventConsumed()"};

    // An EVENTS element inside another is walked too, and its events come at their place in the
    // document. An event without FIELD gets an empty second argument. With neither FIELDLIST nor
    // ROWS, no call for a record or a buffer appears.
    QTest::newRow("nested EVENTS, every kind")
        << "<INPUTARRAY><EVENTS><EVENTS><BEFORE_FIELD_EVENT FIELD=\"f\" ID=\"1\"/></EVENTS>"
           "<BEFORE_CONSTRUCT_EVENT ID=\"2\"/><BEFORE_DISPLAY_EVENT ID=\"3\"/><BEFORE_INSERT_EVENT ID=\"4\"/>"
           "<BEFORE_DELETE_EVENT ID=\"5\"/><AFTER_INPUT_EVENT ID=\"6\"/><AFTER_CONSTRUCT_EVENT ID=\"7\"/>"
           "<AFTER_DISPLAY_EVENT ID=\"8\"/><AFTER_INSERT_EVENT ID=\"9\"/><AFTER_DELETE_EVENT ID=\"10\"/>"
           "<AFTER_ROW_EVENT ID=\"11\"/><BEFORE_MENU_EVENT ID=\"12\"/></EVENTS></INPUTARRAY>"
        << QStringList{"setFormOpts(\"INPUTARRAY\", true, 0)",
                       "setEvent(\"BEFORE_FIELD_EVENT\", \"f\", \"1\")",
                       "setEvent(\"BEFORE_CONSTRUCT_EVENT\", \"\", \"2\")",
                       "setEvent(\"BEFORE_DISPLAY_EVENT\", \"\", \"3\")",
                       "setEvent(\"BEFORE_INSERT_EVENT\", \"\", \"4\")",
                       "setEvent(\"BEFORE_DELETE_EVENT\", \"\", \"5\")",
                       "setEvent(\"AFTER_INPUT_EVENT\", \"\", \"6\")",
                       "setEvent(\"AFTER_CONSTRUCT_EVENT\", \"\", \"7\")",
                       "setEvent(\"AFTER_DISPLAY_EVENT\", \"\", \"8\")",
                       "setEvent(\"AFTER_INSERT_EVENT\", \"\", \"9\")",
                       "setEvent(\"AFTER_DELETE_EVENT\", \"\", \"10\")",
                       "setEvent(\"AFTER_ROW_EVENT\", \"\", \"11\")",
                       "setFormOpts(\"INPUTARRAY\", \"ARRCOUNT\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"ARRVARIABLES\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"MAXARRSIZE\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"WITHOUT_DEFAULTS\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"ALLOWINSERT\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"ALLOWDELETE\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"NONEWLINES\", 0)",
                       "setFormOpts(\"INPUTARRAY\", \"WRAP\", 0)",
                       "createActionMenu()",
                       "checkFglformState()"};
}

void TestElementHandlers::dialogCommand()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, expectedCalls);

    // A new Road for each row, because the handlers keep the field order list from one command to
    // the next.
    Road road;
    QVERIFY(road.dispatch(xml));
    QCOMPARE(road.controller.calls(), expectedCalls);
}

// The list belongs to the host's element handlers and outlives a command. A FIELDLIST starts it
// afresh, while fields directly below a command are added to what is there.
void TestElementHandlers::fieldOrderListSurvivesCommandWithoutFieldList()
{
    Road road;
    road.dispatch(QStringLiteral("<CONSTRUCT><FIELDLIST><FIELD NAME=\"a\"/><FIELD NAME=\"b\"/><FIELD "
                                 "NAME=\"c\"/></FIELDLIST></CONSTRUCT>"));
    QCOMPARE(road.host.elementHandlers().fieldOrderList(), (QStringList{"a", "b", "c"}));

    // Drops the calls of the first command, so the check below looks at the INPUT alone.
    road.controller.clear();
    road.dispatch(QStringLiteral("<INPUT ATTRIBUTE=\"2\"><FIELD NAME=\"d\"/></INPUT>"));
    // The INPUT has no FIELDLIST, so d is added behind the three names of the CONSTRUCT.
    QCOMPARE(road.host.elementHandlers().fieldOrderList(), (QStringList{"a", "b", "c", "d"}));
    // The controller gets the whole list, older names included, and not just the new field.
    QVERIFY(road.controller.calls().contains("setFieldOrder([\"a\", \"b\", \"c\", \"d\"])"));

    road.dispatch(QStringLiteral("<INPUT><FIELDLIST><FIELD NAME=\"x\"/></FIELDLIST></INPUT>"));
    // The new FIELDLIST replaced all four names.
    QCOMPARE(road.host.elementHandlers().fieldOrderList(), QStringList{"x"});
}

void TestElementHandlers::waitForEventErrorEndsOnlyThatProgram()
{
    // Nothing here empties the incident folder, so the test compares with the number found at the
    // start.
    const int incidentsBefore = pendingIncidents("protocolfatal").size();
    Road road;
    // The command still counts as handled: the flag ends the program, not the parsing. The changed
    // value x is in the command to show that it is dropped.
    QVERIFY(road.dispatch(QStringLiteral("<WAITFOREVENT ERR=\"1\" ID=\"77\" CHANGED=\"1\"><VS><V>x</V></VS>"
                                         "</WAITFOREVENT>")));

    const QString text = QStringLiteral("Node:           WAITFOREVENT\nERR attribute:  1\nID attribute:   "
                                        "77\n\nThe WAITFOREVENT response from the "
                                        "backend carries an error flag. Likely cause: 4GL triggered an event "
                                        "id NYX5 does not recognize, or the "
                                        "protocol response is malformed.");
    // This is the whole list, so neither setFieldBuffer nor waitForEvent follows the error. The
    // text is passed through the recorder's own format function so that both sides are written the
    // same way.
    QCOMPARE(road.controller.calls(), QStringList{"programFatalError(\"Bad Id in Triggered\", " +
                                                  RecordingController::format(text) + ")"});
    // The program is given up once and exactly one new incident is written.
    QCOMPARE(road.host.abandonedPrograms(), 1);
    QCOMPARE(pendingIncidents("protocolfatal").size(), incidentsBefore + 1);
}

void TestElementHandlers::startupEnvironment()
{
    RecordingController controller;
    RecordingHost host;
    host.setController(&controller);
    XmlTree document;
    QVERIFY(document.setContent(
        QStringLiteral("<PROGRAMSTARTUP PROGRAMNAME=\"kunden\"><ENV NAME=\"DBDATE\" VALUE=\"DMY4.\"/>"
                       "<ENV NAME=\"DB_LOCALE\" VALUE=\"de_de.8859-1\"/><OTHER NAME=\"X\" VALUE=\"y\"/>"
                       "<ENV NAME=\"A4GL_VERSION\" VALUE=\"7.2\"/><ENV NAME=\"XML_VERSION\" "
                       "VALUE=\"3\"/></PROGRAMSTARTUP>")));

    // Called on this thread without a worker; the next line delivers whatever the handler queued
    // for the controller.
    host.elementHandlers().handleStartup(document.documentElement());
    QCoreApplication::sendPostedEvents();

    // Every ENV element becomes one setEnv call in document order, and the element OTHER is
    // skipped.
    QCOMPARE(controller.calls(),
             (QStringList{"setEnv(\"DBDATE\", \"DMY4.\")", "setEnv(\"DB_LOCALE\", \"de_de.8859-1\")",
                          "setEnv(\"A4GL_VERSION\", \"7.2\")", "setEnv(\"XML_VERSION\", \"3\")"}));
    // DB_LOCALE also has effects beyond the controller: the host and the NYX locale setting both
    // take over the text unchanged.
    QCOMPARE(host.serverCodeSet(), QStringLiteral("de_de.8859-1"));
    QCOMPARE(NYX::serverLocale(), QStringLiteral("de_de.8859-1"));
    QCOMPARE(host.startupEnvironment().value("DBDATE"), QStringLiteral("DMY4."));
    // These are the four ENV elements; the name X from OTHER must not be among them.
    QCOMPARE(host.startupEnvironment().size(), 4);
    // The two version variables are also stored in the settings, under lower-case names.
    QCOMPARE(NYX::readSettingsFromIni(QString(), "a4gl_version"), QStringLiteral("7.2"));
    QCOMPARE(NYX::readSettingsFromIni(QString(), "xml_version"), QStringLiteral("3"));
    // The search path is refreshed once for the whole command, not once per variable.
    QCOMPARE(host.searchPathRefreshes(), 1);
}

// A text node as the first child stops the walk before it starts, so the ENV element behind it is
// not read.
void TestElementHandlers::startupWithTextFirstChildWalksNothing()
{
    RecordingController controller;
    RecordingHost host;
    host.setController(&controller);
    XmlTree document;
    QVERIFY(document.setContent(
        QStringLiteral("<PROGRAMSTARTUP>text<ENV NAME=\"DBDATE\" VALUE=\"MDY4/\"/></PROGRAMSTARTUP>")));

    host.elementHandlers().handleStartup(document.documentElement());
    QCoreApplication::sendPostedEvents();

    QVERIFY(controller.calls().isEmpty());
    QVERIFY(host.startupEnvironment().isEmpty());
    // The refresh does not depend on any variable having been found.
    QCOMPARE(host.searchPathRefreshes(), 1);
}

// The leaf is the element each command would normally act on. The expected calls are those of a
// command without any children that matter: no button, no field, no event.
void TestElementHandlers::deeplyNestedCommandsAreCutOff_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("MENU") << "MENU"
                          << "MENUCOMMAND"
                          << QStringList{"setFormOpts(\"MENU\", true, 0)",
                                         "createMenu(\"\", \"\", \"\", \"\")", "setWaitCursor()"};
    // The field order is sent even when it is empty, and the options fall back to 0.
    QTest::newRow("CONSTRUCT") << "CONSTRUCT"
                               << "FIELD"
                               << QStringList{"setFormOpts(\"CONSTRUCT\", true, 0)",
                                              "createActionMenu()",
                                              "setFormOpts(\"CONSTRUCT\", \"WRAP\", 0)",
                                              "setFormOpts(\"CONSTRUCT\", \"ATTRIBUTE\", 0)",
                                              "setFieldOrder([])",
                                              "setFieldFocus()",
                                              "checkFglformState()"};
    QTest::newRow("INPUT") << "INPUT"
                           << "FIELD"
                           << QStringList{"setFormOpts(\"INPUT\", true, 0)",
                                          "setFormOpts(\"INPUT\", \"WITHOUT_DEFAULTS\", 0)",
                                          "setFormOpts(\"INPUT\", \"WRAP\", 0)",
                                          "setFormOpts(\"INPUT\", \"ATTRIBUTE\", 0)",
                                          "createActionMenu()",
                                          "setFieldOrder([])",
                                          "setFieldFocus()",
                                          "checkFglformState()"};
}

void TestElementHandlers::deeplyNestedCommandsAreCutOff()
{
    QFETCH(QString, command);
    QFETCH(QString, leaf);
    QFETCH(QStringList, expectedCalls);

    // A peer can nest elements far deeper than any dialog (the parser accepts it); the walk must neither
    // recurse without bound on the worker's stack nor act on what lies below the cut.
    constexpr int depth = 100000;
    // Opens the element depth times, puts the bottom inside and closes it as often. With a depth
    // of 2 and the name G that would be two opening tags, the bottom and two closing tags. As a
    // constexpr, depth needs no capture.
    const auto chain = [](const QString &name, const QString &bottom) {
        return QString(QLatin1Char('<') + name + QLatin1Char('>')).repeated(depth) + bottom +
               QString(QLatin1String("</") + name + QLatin1Char('>')).repeated(depth);
    };
    // Two chains stand side by side, one for the general walk over children and one for the
    // separate walk over nested EVENTS. The leaf has both NAME and TEXT, so it would cause a field
    // or button call if it were reached.
    const QString text =
        QLatin1Char('<') + command + QLatin1Char('>') +
        chain("G", QLatin1Char('<') + leaf + QLatin1String(" NAME=\"deep\" TEXT=\"deep\"/>")) +
        chain("EVENTS", "<BEFORE_ROW_EVENT/>") + QLatin1String("</") + command + QLatin1Char('>');
    XmlTree document;
    // The text is parsed here and not by the Road, so that a tree that cannot be built fails this
    // test instead of ending the run.
    QVERIFY(document.setContent(text));
    const XmlElement root = document.documentElement();

    Road road;
    // Cutting off the walk is no error: the command still counts as handled and its ordinary calls
    // are made.
    QVERIFY(road.dispatch(root));
    QCOMPARE(road.controller.calls(), expectedCalls);
}

// Creates a QCoreApplication without any GUI, which is enough for posting events to the controller
// and delivering them.
QTEST_GUILESS_MAIN(TestElementHandlers)
#include "tst_elementhandlers.moc"
