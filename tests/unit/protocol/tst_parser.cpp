/*
 * Hands single command elements to ProtocolParser and checks which callbacks come out, with which
 * arguments, and whether the parser reports the command as handled. A row's XML goes through
 * parseCommand into an XmlTree, its root element goes to handleCommandElement, and
 * RecordingCallbacks writes the resulting calls down as text for comparison. Callbacks have to be
 * set before a command is handled, otherwise the parser declines it. Handled and called are
 * separate results: some commands are accepted without causing a call. The decoding of form text
 * is also tested directly, without a command around it.
 */
#include "protocol/commands/protocolparser.h"

#include "protocol/xml/xmltree.h"
#include "recordingcallbacks.h"

#include <QDomDocument>
#include <QTest>

// The slots that handle commands create their own parser, callbacks and document, so no recorded
// call carries over from one row to the next.
class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void keywordTable_data();
    void keywordTable();
    void withoutCallbacksDeclines();
    void clearWithoutFieldsMakesNoCall();
    void openFormWithFormChildBuildsDocument();
    void decodeFormText_data();
    void decodeFormText();
};

namespace {

// The tree is the caller's, so it is still there while the returned element is in use. A fixture
// that does not parse ends the whole program through qFatal, as QVERIFY returns without a value
// and cannot be used in a function that returns an element.
XmlElement parseCommand(XmlTree &document, const QString &xml)
{
    QString error;
    if (!document.setContent(xml, &error)) {
        qFatal("fixture does not parse: %s", qPrintable(error));
    }
    return document.documentElement();
}

} // namespace

void TestParser::keywordTable_data()
{
    QTest::addColumn<QString>("xml");
    // What the recording callbacks reply to a front call; an empty list stands for no answer.
    QTest::addColumn<QStringList>("frontCallAnswers");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<bool>("handled");

    const QStringList none;
    // The parameters are ordered for short rows, with the common case of a handled command without
    // answers as default. The order streamed into the table differs: answers come before calls, as
    // the columns are declared.
    auto row = [&](const char *name, const char *xml, QStringList calls, bool handled = true,
                   QStringList answers = QStringList()) {
        QTest::newRow(name) << QString::fromUtf8(xml) << answers << calls << handled;
    };

    row("WAITFOREVENT", "<WAITFOREVENT CHANGED=\"1\"/>", {"onWaitForEventCommand(<WAITFOREVENT>)"});
    row("MESSAGE TEXT", "<MESSAGE TEXT=\"x\">ignored</MESSAGE>", {"onMessage(\"x\")"});
    // Tag names are matched without regard to case, which the mixed spelling of OpenMenu further
    // down shows too.
    row("message lower-case tag", "<message TEXT=\"x\"/>", {"onMessage(\"x\")"});
    row("MESSAGE element text", "<MESSAGE>hel<B>lo</B></MESSAGE>", {"onMessage(\"hello\")"});
    // The presence of TEXT decides, not its content: an empty attribute still hides the element
    // text. CLEAR treats an empty NAME the other way round and looks for fields.
    row("MESSAGE empty TEXT wins", "<MESSAGE TEXT=\"\">hello</MESSAGE>", {"onMessage(\"\")"});
    row("ERROR", "<ERROR>bad</ERROR>", {"onError(\"bad\")"});
    row("RUNINFO", "<RUNINFO MODE=\"2\" CMD=\"fglrun x\" RUNCNT=\"3\" STARTSTOP=\"1\"/>",
        {"onRunInfo(2, \"fglrun x\", 3, true)"});
    row("RUNINFO defaults", "<RUNINFO/>", {"onRunInfo(0, \"\", 0, false)"});
    // Of several attributes that can name the key the first present one counts, in the order
    // LABEL, KEY, NAME. The rows for one command step through such an order by leaving out the
    // leading attribute.
    row("SETKEYLABEL LABEL", "<SETKEYLABEL LABEL=\"F1\" KEY=\"k\" NAME=\"n\" TEXT=\"Help\"/>",
        {"onSetKeyLabel(\"F1\", \"Help\")"});
    row("SETKEYLABEL KEY", "<SETKEYLABEL KEY=\"k\" NAME=\"n\"/>", {"onSetKeyLabel(\"k\", \"\")"});
    row("SETKEYLABEL NAME", "<SETKEYLABEL NAME=\"n\"/>", {"onSetKeyLabel(\"n\", \"\")"});
    row("SETARRLINE LINE", "<SETARRLINE LINE=\"4\" VALUE=\"9\"/>", {"onSetArrLine(4)"});
    row("SETARRLINE VALUE", "<SETARRLINE VALUE=\"9\"/>", {"onSetArrLine(9)"});
    row("SETARRLINE default", "<SETARRLINE/>", {"onSetArrLine(1)"});
    // A missing number and an unreadable one differ: without LINE or VALUE the row is 1, while
    // "abc" gives 0.
    row("SETARRLINE not a number", "<SETARRLINE LINE=\"abc\"/>", {"onSetArrLine(0)"});
    row("SETSCRLINE", "<SETSCRLINE VALUE=\"7\"/>", {"onSetScrLine(7)"});
    row("SETSCRLINE default", "<SETSCRLINE/>", {"onSetScrLine(1)"});
    // Ends in the same callback as SETARRLINE but reads its number from ROW.
    row("SETCURRENTROW", "<SETCURRENTROW ROW=\"12\"/>", {"onSetArrLine(12)"});
    row("SETCURRENTROW default", "<SETCURRENTROW/>", {"onSetArrLine(1)"});
    row("SETWINDOWTITLE", "<SETWINDOWTITLE NAME=\"w\" WINDOW=\"v\" TEXT=\"t\" TITLE=\"u\"/>",
        {"onSetWindowTitle(\"w\", \"t\")"});
    row("SETWINDOWTITLE fall-backs", "<SETWINDOWTITLE WINDOW=\"v\" TITLE=\"u\"/>",
        {"onSetWindowTitle(\"v\", \"u\")"});
    row("HIDEOPTION", "<HIDEOPTION NAME=\"Find\" OPTION=\"x\"/>", {"onHideOption(\"Find\")"});
    row("HIDEOPTION OPTION", "<HIDEOPTION OPTION=\"x\"/>", {"onHideOption(\"x\")"});
    row("SHOWOPTION", "<SHOWOPTION OPTION=\"Next\"/>", {"onShowOption(\"Next\")"});
    row("NEXTOPTION", "<NEXTOPTION NAME=\"Quit\" CONTEXT=\"3\"/>", {"onNextOption(\"Quit\", 3)"});
    row("CLEAR NAME", "<CLEAR NAME=\"f1\" FIELDS=\"a,b\"/>", {"onClearFields(\"f1\")"});
    // FIELDS is split at commas and empty parts are dropped, while a repeated name stays, giving
    // a, b, a. FIELD elements at any depth then add names not yet in the list: the nested b is
    // skipped and c is appended.
    row("CLEAR field list", "<CLEAR FIELDS=\"a,,b,a\"><X><FIELD NAME=\"b\"/></X><FIELD NAME=\"c\"/></CLEAR>",
        {"onClearDisplayArrayRows(\"\", [\"a\", \"b\", \"a\", \"c\"])"});
    // Two FIELD elements with the same name yield one entry, in contrast to the repeated "a" in
    // the attribute list above.
    row("CLEAR empty NAME uses FIELD", "<CLEAR NAME=\"\"><FIELD NAME=\"x\"/><FIELD NAME=\"x\"/></CLEAR>",
        {"onClearDisplayArrayRows(\"\", [\"x\"])"});
    // Accepted although there is nothing to clear: handled stays true and no call is made.
    row("CLEAR nothing", "<CLEAR/>", none);
    row("FREE TYPE", "<FREE TYPE=\"PROMPT\" CONTEXT=\"2\">INPUT</FREE>", {"onFree(\"PROMPT\", 2)"});
    row("FREE text", "<FREE>INPUT</FREE>", {"onFree(\"INPUT\", 0)"});
    row("SETFOCUS FIELD", "<SETFOCUS FIELD=\"a\" NAME=\"b\" TARGET=\"c\"/>", {"onSetFocus(\"a\")"});
    row("SETFOCUS TARGET", "<SETFOCUS TARGET=\"c\"/>", {"onSetFocus(\"c\")"});
    row("NEXTFIELD", "<NEXTFIELD NAME=\"b\"/>", {"onSetFocus(\"b\")"});
    row("SETCURSOR POSITION", "<SETCURSOR POSITION=\"5\"/>", {"onSetCursor(5)"});
    row("SETCURSOR POS wins", "<SETCURSOR POS=\"2\" POSITION=\"5\"/>", {"onSetCursor(2)"});
    // WINDOW comes before NAME here, whereas SETWINDOWTITLE prefers NAME, so the order of
    // fall-backs cannot be shared between the commands.
    row("CLOSEWINDOW", "<CLOSEWINDOW WINDOW=\"w1\" NAME=\"n\" ID=\"3\"/>", {"onCloseWindow(\"w1\")"});
    row("CLOSEWINDOW ID", "<CLOSEWINDOW ID=\"3\"/>", {"onCloseWindow(\"3\")"});
    row("CURRENTWINDOW", "<CURRENTWINDOW NAME=\"w2\"/>", {"onActiveWindow(\"w2\")"});
    row("ACTIVEWINDOW", "<ACTIVEWINDOW ID=\"7\"/>", {"onActiveWindow(\"7\")"});
    // The callback takes x, y, height, width in that order. H and W win over HEIGHT and WIDTH,
    // hence 5 and 6 instead of 50 and 60, and the id comes last.
    row("CREATEWINDOW",
        "<CREATEWINDOW NAME=\"w\" ID=\"4\" STYLE=\"dialog\" X=\"10\" Y=\"20\" H=\"5\" W=\"6\" HEIGHT=\"50\" "
        "WIDTH=\"60\" SOURCE=\"src\"/>",
        {"onCreateWindow(\"w\", \"dialog\", 10, 20, 5, 6, \"src\", \"4\")"});
    // Name and id stand in for each other: without NAME the ID serves as both, and in the next row
    // NAME fills the missing id. The unreadable X there becomes 0.
    row("CREATEWINDOW fall-backs", "<CREATEWINDOW ID=\"4\" HEIGHT=\"50\" WIDTH=\"60\"/>",
        {"onCreateWindow(\"4\", \"\", 0, 0, 50, 60, \"\", \"4\")"});
    row("OPENWINDOW id from NAME", "<OPENWINDOW NAME=\"w\" X=\"a\"/>",
        {"onCreateWindow(\"w\", \"\", 0, 0, 0, 0, \"\", \"w\")"});
    row("OPENWINDOWWITHFORM", "<OPENWINDOWWITHFORM WINDOW=\"w\"/>",
        {"onOpenWindowWithFormCommand(<OPENWINDOWWITHFORM>)"});
    // Commands with a larger body pass the element itself on. The context goes along as a number
    // for DISPLAYARRAY, INPUT, INPUTARRAY and CONSTRUCT but not for MENU, and an unreadable one
    // becomes 0.
    row("DISPLAYARRAY", "<DISPLAYARRAY CONTEXT=\"3\"/>", {"onDisplayArrayCommand(<DISPLAYARRAY>, 3)"});
    row("MENU", "<MENU CONTEXT=\"1\"/>", {"onMenuCommand(<MENU>)"});
    row("OPENMENU", "<OpenMenu/>", {"onMenuCommand(<OpenMenu>)"});
    row("INPUT", "<INPUT CONTEXT=\"2\"/>", {"onInputCommand(<INPUT>, 2)"});
    row("INPUTARRAY", "<INPUTARRAY/>", {"onInputArrayCommand(<INPUTARRAY>, 0)"});
    row("CONSTRUCT", "<CONSTRUCT CONTEXT=\"x\"/>", {"onConstructCommand(<CONSTRUCT>, 0)"});
    row("PROMPT", "<PROMPT TEXT=\"Name?\" CHARMODE=\"1\" FIELDATTRIBUTE=\"8\" ATTRIB_STYLE=\"bold\"/>",
        {"onPrompt(\"Name?\", 1, 8, \"bold\")"});
    row("PROMPT defaults", "<PROMPT>text is not used</PROMPT>", {"onPrompt(\"\", 0, 0, \"\")"});
    row("DISPLAYTO", "<DISPLAYTO ATTRIBUTE=\"1\"/>", {"onDisplayToCommand(<DISPLAYTO>)"});
    // The row comes first and is passed as it is, while the column is lowered by one: X="10"
    // arrives as 9. Without X the result is 0 and not -1, as the next row shows.
    row("DISPLAYAT", "<DISPLAYAT Y=\"3\" X=\"10\" CLRLINE=\"1\">Total</DISPLAYAT>",
        {"onDisplayAt(3, 9, true, \"Total\")"});
    row("DISPLAYAT defaults", "<DISPLAYAT>x</DISPLAYAT>", {"onDisplayAt(0, 0, false, \"x\")"});
    row("EXECUTE", "<EXECUTE>mailto:a@b.c</EXECUTE>", {"onExecute(\"mailto:a@b.c\")"});
    row("OPTIONS", "<OPTIONS TYPE=\"f\" VALUE=\"1\"/>", {"onOptions(\"f\", \"1\")"});
    row("WINQUESTION",
        "<WINQUESTION TITLE=\"T\" TEXT=\"Sure?\" ICON=\"QUESTION\" POS=\"YES|NO\" DEFAULT=\"NO\"/>",
        {"onWinQuestion(\"T\", \"Sure?\", \"QUESTION\", \"YES|NO\", \"NO\", 1)"});
    row("WINQUESTION defaults", "<WINQUESTION/>", {"onWinQuestion(\"\", \"\", \"\", \"\", \"\", 1)"});
    // The content of XMLFORM is decoded from base64 as UTF-8, and the last argument false marks
    // text that did not come from a FORM element. FORMNAME wins over NAME.
    row("OPENFORM XMLFORM base64",
        "<OPENFORM FORMNAME=\"f\" NAME=\"n\"><XMLFORM>PEZPUk0vPuKCrA==</XMLFORM></OPENFORM>",
        {"onOpenForm(\"<FORM/>\u20ac\", \"f\", false)"});
    // Text from which base64 decoding yields nothing is passed on unchanged, the same rule that
    // decodeFormText is tested for below.
    row("OPENFORM XMLFORM not base64", "<OPENFORM NAME=\"n\"><XMLFORM>!!!</XMLFORM></OPENFORM>",
        {"onOpenForm(\"!!!\", \"n\", false)"});
    // With another element in front, both FORM children are opened in turn, each written out as a
    // document of its own. When FORM is the first child a second one is ignored;
    // openFormWithFormChildBuildsDocument covers that case.
    row("OPENFORM other child then two FORM",
        "<OPENFORM NAME=\"n\"><HEAD/><FORM A=\"1\"/><FORM A=\"2\"/></OPENFORM>",
        {"onOpenForm(\"<!DOCTYPE FORM>\n<FORM A=\"1\"/>\n\", \"n\", true)",
         "onOpenForm(\"<!DOCTYPE FORM>\n<FORM A=\"2\"/>\n\", \"n\", true)"});
    row("OPENFORM without FORM", "<OPENFORM NAME=\"n\"><HEAD/></OPENFORM>", none);
    row("DISPLAYFORM", "<DISPLAYFORM FORMNAME=\"f1\" NAME=\"n\"/>", {"onDisplayForm(\"f1\")"});
    row("DISPLAYFORM NAME", "<DISPLAYFORM NAME=\"n\"/>", {"onDisplayForm(\"n\")"});
    // The bare text between the two P elements takes a place in the parameter list as an empty
    // string. The answer is sent as a second call even though EXPECT is 0.
    row("FRONTCALL answered",
        "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.nyx.version\" "
        "EXPECT=\"0\"><PARAMS><P>a</P>t<P>b</P></PARAMS>"
        "</FRONTCALL>",
        {"onFrontCall(\"INTERNAL\", \"ui.nyx.version\", [\"a\", \"\", \"b\"], 0)",
         "sendFrontCallResponse([\"nyx5\"])"},
        true, {"nyx5"});
    // Without an answer no response is sent and the parser returns false, so the caller can tell
    // that the front call is still open.
    row("FRONTCALL not answered", "<FRONTCALL MODULE=\"internal\" NAME=\"ui.nyx.version\" EXPECT=\"1\"/>",
        {"onFrontCall(\"internal\", \"ui.nyx.version\", [], 1)"}, false);
    row("BACKGROUNDRESPONSE", "<BACKGROUNDRESPONSE TYPE=\"kpi\" STATUS=\"OK\">{\"a\":1}</BACKGROUNDRESPONSE>",
        {"onBackgroundResponse(\"kpi\", \"OK\", \"{\"a\":1}\")"});
    row("BACKGROUNDRESPONSE defaults", "<backgroundresponse/>", {"onBackgroundResponse(\"\", \"\", \"\")"});
    // The parser must refuse these tags without any call, so that the false result leaves them to
    // its caller. The row name doubles as the tag.
    for (const char *outside : {"PROGRAMSTARTUP", "FILE", "REQUESTFILE", "CALL", "UIOPTION", "PROGRAMSTOP",
                                "SETAPPLICATIONLAUNCHERXML", "NOSUCHCOMMAND"}) {
        QTest::newRow(outside) << QStringLiteral("<%1/>").arg(QLatin1String(outside)) << QStringList() << none
                               << false;
    }
}

void TestParser::keywordTable()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, frontCallAnswers);
    QFETCH(QStringList, expectedCalls);
    QFETCH(bool, handled);

    RecordingCallbacks callbacks;
    // Set before the command is handled, because a front call asks for its answer during that
    // call.
    callbacks.frontCallAnswers = frontCallAnswers;
    ProtocolParser parser;
    parser.setCallbacks(&callbacks);
    XmlTree document;
    const XmlElement command = parseCommand(document, xml);

    QCOMPARE(parser.handleCommandElement(command), handled);
    QCOMPARE(callbacks.calls, expectedCalls);
    // lastElement stays null for callbacks that take plain values; for those given an element it
    // must equal the command that was handled.
    if (!callbacks.lastElement.isNull()) {
        QCOMPARE(callbacks.lastElement, command);
    }
}

void TestParser::withoutCallbacksDeclines()
{
    ProtocolParser parser;
    XmlTree document;
    // The expected warning has to be announced before the call that prints it. The text must match
    // exactly, and the test fails if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "ProtocolParser::handleCommandElement: No callbacks set");
    QVERIFY(!parser.handleCommandElement(parseCommand(document, QStringLiteral("<MESSAGE TEXT=\"x\"/>"))));
}

// ",," splits into nothing but empty names, and the empty NAME does not count either. The command
// is still handled, as with a bare CLEAR.
void TestParser::clearWithoutFieldsMakesNoCall()
{
    RecordingCallbacks callbacks;
    ProtocolParser parser;
    parser.setCallbacks(&callbacks);
    XmlTree document;
    QVERIFY(parser.handleCommandElement(
        parseCommand(document, QStringLiteral("<CLEAR NAME=\"\" FIELDS=\",,\"/>"))));
    QVERIFY(callbacks.calls.isEmpty());
}

void TestParser::openFormWithFormChildBuildsDocument()
{
    // Sets the form text aside and records the call with an empty string in its place, so the
    // comparison of calls does not depend on how the document is written out.
    struct FormCallbacks : RecordingCallbacks
    {
        QString formText;
        void onOpenForm(const QString &text, const QString &name, bool isFormElement) override
        {
            formText = text;
            RecordingCallbacks::onOpenForm(QString(), name, isFormElement);
        }
    } callbacks;
    ProtocolParser parser;
    parser.setCallbacks(&callbacks);
    XmlTree document;
    QVERIFY(parser.handleCommandElement(parseCommand(
        document,
        QStringLiteral("<OPENFORM FORMNAME=\"cust\"><FORM NAME=\"cust\"><GRID><LABEL TEXT=\"a &amp; b\"/>"
                       "</GRID></FORM><FORM NAME=\"ignored\"/></OPENFORM>"))));
    QCOMPARE(callbacks.calls, QStringList{"onOpenForm(\"\", \"cust\", true)"});

    // Checks the doctype and an indentation of one blank per level, but stops before the
    // attributes of LABEL; their content is checked on the parsed document instead.
    QVERIFY(callbacks.formText.startsWith(
        QLatin1String("<!DOCTYPE FORM>\n<FORM NAME=\"cust\">\n <GRID>\n  <LABEL")));
    QDomDocument built;
    QVERIFY(built.setContent(callbacks.formText));
    QCOMPARE(built.doctype().name(), QStringLiteral("FORM"));
    // Goes from FORM to GRID to LABEL. The value "a & b" shows that the ampersand was escaped
    // again on writing, since a bare one would have made setContent fail.
    QCOMPARE(built.documentElement().firstChildElement().firstChildElement().attribute("TEXT"),
             QStringLiteral("a & b"));
}

// Markup comes back as it is, and base64 is decoded as UTF-8, so the six bytes of the second row
// become four characters. "%%%" holds no base64 character and is returned itself rather than as an
// empty string.
void TestParser::decodeFormText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("xml unchanged") << "<FORM/>"
                                   << "<FORM/>";
    QTest::newRow("base64 utf-8") << QString::fromLatin1(QByteArray("Gr\xc3\xbc\xc3\x9f").toBase64())
                                  << QString::fromUtf8("Grüß");
    QTest::newRow("decodes to nothing") << "%%%"
                                        << "%%%";
    QTest::newRow("empty") << ""
                           << "";
}

void TestParser::decodeFormText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // Called on the class, so neither a parser object nor callbacks are needed.
    QCOMPARE(ProtocolParser::decodeFormText(input), expected);
}

QTEST_GUILESS_MAIN(TestParser)
#include "tst_parser.moc"
