/*
 * Checks which controller slots, replies, log lines and incidents the desktop adapter produces for
 * protocol commands. Most tests build a Fixture and dispatch one command as XML: the text is
 * parsed here, handled by ProtocolParser and the adapter on a worker thread, and the resulting
 * controller calls are delivered on this thread before dispatch returns. The recording controller
 * and host then hold everything to compare. Two tests work closer to the code: one calls the
 * adapter's callbacks directly, the other reads from a controller whose thread is not running.
 */
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "protocol/background/backgroundclient.h"
#include "protocol/commands/controllercall.h"
#include "protocol/commands/desktopprotocoladapter.h"
#include "protocol/commands/protocolparser.h"

#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"
#include "recordinghost.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>

// Qt Test runs the private slots in the order declared here, with initTestCase before the others.
// A slot ending in _data supplies the rows for the slot of the same name without that ending,
// which then runs once per row.
class TestAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answeredFrontCalls_data();
    void answeredFrontCalls();
    void frontCallsLeftToTheDispatcher_data();
    void frontCallsLeftToTheDispatcher();
    void frontCallReplyIsOneEscapedLine();
    void forwardingOperationsQueueTheirSlots();
    void withoutControllerNothingIsForwarded();
    void droppedDialogCommandFilesOneIncident();
    void executeChoosesTheSlot_data();
    void executeChoosesTheSlot();
    void openWindowWithForm_data();
    void openWindowWithForm();
    void runInfoWritesMdiLogLine();
    void backgroundResponseReachesTheChannel();
    void readIntGivesUpOnAControllerThatDoesNotAnswer();
};

namespace {

// The caller owns the tree and must keep it in scope as long as it uses the returned element. Text
// that does not parse is a mistake in the test itself, so it aborts the whole run instead of
// failing a single row.
XmlElement parseCommand(XmlTree &document, const QString &xml)
{
    if (!document.setContent(xml)) {
        qFatal("fixture does not parse: %s", qPrintable(xml));
    }
    return document.documentElement();
}

// Runs work on a worker thread, as the protocol handler does, while this (GUI) thread keeps delivering
// events, so blocking reads of the controller can be answered; then delivers the queued calls.
void onWorker(const std::function<void()> &work)
{
    QThread *worker = QThread::create(work);
    worker->start();
    // wait(1) returns false after one millisecond if the thread is still running, so events are
    // handled between short waits. A plain wait() would block this thread, and a worker waiting
    // for an answer from the controller would not get one.
    while (!worker->wait(1)) {
        QCoreApplication::processEvents();
    }
    delete worker;
    // Calls queued after the last pass of the loop are still pending when the worker ends. Without
    // this step a test could compare the controller's list before they arrive.
    QCoreApplication::sendPostedEvents();
}

// One complete set of objects for a single test. The order of the members matters: the adapter
// takes the address of the host, so the host must be constructed before it and destroyed after it.
struct Fixture
{
    RecordingController controller;
    RecordingHost host;
    DesktopProtocolAdapter adapter{&host};
    ProtocolParser parser;

    explicit Fixture(bool withController = true)
    {
        // Host and adapter each hold their own controller pointer. With false both stay unset, and
        // a test may then give the controller to the host alone to see which of the two pointers a
        // command depends on.
        if (withController) {
            host.setController(&controller);
            adapter.setCurrentController(&controller);
        }
        parser.setCallbacks(&adapter);
    }

    // Returns what the parser said about the command: true if it was handled, false if it is left
    // to someone else. The worker has ended and its queued calls are delivered by then, so the
    // caller can compare controller and host at once.
    bool dispatch(const QString &xml)
    {
        XmlTree document;
        const XmlElement command = parseCommand(document, xml);
        bool handled = false;
        onWorker([&] { handled = parser.handleCommandElement(command); });
        return handled;
    }
};

// The SV texts of a TRIGGERED reply with ID -123, or a failure text.
QStringList frontCallValues(const QString &reply)
{
    XmlTree document;
    if (!document.setContent(reply)) {
        return {"not XML: " + reply};
    }
    const XmlElement triggered = document.documentElement();
    // Exactly one attribute is allowed, so a reply that carries anything besides ID is reported as
    // a failure text. That text then shows up in the caller's comparison.
    if (triggered.tagName() != "TRIGGERED" || triggered.attribute("ID") != "-123" ||
        triggered.attributeCount() != 1) {
        return {"not a frontcall reply: " + reply};
    }
    QStringList values;
    const XmlElement svs = triggered.firstChildElement("SVS");
    for (XmlElement sv = svs.firstChildElement("SV"); !sv.isNull(); sv = sv.nextSiblingElement("SV")) {
        values.append(sv.text());
    }
    return values;
}

// Counts files by the prefix of their name, for example commanddropped_*.log. The directory may
// already contain some from earlier runs, so callers compare with a count taken beforehand and not
// with a fixed number.
int pendingIncidentCount(const QString &kind)
{
    return QDir(NYX::pendingIncidentDir()).entryList({kind + QStringLiteral("_*.log")}, QDir::Files).size();
}

} // namespace

void TestAdapter::initTestCase()
{
    // Read once per process, so it is set before the first RUNINFO.
    qputenv("NYX_MDI_RUNINFO_LOG", "");
}

// The window rows show that the answer is the window count minus one: 3 windows give 2, and no
// window gives -1. Without a controller in the adapter the answer is 0, while getdevice gives the
// same values either way.
void TestAdapter::answeredFrontCalls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<int>("windowCount");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("getdevice") << "ui.nyx.getdevice" << true << 0 << QStringList{"desktop", "max"};
    QTest::newRow("getdevice without controller")
        << "ui.nyx.getdevice" << false << 0 << QStringList{"desktop", "max"};
    QTest::newRow("version") << "ui.nyx.version" << true << 0 << QStringList{"nyx5"};
    QTest::newRow("getcurrent before first window")
        << "ui.window.getcurrent" << true << 0 << QStringList{"-1"};
    QTest::newRow("getcurrent") << "ui.window.getcurrent" << true << 3 << QStringList{"2"};
    QTest::newRow("getform") << "ui.window.getform" << true << 2 << QStringList{"1"};
    QTest::newRow("getcurrent without controller")
        << "ui.window.getcurrent" << false << 3 << QStringList{"0"};
    QTest::newRow("getform without controller") << "ui.window.getform" << false << 3 << QStringList{"0"};
}

void TestAdapter::answeredFrontCalls()
{
    QFETCH(QString, name);
    QFETCH(bool, withController);
    QFETCH(int, windowCount);
    QFETCH(QStringList, values);

    Fixture fixture(withController);
    fixture.host.setController(&fixture.controller); // the reply path works with or without a controller
    // In the rows without a controller the adapter lacks it, but the count is set all the same.
    // With 3 windows a read would give 2, so the expected 0 shows that the controller was not
    // asked.
    fixture.controller.setWindowCount(windowCount);
    QVERIFY(fixture.dispatch(
        QStringLiteral("<FRONTCALL MODULE=\"INTERNAL\" NAME=\"%1\" EXPECT=\"0\"><P/></FRONTCALL>")
            .arg(name)));

    const QStringList replies = fixture.host.replies();
    QCOMPARE(replies.size(), 1);
    // A line feed inside a reply would split it for a client that reads line by line.
    QVERIFY(!replies.first().contains('\n'));
    QCOMPARE(frontCallValues(replies.first()), values);
    QVERIFY(fixture.controller.calls().isEmpty()); // never through sendDirect's pending list
}

// These calls must come back as not handled. The settext row shows that the adapter may still act
// first: the second P becomes the window title, and the call is left over nevertheless. With a
// single P there is no title to set, so nothing is recorded.
void TestAdapter::frontCallsLeftToTheDispatcher_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("module in lower case")
        << "<FRONTCALL MODULE=\"internal\" NAME=\"ui.nyx.version\" EXPECT=\"1\"/>" << QStringList();
    QTest::newRow("other name")
        << "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.nyx.settingsonserver\" EXPECT=\"1\"/>" << QStringList();
    QTest::newRow("settext sets the title first")
        << "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.window.settext\"><PARAMS><P>x</P><P>Title</P></PARAMS>"
           "</FRONTCALL>"
        << QStringList{"setWindowTitle(\"Title\")"};
    QTest::newRow("settext with one parameter")
        << "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.window.settext\"><PARAMS><P>x</P></PARAMS></FRONTCALL>"
        << QStringList();
}

void TestAdapter::frontCallsLeftToTheDispatcher()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, expectedCalls);

    Fixture fixture;
    // Not handled also means not answered: a reply from here would come on top of the one the
    // dispatcher gives.
    QVERIFY(!fixture.dispatch(xml));
    QVERIFY(fixture.host.replies().isEmpty());
    QCOMPARE(fixture.controller.calls(), expectedCalls);
}

// Round trip through frontCallReply and back. The four values cover markup characters, a line
// feed, an empty text and characters outside ASCII; the empty one must keep its place, or the
// values after it would move up.
void TestAdapter::frontCallReplyIsOneEscapedLine()
{
    const QStringList values{"a<b & \"c\"", "line1\nline2", "", "ü€"};
    const QString reply = DesktopProtocolAdapter::frontCallReply(values);
    QVERIFY2(!reply.contains('\n') && !reply.contains('\r'), qPrintable(reply));
    // The line feed travels as a character reference, so the reply stays on one line and parsing
    // restores the original text.
    QVERIFY(reply.contains("&#x0A;"));
    QCOMPARE(frontCallValues(reply), values);
}

// Calls the adapter's callbacks directly, without parser or XML, and compares the complete list of
// controller calls. Order counts as well as content, so a new callback in the lambda needs its
// expected entry at the same position in the list below.
void TestAdapter::forwardingOperationsQueueTheirSlots()
{
    Fixture fixture;
    DesktopProtocolAdapter &a = fixture.adapter;
    onWorker([&] {
        a.onCreateWindow("w", "dialog", 1, 2, 3, 4, "src", "9");
        a.onCloseWindow("w");
        a.onSetWindowTitle("w", "Title");
        a.onActiveWindow("w");
        a.onDisplayForm("f");
        // The start of the text decides the slot: <FORM/> goes to handleFormElement, <X/> to
        // handleXMLForm. Both expect false as the last argument although the flags passed here
        // differ, and the form name moves to the front.
        a.onOpenForm("<FORM/>", "f", true);
        a.onOpenForm("<X/>", "g", false);
        // A single value arrives as a buffer call with two lists of one element each:
        // setFieldBuffer(["a"], ["1"], 2).
        a.onSetFieldValue("a", "1", 2);
        a.onSetFieldBuffer({"a", "b"}, {"1"}, 3);
        a.onClearFields("c");
        a.onSetFieldEnabled("d", true, false, 4);
        a.onSetFocus("e");
        a.onSetFieldHidden("e", true);
        a.onSetAttributes("e", "logo", "x.png");
        a.onDisplayAt(1, 2, true, "t");
        // The four reserved callbacks must leave no trace: in the expected list loadArrayValues
        // follows displayAt directly.
        a.onReservedA();
        a.onReservedB();
        a.onReservedC();
        a.onReservedD();
        // The rows are flattened into one list of texts. A QVariantMap is ordered by key, so the
        // first row gives "1" for a and then "2" for b although b is written first; the entry that
        // is not a map is skipped, and the boolean becomes "true". Neither the name nor the row
        // number reaches the controller.
        a.onLoadArrayValues(
            "r", 2,
            {QVariantMap{{"b", "2"}, {"a", 1}}, QStringLiteral("not a row"), QVariantMap{{"z", true}}});
        a.onSetArrayBuffer(3, {"x", "y"});
        a.onClearDisplayArrayRows("ignored", {"sa.a"});
        a.onSetArrLine(5);
        a.onSetScrLine(6);
        a.onSetScreenRecordEnabled("sa", true, false);
        a.onCreateMenu("T", "C", "S", "I");
        a.onCreateMenuButton(1, "Find", "desc", {"F5"});
        a.onCreateMenuAction(2, "zoom");
        a.onHideOption("h");
        a.onShowOption("s");
        a.onNextOption("n", 7);
        a.onMessage("m");
        a.onError("e");
        a.onWinQuestion("t", "x", "QUESTION", "YES|NO", "NO", 1);
        a.onSetKeyLabel("F1", "Help");
        a.onProgramName("./prog");
        // Produces no controller call: waitForEvent comes right after setProgramName in the
        // expected list.
        a.onProgramStop();
        a.onWaitForEvent();
        a.onSetEvent("ONKEY_EVENT", "2016", "3");
        // The three order callbacks end in the same slot, setFieldOrder, and the first argument of
        // the list variant is dropped.
        a.onSetFieldOrder({"a"});
        a.onSetFieldOrderList("ignored", {"b"});
        a.onSetTabOrder({"c"});
        a.onPrompt("p", 1, 2, "st");
        a.onFree("PROMPT", 8);
        a.onSetCursor(4);
        a.onOptions("f", "1");
        a.onToolBarXml("tb");
        a.onActionsXml("ad");
        a.onStylesXml("st");
        a.onColorsXml("cf");
        a.onStartMenuXml("sm");
        // A failing check here leaves only the lambda, not the test function. The failure is still
        // recorded, and the comparison below runs as well.
        QVERIFY(!a.queryFlag());
        QCOMPARE(a.queryResult(), IProtocolCallbacks::QueryResult(false, QString()));
    });

    QCOMPARE(fixture.controller.calls(),
             (QStringList{"createWindow(\"w\", \"dialog\", 1, 2, 3, 4, \"src\", \"9\")",
                          "closeWindow(\"w\")",
                          "setWindowTitle(\"Title\")",
                          "activeWindow(\"w\")",
                          "displayForm(\"f\")",
                          "handleFormElement(\"f\", \"<FORM/>\", false)",
                          "handleXMLForm(\"g\", \"<X/>\", false)",
                          "setFieldBuffer([\"a\"], [\"1\"], 2)",
                          "setFieldBuffer([\"a\", \"b\"], [\"1\"], 3)",
                          "clearFieldBuffer(\"c\")",
                          "setFieldEnabled(\"d\", true, false, 4)",
                          "setFieldFocus(\"e\")",
                          "setFieldHidden(\"e\", true)",
                          "setAttributes(\"e\", \"logo\", \"x.png\")",
                          "displayAt(1, 2, true, \"t\")",
                          "loadArrayValues([\"1\", \"2\", \"true\"])",
                          "setArrayBuffer(3, [\"x\", \"y\"])",
                          "clearDisplayArrayRows([\"sa.a\"])",
                          "setArrLine(5)",
                          "setScrLine(6)",
                          "setScreenRecordEnabled(\"sa\", true, false)",
                          "createMenu(\"T\", \"C\", \"S\", \"I\")",
                          "createMenuButton(1, \"Find\", \"desc\", [\"F5\"])",
                          "createMenuAction(2, \"zoom\")",
                          "hideOption(\"h\")",
                          "showOption(\"s\")",
                          "nextOption(\"n\", 7)",
                          "displayMessage(\"m\")",
                          "displayError(\"e\")",
                          "MsgBox(\"t\", \"x\", \"QUESTION\", \"YES|NO\", \"NO\", 1)",
                          "setKeyLabel(\"F1\", \"Help\")",
                          "setProgramName(\"./prog\")",
                          "waitForEvent()",
                          "setEvent(\"ONKEY_EVENT\", \"2016\", \"3\")",
                          "setFieldOrder([\"a\"])",
                          "setFieldOrder([\"b\"])",
                          "setFieldOrder([\"c\"])",
                          "createPrompt(\"p\", 1, 2, \"st\")",
                          "setFormOpts(\"PROMPT\", false, 8)",
                          "setCursorPosition(4)",
                          "setOptions(\"f\", \"1\")",
                          "handleXMLToolBar(\"tb\")",
                          "handleXMLActions(\"ad\")",
                          "handleXMLStyles(\"st\")",
                          "handleXMLColors(\"cf\")",
                          "handleXMLStartMenu(\"sm\")"}));

    // A response goes to the host unchanged and at once, so no event has to be delivered before
    // the comparison.
    a.sendResponse("<TRIGGERED ID=\"1\"/>");
    QCOMPARE(fixture.host.replies(), QStringList{"<TRIGGERED ID=\"1\"/>"});
}

void TestAdapter::withoutControllerNothingIsForwarded()
{
    Fixture fixture(false);
    // Only the host knows the controller here; the adapter's own pointer stays unset. Anything
    // recorded must therefore have come through the host.
    fixture.host.setController(&fixture.controller);
    // The commands count as handled even though nothing is forwarded, so the caller does not offer
    // them elsewhere.
    QVERIFY(fixture.dispatch("<MESSAGE TEXT=\"x\"/>"));
    QVERIFY(fixture.dispatch("<INPUT><FIELDLIST><FIELD NAME=\"a\"/></FIELDLIST></INPUT>"));
    QVERIFY(fixture.dispatch("<OPENWINDOWWITHFORM WINDOW=\"w\"/>"));
    QVERIFY(fixture.controller.calls().isEmpty());

    // DISPLAYTO and WAITFOREVENT need only the handler; they work on the handler's controller.
    QVERIFY(fixture.dispatch("<WAITFOREVENT CACHED=\"1\"/>"));
    QCOMPARE(fixture.controller.calls(), QStringList{"batchEventConsumed()"});
}

// A command dropped for lack of a controller leaves an incident file, but a repeated one must not
// add another: two DISPLAYARRAY commands raise the count by one. MENU and OPENMENU together raise
// it by one more.
void TestAdapter::droppedDialogCommandFilesOneIncident()
{
    const int displayArrayBefore = pendingIncidentCount("commanddropped");
    Fixture fixture(false);
    QVERIFY(fixture.dispatch("<DISPLAYARRAY/>"));
    QVERIFY(fixture.dispatch("<DISPLAYARRAY/>"));
    QCOMPARE(pendingIncidentCount("commanddropped"), displayArrayBefore + 1);
    QVERIFY(fixture.dispatch("<MENU/>"));
    QVERIFY(fixture.dispatch("<OPENMENU/>"));
    QCOMPARE(pendingIncidentCount("commanddropped"), displayArrayBefore + 2);
    QVERIFY(fixture.controller.calls().isEmpty());

    const QStringList files =
        QDir(NYX::pendingIncidentDir()).entryList({"commanddropped_*.log"}, QDir::Files, QDir::Name);
    // The directory may contain files of earlier runs and of other commands, so each one is
    // searched and a single match is enough. The three lines must stand together in one file, with
    // the screen handler reported as NULL and the handler itself as present.
    bool foundMenuText = false;
    for (const QString &name : files) {
        QFile file(QDir(NYX::pendingIncidentDir()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        foundMenuText =
            foundMenuText || (text.contains("command   : MENU\nscreenHandler: NULL\nhandler      : ok"));
    }
    QVERIFY(foundMenuText);
}

void TestAdapter::executeChoosesTheSlot_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("slot");
    QTest::newRow("tic") << "tic://x?to=a&http:"
                         << "openEmailWithTobit";
    QTest::newRow("mailto any case") << "MAILTO:a@b.c?subject=x"
                                     << "openEmail";
    QTest::newRow("mailto with http") << "mailto:a@b.c?body=http://x"
                                      << "openLocalFile";
    QTest::newRow("to=") << "to=a@b.c;subject=x;attach=f.pdf"
                         << "openEmailWithAttach";
    QTest::newRow("to= with http") << "http://host/?to=x"
                                   << "openLocalFile";
    QTest::newRow("file") << "report.pdf"
                          << "openLocalFile";
}

void TestAdapter::executeChoosesTheSlot()
{
    QFETCH(QString, command);
    QFETCH(QString, slot);
    Fixture fixture;
    // The document is built through the DOM because a command may contain an ampersand, which has
    // to be escaped in XML.
    QDomDocument document;
    QDomElement execute = document.createElement("EXECUTE");
    execute.appendChild(document.createTextNode(command));
    document.appendChild(execute);
    // An indent of -1 adds no white space, so the command text reaches the adapter exactly as the
    // row has it.
    QVERIFY(fixture.dispatch(document.toString(-1)));
    QCOMPARE(fixture.controller.calls(),
             QStringList{slot + "(" + RecordingController::format(command) + ")"});
}

// The order of the calls is part of the expectation: first the context, then the window, then its
// forms. Missing attributes arrive as 0 or as an empty text.
void TestAdapter::openWindowWithForm_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("expectedCalls");

    const QString context = "setWindowContext(\"mod\", \"type\", \"01\")";
    QTest::newRow("FORM child, no position")
        << "<OPENWINDOWWITHFORM WINDOW=\"w1\" ID=\"5\" STYLE=\"dialog\" SOURCE=\"f.per\" "
           "MODULE_CONTEXT=\"mod\" "
           "CONTEXT_TYPE=\"type\" COMPANY_ID=\"01\"><FORM NAME=\"f\"><G/></FORM></OPENWINDOWWITHFORM>"
        << QStringList{
               context, "createWindow(\"w1\", \"dialog\", 0, 0, 0, 0, \"f.per\", \"5\")",
               "handleFormElement(\"w1\", \"<!DOCTYPE FORM>\n<FORM NAME=\"f\">\n <G/>\n</FORM>\n\", true)"};
    // The content of XMLFORM goes through the host's encodeXMLFile, whose "decoded:" mark must
    // therefore appear in the text given to handleXMLForm.
    QTest::newRow("XMLFORM child")
        << "<OPENWINDOWWITHFORM WINDOW=\"w2\" X=\"10\" Y=\"20\" MODULE_CONTEXT=\"mod\" CONTEXT_TYPE=\"type\" "
           "COMPANY_ID=\"01\"><XMLFORM>PEZPUk0vPg==</XMLFORM></OPENWINDOWWITHFORM>"
        << QStringList{context, "createWindow(\"w2\", \"\", 10, 20, 0, 0, \"\", \"\")",
                       "handleXMLForm(\"w2\", \"decoded:<FORM/>\", true)"};
    // A different element in first place does not hide the forms behind it, and each FORM gets its
    // own call, in document order.
    QTest::newRow("other first child, two FORM")
        << "<OPENWINDOWWITHFORM WINDOW=\"w3\" MODULE_CONTEXT=\"mod\" CONTEXT_TYPE=\"type\" COMPANY_ID=\"01\">"
           "<HEAD/><FORM A=\"1\"/><FORM A=\"2\"/></OPENWINDOWWITHFORM>"
        << QStringList{context, "createWindow(\"w3\", \"\", 0, 0, 0, 0, \"\", \"\")",
                       "handleFormElement(\"w3\", \"<!DOCTYPE FORM>\n<FORM A=\"1\"/>\n\", true)",
                       "handleFormElement(\"w3\", \"<!DOCTYPE FORM>\n<FORM A=\"2\"/>\n\", true)"};
}

void TestAdapter::openWindowWithForm()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, expectedCalls);
    Fixture fixture;
    QVERIFY(fixture.dispatch(xml));
    QCOMPARE(fixture.controller.calls(), expectedCalls);
}

void TestAdapter::runInfoWritesMdiLogLine()
{
    Fixture fixture;
    fixture.host.setProcessId(4711);
    QVERIFY(fixture.dispatch("<RUNINFO MODE=\"2\" CMD=\"fglrun child\" RUNCNT=\"1\" STARTSTOP=\"1\"/>"));
    QCOMPARE(fixture.controller.calls(), QStringList{"setRuninfo(2, \"fglrun child\", 1, true)"});

    // The log is flushed before the file is opened, since the check reads the line from disk.
    NYX::flushDiagnosticLogs();
    QFile log(QDir(NYX::writableTmpDir()).filePath("mdi.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The handler is written as the controller's address in hexadecimal without a prefix, and the
    // process id comes from the host. The file may contain other lines too, so the test looks for
    // this text anywhere in it.
    const QString expected =
        QStringLiteral(
            "ADAPTER RUNINFO handler=%1 processPid=4711 start=1 mode=2 runCount=1 cmd=fglrun child")
            .arg(QString::number(reinterpret_cast<quintptr>(&fixture.controller), 16));
    QVERIFY2(QString::fromUtf8(log.readAll()).contains(expected), qPrintable(expected));
}

void TestAdapter::backgroundResponseReachesTheChannel()
{
    BackgroundClient *channel = BackgroundClient::instance();
    // The spy must be connected before the command is dispatched; a signal emitted earlier would
    // be missed. The channel is a single shared instance, not part of the fixture.
    QSignalSpy responses(channel, &BackgroundClient::responseReceived);
    Fixture fixture;
    QVERIFY(fixture.dispatch("<BACKGROUNDRESPONSE TYPE=\"weather\" STATUS=\"OK\">{\"id\":\"w1\",\"t\":3}"
                             "</BACKGROUNDRESPONSE>"));
    QTRY_COMPARE(responses.size(), 1);
    QCOMPARE(responses.first().at(0).toString(), QStringLiteral("weather"));
    QCOMPARE(responses.first().at(1).toBool(), true);
    QCOMPARE(responses.first().at(2).toJsonObject().value("t").toInt(), 3);
    // The answer carries the program whose envelope brought it.
    QCOMPARE(responses.first().at(3).value<QObject *>(), &fixture.controller);
}

void TestAdapter::readIntGivesUpOnAControllerThatDoesNotAnswer()
{
    // A controller whose thread never returns to its event loop: the worker stops waiting.
    QThread busy;
    RecordingController controller;
    // Set while the controller still belongs to this thread, because this is a direct call and not
    // a queued one.
    controller.setWindowCount(5);
    controller.moveToThread(&busy);
    // The warning is part of the expectation: Qt Test fails the function if the announced message
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         "ControllerCall: the screen controller did not answer getCurrWindow within 20 ms");
    // The thread is not started yet, so nobody handles the request. After 20 ms the last argument,
    // 0, comes back instead of the window number.
    QCOMPARE(NYX::ControllerCall::readInt(&controller, "getCurrWindow", 20, 0), 0);

    // Once started, the thread runs its event loop and the same read succeeds: 5 windows give 4.
    // The limit of 5000 ms leaves room for a slow machine.
    busy.start();
    QCOMPARE(NYX::ControllerCall::readInt(&controller, "getCurrWindow", 5000, 0), 4);
    // The thread must have ended before the locals are destroyed, since destroying a running
    // QThread aborts the program.
    busy.quit();
    busy.wait();
}

// A QCoreApplication without a GUI is enough for the event delivery used here. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAdapter)
#include "tst_adapter.moc"
