// The assistant panel with its real page in Qt WebEngine: the records it sends, the cards it shows, the
// theme, and that service texts stay text.

#include "../../support/httprecorder.h"
#include "assist/ai/aianswercard.h"
#include "assist/ai/aiassistantpanel.h"
#include "assist/ai/aicontext.h"
#include "assist/ai/aigatewayclient.h"
#include "assist/ai/aipagebridge.h"
#include "assist/ai/aipagecolours.h"
#include "assist/helpchat/hilfechatclient.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"
#include "forms/fglform.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/auxwindows/helpchatpanel.h"
#include "screen/screenhandler.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "appearance/theme/thememanager.h"

#include "screenprogram.h"
#include "webengineenvironment.h"
#include "webpagescript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using namespace NYX::Ai;

namespace {

// Initialised before main() runs, and so before QTEST_MAIN creates the application. Qt WebEngine
// needs part of its setup done that early; moving the call into a test slot would be too late.
const bool kWebEngineReady = prepareWebEngineForTests();

// Text that does not parse gives an empty object instead of an error. A typing mistake in an
// expected record thus shows up as a comparison against {}.
QJsonObject json(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Reads the first match. The two fallbacks in the script turn a missing element into an empty
// string, so QTRY_COMPARE can poll for a card that has not been drawn yet. The selector is placed
// between single quotes and must not contain one itself.
QString pageText(QWebEngineView *view, const QString &selector)
{
    return evaluateInPage(view, u"(document.querySelector('%1') || {}).textContent || ''"_s.arg(selector))
        .toString();
}

// A program with the customer form open: a note field of column nr_kunde that is no line edit, an empty
// nr_kunde line edit, and one of column NR_Kunde holding " AS1 ".
std::unique_ptr<ScreenHandler> customerProgram(int pid)
{
    auto handler = startedScreenProgram(1, pid);
    handler->setWindowContext(u"verkauf"_s, u"modul"_s, u"07"_s);
    // The company is left empty here, so the records have to take "07" from the window context.
    // contextRecords() later sets "02" to show which of the two wins.
    handler->setFirmaAndDatabase(QString(), u"erp"_s);
    handler->setWindowContext(u"verkauf"_s, u"modul"_s, u"07"_s);
    openWindowWithFixtureForm(*handler, u"w_kunde"_s, u"f_kunde"_s, u"kunde_form.xml"_s);
    FglForm *form = handler->currentForm();
    QList<QWidget *> fields;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        // Matches by class name through the meta-object, so subclasses count as well. The list is
        // handed on below to make these fields take input, which lets the records name a selected
        // field.
        if (widget->inherits("LineEdit") || widget->inherits("TextEdit"))
            fields << widget;
    }
    // The user types into the form: its fields take input.
    if (!armStatementOnFields(*handler, u"INPUT"_s, fields))
        qWarning("the customer form did not take input");
    // The comparison respects case, so the edit of column nr_kunde stays empty. Together with the
    // note's "TX9" this makes a wrong choice visible: a lookup that picks the note or the first
    // edit would report TX9 or nothing, but not AS1.
    for (LineEdit *edit : form->findChildren<LineEdit *>()) {
        if (edit->colName == u"NR_Kunde"_s)
            edit->setText(u" AS1 "_s);
    }
    for (TextEdit *note : form->findChildren<TextEdit *>())
        note->setPlainText(u"TX9"_s);
    return handler;
}

// The holder owns the panel and the returned pointer is just for use while the holder lives. Null
// means the page did not load within 30 seconds; callers check it with QVERIFY, which cannot be
// used in a function that returns a value.
AiAssistantPanel *loadedPanel(std::unique_ptr<AiAssistantPanel> &holder)
{
    holder = std::make_unique<AiAssistantPanel>();
    holder->resize(360, 600);
    holder->show();
    if (!QTest::qWaitFor([&] { return holder->isPageLoaded(); }, 30000))
        return nullptr;
    return holder.get();
}

// The road of the page's commands into the panel: every command the panel reads passes here.
AiPageBridge *pageBridge(const AiAssistantPanel *panel)
{
    // Null when the page has no bridge, so tests verify the result before putting a spy on it.
    return panel->view()->page()->findChild<AiPageBridge *>();
}

} // namespace

// Each test builds its own panel and drives it from both ends. Data goes in through the panel's
// methods and leaves as scripts, seen by scriptSent; clicks made by script come back through the
// bridge, seen by commandReceived. The page handles scripts in its own time, so visible results
// are polled with QTRY, while checks that nothing happens wait a fixed time first.
class TestAiAssistant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contextRecords();
    void helpContextRecords();
    void answerCards_data();
    void answerCards();
    void contextReachesThePageOnce();
    void answersStayText();
    void darkTheme();
    void pageCommands();
    void gatewayAnswersByRequestNumber();
    void helpChatRatingAndReset();
    void helpChatOverTheService();
    void longQuestionsReachTheServicesWhole();
    void inactiveHelpChatAttachesNoPanel();
    // Runs after each test and each data row and removes the form windows that customerProgram()
    // opened, so that the next program starts without them.
    void cleanup() { deleteFormWindows(); }
};

void TestAiAssistant::contextRecords()
{
    const QJsonObject bare = buildAiContext(nullptr, u"r1"_s);
    // QJsonObject::keys() is sorted, so the list must be in alphabetical order. Comparing the
    // whole list also shows that without a program there is no module, form or selected field in
    // the record.
    QCOMPARE(bare.keys(),
             (QStringList{u"database"_s, u"firma"_s, u"nyx_version"_s, u"object_keys"_s, u"object_type"_s,
                          u"request_id"_s, u"schema_version"_s, u"user_id"_s}));
    // The version is pinned as text and has to be changed here whenever the record's value
    // changes.
    QCOMPARE(bare.value(u"nyx_version"_s).toString(), u"5.1.166"_s);
    QCOMPARE(bare.value(u"object_keys"_s).toObject(), QJsonObject());

    auto handler = customerProgram(201);
    // With a program given, the record gains the form, the module and the customer found in the
    // form's fields.
    const QJsonObject context = buildAiContext(handler.get(), u"r2"_s);
    QCOMPARE(context.value(u"module"_s).toString(), u"verkauf"_s);
    QCOMPARE(context.value(u"form"_s).toString(), u"f_kunde"_s);
    QVERIFY(context.contains(u"selected_field"_s));
    // The company falls back to the window context's; the customer is the trimmed second line edit.
    QCOMPARE(context.value(u"firma"_s).toString(), u"07"_s);
    QCOMPARE(context.value(u"database"_s).toString(), u"erp"_s);
    QCOMPARE(context.value(u"object_type"_s).toString(), u"customer"_s);
    QCOMPARE(context.value(u"object_key"_s).toString(), u"AS1"_s);
    // The column is spelled NR_Kunde in the form, but the key in the record is lower case and its
    // value has lost the blanks of " AS1 ".
    QCOMPARE(context.value(u"object_keys"_s).toObject(), json(uR"({"nr_kunde":"AS1"})"_s));

    // A company set on the program takes precedence over the "07" of the window context, which is
    // used just while the former is empty.
    handler->setFirmaAndDatabase(u"02"_s, u"erp"_s);
    QCOMPARE(buildAiContext(handler.get(), u"r3"_s).value(u"firma"_s).toString(), u"02"_s);
}

void TestAiAssistant::helpContextRecords()
{
    auto handler = customerProgram(202);
    handler->setProgramName(u"kunde_pflege"_s);
    // The last argument selects the kind of help. With true the record names the key F10 and has
    // neither form nor field; comparing the whole object would reveal either one. With false,
    // further down, form and field are present and "taste" is missing.
    const QJsonObject document =
        buildHelpContext(handler.get(), u"de"_s, QString(), u"https://doku/x.html"_s, true);
    const QJsonObject expected = json(uR"({"lang":"de","nr_hilfe":"","module":"kunde_pflege","firma":"07",
                                           "taste":"F10","doku":"https://doku/x.html"})"_s);
    QCOMPARE(document, expected);
    const QJsonObject form = buildHelpContext(handler.get(), u"de"_s, u"A100"_s, u"/tmp/h.html"_s, false);
    QCOMPARE(form.value(u"form"_s).toString(), u"f_kunde"_s);
    QVERIFY(form.contains(u"field"_s));
    QVERIFY(!form.contains(u"taste"_s));
    // Trimmed and lower-cased, this key decides whether two help contexts belong to the same form.
    // helpChatRatingAndReset() depends on that when it passes " F_KUNDE ".
    QCOMPARE(helpFormKey(json(uR"({"form":"  F_Kunde "})"_s)), u"f_kunde"_s);
}

// Each row holds a service envelope and the card expected from it, both as JSON text. They are
// parsed before comparing, so spacing and key order between them do not matter, but the text
// inside strings and the order of rows in a list do.
void TestAiAssistant::answerCards_data()
{
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("card");
    // A blocked code that is present but null means the customer is not blocked and reads "nein".
    // The name is trimmed, and the source comes from the first evidence entry.
    QTest::newRow("customer, not blocked")
        << uR"({"status":"ok","tool":"customer.get","evidence":[{"source":"kunde"}],"data":{"customer":{
               "name":" Muster GmbH ","customer_id":"AS1","city":"Ulm","country_id":"DE",
               "representative_id":"V7","blocked_code":null}}})"_s
        << uR"({"source":"kunde","title":"Muster GmbH","rows":[{"label":"Kunde","value":"AS1"},
               {"label":"Ort","value":"Ulm"},{"label":"Land","value":"DE"},{"label":"Vertreter","value":"V7"},
               {"label":"Gesperrt","value":"nein"}],
               "actions":[{"label":"Kunde öffnen","object_type":"customer","object_key":"AS1"}]})"_s;
    // Here the blocked code is missing altogether, so the card leaves that value empty and claims
    // nothing. The other absent fields keep their rows with empty values too, which gives customer
    // cards the same shape whatever the service sends.
    QTest::newRow("customer without blocked code")
        << uR"({"status":"ok","tool":"customer.get","data":{"customer":{"customer_id":"B2"}}})"_s
        << uR"({"title":"","rows":[{"label":"Kunde","value":"B2"},{"label":"Ort","value":""},
               {"label":"Land","value":""},{"label":"Vertreter","value":""},{"label":"Gesperrt","value":""}],
               "actions":[{"label":"Kunde öffnen","object_type":"customer","object_key":"B2"}]})"_s;
    // This tool has a card layout of its own, without an action, since there is no record to open.
    QTest::newRow("session context")
        << uR"({"status":"ok","tool":"system.context","data":{"effective_scope":{"database":"erp","firma":"01",
               "user_id":"anna"}}})"_s
        << uR"({"title":"Sitzungskontext","rows":[{"label":"Datenbank","value":"erp"},
               {"label":"Firma","value":"01"},{"label":"Benutzer","value":"anna"}]})"_s;
    // A tool without its own layout shows its name as title and its data as compact JSON: {"n": 3}
    // loses the blank and becomes {"n":3}.
    QTest::newRow("other tool as compact JSON")
        << uR"({"status":"ok","tool":"stock.count","data":{"n": 3}})"_s
        << uR"({"title":"stock.count","text":"{\"n\":3}"})"_s;
    QTest::newRow("failure with message")
        << uR"({"status":"error","error":{"message":"Kein Zugriff"}})"_s << uR"({"error":"Kein Zugriff"})"_s;
    // An envelope without a status counts as a failure even though it names a known tool, and gets
    // the general message because it brings none.
    QTest::newRow("failure without message")
        << uR"({"tool":"customer.get"})"_s << uR"({"error":"Die Anfrage war nicht möglich."})"_s;
}

void TestAiAssistant::answerCards()
{
    QFETCH(QString, envelope);
    QFETCH(QString, card);
    QCOMPARE(buildAnswerCard(json(envelope)), json(card));
}

void TestAiAssistant::contextReachesThePageOnce()
{
    auto handler = customerProgram(203);
    auto panel = std::make_unique<AiAssistantPanel>();
    // Attached before the sources are set and the panel is shown, so no script can slip past it.
    QSignalSpy scripts(panel.get(), &AiAssistantPanel::scriptSent);
    // Two sources are set while the page is not loaded yet. Neither can be delivered at that
    // moment, and once the page is ready a single script with the last one must go out.
    panel->setContextSource(nullptr);
    panel->setContextSource(handler.get());
    panel->show();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isPageLoaded(), 30000);
    QStringList contexts;
    // Other scripts, such as the theme colours, pass the same signal, so the contexts are picked
    // out by the function they call.
    for (const QList<QVariant> &call : scripts) {
        if (call.at(0).toString().startsWith(u"aiSetContext("_s))
            contexts << call.at(0).toString();
    }
    QCOMPARE(contexts.size(), 1);
    // "aiSetContext(" is 13 characters long and the script ends with a closing bracket. Cutting
    // off both leaves the JSON argument, which is then examined as an object.
    const QJsonObject sent = json(contexts.first().mid(13).chopped(1));
    // The number is generated anew for each context, so just its form can be checked: the prefix
    // and 32 hexadecimal digits.
    QVERIFY(QRegularExpression(u"^nyx5-[0-9a-f]{32}$"_s)
                .match(sent.value(u"request_id"_s).toString())
                .hasMatch());
    QCOMPARE(sent.value(u"actions"_s).toArray().size(), 3);
    QTRY_COMPARE(pageText(panel->view(), u"#ctxtext"_s), u"verkauf  ·  customer AS1"_s);
    // Joining the labels checks their number and order in one comparison. The three buttons
    // correspond to the three actions counted in the record above.
    QCOMPARE(evaluateInPage(
                 panel->view(),
                 u"[...document.querySelectorAll('#actions button')].map(b => b.textContent).join('|')"_s)
                 .toString(),
             u"Kontext anzeigen|Analysiere diesen Kunden|Kunde erklären"_s);
}

void TestAiAssistant::answersStayText()
{
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    QWebEngineView *view = panel->view();
    // A page could reach the panel by changing its title or through the bridge, so both are
    // watched from before the first answer until the end.
    QSignalSpy titles(view->page(), &QWebEnginePage::titleChanged);
    QVERIFY(pageBridge(panel));
    QSignalSpy commands(pageBridge(panel), &AiPageBridge::commandReceived);
    // If this were inserted as HTML, loading the image would fail and its error handler would set
    // a title that looks like a command. Shown as text it stays a heading with these very
    // characters, and the page has no img element.
    const QString img = u"<img src=x onerror=\"document.title='AI:{&quot;kind&quot;:&quot;ask&quot;}'\">"_s;
    const QString title = u"document.title=\"AI:{\\\"kind\\\":\\\"tool\\\",\\\"tool\\\":\\\"x\\\"}\""_s;

    // A tool answer, a briefing and a help answer, each carrying markup and script.
    const QJsonObject customer{{u"name"_s, img},
                               {u"customer_id"_s, u"javascript:alert(1)"_s},
                               {u"blocked_code"_s, QJsonValue::Null}};
    // The request id belongs to no question that was asked, and the card is shown all the same.
    // The customer id is a script URL, which must end as plain text in a table cell and not as a
    // link.
    panel->onAnswer(u"unknown"_s, QJsonObject{{u"status"_s, u"ok"_s},
                                              {u"tool"_s, u"customer.get"_s},
                                              {u"data"_s, QJsonObject{{u"customer"_s, customer}}}});
    QTRY_COMPARE(pageText(view, u"#answer h3"_s), img);
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('img').length"_s).toInt(), 0);
    // Label cells carry the class lbl, so this selects the first value cell, which holds the
    // customer id.
    QCOMPARE(evaluateInPage(view, u"document.querySelector('#answer td:not(.lbl)').textContent"_s).toString(),
             u"javascript:alert(1)"_s);
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('#answer a').length"_s).toInt(), 0);

    // The summary understands simple marks such as **bold**, but not HTML. The stars disappear
    // from the text and "fett" gets its own element, while the image tag behind it remains
    // readable.
    QJsonObject briefing{{u"title"_s, title}, {u"summary"_s, u"**fett** "_s + img}};
    panel->onBriefingReady(briefing);
    QTRY_COMPARE(pageText(view, u"#answer h3"_s), title);
    QCOMPARE(pageText(view, u"#answer p"_s), u"fett "_s + img);
    QCOMPARE(pageText(view, u"#answer p b"_s), u"fett"_s);
    QCOMPARE(pageText(view, u"#answer .badge"_s), u"KI-Analyse · nutzt geprüfte ERP-Daten"_s);

    // Switches the panel to the help chat, greeting in English. The answer below is sent with the
    // current token, as one with an older token would be dropped.
    panel->setHelpContext(nullptr, json(uR"({"lang":"en","form":"f"})"_s));
    panel->onHelpAnswer(panel->helpToken(),
                        QJsonObject{{u"antwort"_s, u"1. **a** "_s + img + u"\n   - b [2]"_s}});
    QTRY_VERIFY(pageText(view, u"#chat ol li"_s).contains(img));
    QCOMPARE(pageText(view, u"#chat ol li b"_s), u"a"_s);
    // The mark [2] is attached to the word before it, so the text reads "b[2]" without the blank
    // of the source.
    QCOMPARE(pageText(view, u"#chat ol li ul li"_s), u"b[2]"_s);
    QCOMPARE(pageText(view, u"#chat .card"_s), u"How can I help you?"_s);
    // A list from 3 on, a blank line, and a paragraph after it: the list ends there.
    panel->onHelpAnswer(panel->helpToken(), QJsonObject{{u"antwort"_s, u"3. drei\n4. vier\n\nAbsatz `x`"_s}});
    // Addresses the newest card, since the earlier answer also contains an ordered list and would
    // be found first by a plain selector.
    const QString last = u"document.querySelector('#chat .card:last-child %1')"_s;
    // The list must keep the number it was written with, 3, and hold two items. The selector "ol +
    // p" below matches a paragraph standing directly after the list, which shows that the blank
    // line ended it.
    QTRY_COMPARE(evaluateInPage(view, last.arg(u"ol"_s) + u".start"_s).toInt(), 3);
    QCOMPARE(evaluateInPage(view, last.arg(u"ol"_s) + u".children.length"_s).toInt(), 2);
    QCOMPARE(evaluateInPage(view, last.arg(u"ol + p"_s) + u".textContent"_s).toString(), u"Absatz x"_s);
    QCOMPARE(evaluateInPage(view, last.arg(u"p code"_s) + u".textContent"_s).toString(), u"x"_s);
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('img').length"_s).toInt(), 0);
    // An image error handler fires some time after insertion, and its absence cannot be polled
    // for. The pause gives it a chance to run before titles and commands are examined.
    QTest::qWait(300);
    for (const QList<QVariant> &change : titles)
        QVERIFY2(!change.at(0).toString().startsWith(u"AI:"_s), qPrintable(change.at(0).toString()));
    // Nothing shown sent a command.
    QVERIFY2(commands.isEmpty(), qPrintable(commands.value(0).value(0).toString()));

    // The page's policy forbids everything it does not need, and the view stays on the page.
    QVERIFY(
        evaluateInPage(view, u"document.querySelector('meta[http-equiv=Content-Security-Policy]').content"_s)
            .toString()
            .startsWith(u"default-src 'none';"_s));
    // The closing "; 1" gives the script a simple value to return. After another pause the view
    // must still show its own page, and a function of that page must still exist.
    evaluateInPage(view, u"location.href = 'https://example.invalid/'; 1"_s);
    QTest::qWait(300);
    QCOMPARE(view->url(), QUrl(u"qrc:/web/nyx_ai.html"_s));
    QCOMPARE(evaluateInPage(view, u"typeof aiShowAnswer"_s).toString(), u"function"_s);
}

void TestAiAssistant::darkTheme()
{
    // Dark is set before the panel exists, so these colours have to arrive with the loading of the
    // page and not through a later switch.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    const QJsonObject colours = assistantPageColours();
    // The number of colours is fixed here; adding or removing one in the page colours needs this
    // line changed too.
    QCOMPARE(colours.size(), 16);
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    // Reads a custom property of the root element. Its computed value can begin with blanks, which
    // is why the script trims it.
    const QString read = u"getComputedStyle(document.documentElement).getPropertyValue('--%1').trim()"_s;
    QTRY_COMPARE(evaluateInPage(panel->view(), read.arg(u"bg"_s)).toString(), u"#333333"_s);
    QCOMPARE(evaluateInPage(panel->view(), read.arg(u"panel"_s)).toString(), u"#424242"_s);
    // This is the colour Qt paints behind the document, separate from the style sheet, and it has
    // to follow the theme as well.
    QCOMPARE(panel->view()->page()->backgroundColor(), QColor(u"#333333"_s));
    // A theme switch while loaded sends the light colours.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    // Ends in the light theme, which is also how the following tests find the shared manager.
    QTRY_COMPARE(evaluateInPage(panel->view(), read.arg(u"bg"_s)).toString(), u"#ffffff"_s);
    QCOMPARE(evaluateInPage(panel->view(), read.arg(u"panel"_s)).toString(), u"#f7f7f7"_s);
}

// Sends commands from the page without a context source. Valid ones must end in a visible error,
// and unreadable ones must not make the panel send anything back to the page.
void TestAiAssistant::pageCommands()
{
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    QWebEngineView *view = panel->view();
    QSignalSpy scripts(panel, &AiAssistantPanel::scriptSent);
    // No session: a question and the briefing end in the session error, without any request.
    evaluateInPage(view, u"document.getElementById('input').value = ' Wer ist AS1? '; "
                         "document.getElementById('send').click(); 1"_s);
    QTRY_COMPARE(pageText(view, u"#answer p"_s), u"Keine aktive Sitzung — bitte ein Modul öffnen."_s);
    // The input is emptied on sending even though the question could not be passed on.
    QCOMPARE(evaluateInPage(view, u"document.getElementById('input').value"_s).toString(), QString());
    // Titles that are no command change nothing.
    const qsizetype before = scripts.size();
    // Covers text that is not JSON, JSON that is not an object, and a title without the prefix.
    evaluateInPage(view,
                   u"document.title = 'AI:not json'; document.title = 'AI:[1]'; document.title = 'x'; 1"_s);
    // Nor do channel messages that are no command, outside the help chat.
    QVERIFY(pageBridge(panel));
    QSignalSpy received(pageBridge(panel), &AiPageBridge::commandReceived);
    evaluateInPage(view, u"bridge.send('not json'); bridge.send('[1]'); bridge.send(''); 1"_s);
    // The spy counts raw messages, readable or not. Seeing all three arrive proves that the panel
    // had the chance to react before the script count is compared.
    QTRY_COMPARE(received.size(), 3);
    // A reaction would be a new script, which might come slightly later than the message itself.
    QTest::qWait(200);
    QCOMPARE(scripts.size(), before);
}

void TestAiAssistant::gatewayAnswersByRequestNumber()
{
    HttpRecorder gateway;
    // The recorder takes the requests and leaves them unanswered. Both questions stay open, and
    // the test itself decides when and in which order answers come in.
    QVERIFY(gateway.start({u"--hang"_s}));
    // The client finds the gateway through this setting. It is removed again at the end, as the
    // settings are shared with the other tests.
    QSettings().setValue(u"AI/gatewayUrl"_s, gateway.url(QString()).toString());
    auto handler = customerProgram(206);
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    panel->setContextSource(handler.get());
    QWebEngineView *view = panel->view();
    const QString ask = u"document.getElementById('input').value = '%1'; "
                        "document.getElementById('send').click(); 1"_s;
    evaluateInPage(view, ask.arg(u"eins"_s));
    // Waiting for each request before asking again makes sure the questions have the numbers 1 and
    // 2 that the signals below refer to.
    QVERIFY(gateway.waitForRequests(1));
    evaluateInPage(view, ask.arg(u"zwei"_s));
    QVERIFY(gateway.waitForRequests(2));
    QTRY_COMPARE(pageText(view, u"#answer"_s), u"… denke nach und frage die ERP-Daten ab"_s);

    // The first question's answer comes last: the second's card stays.
    auto *client = panel->findChild<AiGatewayClient *>();
    QVERIFY(client);
    // The client's signals are emitted by hand, as though the service had answered. After the
    // answer to question 2, a progress note, an answer and an error for question 1 arrive, and all
    // three must leave the card alone.
    emit client->briefingReady(2, json(uR"({"title":"Zwei"})"_s));
    emit client->progress(1, u"alt"_s);
    emit client->briefingReady(1, json(uR"({"title":"Eins"})"_s));
    emit client->briefingError(1, u"alt"_s);
    QTRY_COMPARE(pageText(view, u"#answer h3"_s), u"Zwei"_s);
    // The late results leave no trace to wait for, so the card is read once more after a pause.
    QTest::qWait(300);
    QCOMPARE(pageText(view, u"#answer h3"_s), u"Zwei"_s);

    // No gateway at all: the card says so.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The port number is taken while the socket still holds it. Closing the socket then leaves a
    // port that refuses connections.
    const quint16 port = closed.serverPort();
    closed.close();
    // Changed while the panel is alive and followed by the next question, so the address may not
    // be fixed when the panel is created.
    QSettings().setValue(u"AI/gatewayUrl"_s, u"http://127.0.0.1:%1"_s.arg(port));
    evaluateInPage(view, ask.arg(u"drei"_s));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(view, u"#answer p"_s),
                              u"KI-Dienst nicht erreichbar (Connection refused). Läuft das Gateway?"_s,
                              10000);
    QSettings().remove(u"AI/gatewayUrl"_s);
}

void TestAiAssistant::helpChatRatingAndReset()
{
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    QWebEngineView *view = panel->view();
    // A bare QObject is enough as source, because the panel is tested here for noticing its
    // identity and its destruction.
    auto source = std::make_unique<QObject>();
    panel->setHelpContext(source.get(), json(uR"({"lang":"fr","form":"f_kunde","nr_hilfe":"A100"})"_s));
    QTRY_COMPARE(pageText(view, u"#chat .card"_s), u"Comment puis-je vous aider ?"_s);
    // The token numbers the conversation. Answers carry it, which lets the panel tell those for
    // the current chat from those for an earlier one.
    const int token = panel->helpToken();
    // The answer names one source; title and section are joined to the link text "Kunden –
    // Anlegen", while number and anchor are needed later for the address of the page.
    panel->onHelpAnswer(token, json(uR"({"antwort":"Erste","antwort_id":"a1","quellen":[
        {"nr":1,"art":"seite","nr_hilfe":42,"anker":"anlegen","titel":"Kunden","abschnitt":"Anlegen"}]})"_s));
    QTRY_COMPARE(pageText(view, u"#chat .sources a"_s), u"Kunden – Anlegen"_s);
    QCOMPARE(panel->helpHistory().size(), 1);

    // Thumbs down, then a question: the rating goes first, with the comment left empty.
    QVERIFY(pageBridge(panel));
    QSignalSpy sent(pageBridge(panel), &AiPageBridge::commandReceived);
    QSignalSpy pages(panel, &AiAssistantPanel::helpPageRequested);
    // All clicks happen in one script, so the order of the commands comes from the page alone. The
    // thumb opens a rating that is still open for a comment, and sending the question must first
    // complete it.
    evaluateInPage(view, u"document.querySelector('.thumb.down').click(); "
                         "document.getElementById('input').value = 'Und dann?'; "
                         "document.getElementById('send').click(); "
                         "document.querySelector('.sources a').click(); 1"_s);
    QTRY_COMPARE(sent.size(), 3);
    const QJsonObject rating = json(sent.at(0).at(0).toString());
    QCOMPARE(rating.value(u"kind"_s).toString(), u"help.rate"_s);
    QCOMPARE(rating.value(u"daumen"_s).toString(), u"runter"_s);
    QCOMPARE(rating.value(u"kommentar"_s).toString(), QString());
    QCOMPARE(json(sent.at(1).at(0).toString()).value(u"kind"_s).toString(), u"help.ask"_s);
    // The page numbers its commands one by one. If the rating had number 5, the question would
    // have 6 and the source link 7.
    QCOMPARE(json(sent.at(2).at(0).toString()).value(u"seq"_s).toInt(),
             rating.value(u"seq"_s).toInt() + 2);
    QTRY_COMPARE(pages.size(), 1);
    // The path is built from the chat language, fr, and the source's help number, 42; the anchor
    // becomes the fragment. The help number A100 of the form plays no part in it.
    QCOMPARE(pages.at(0).at(0).toUrl().path(), u"/hilfe/seite/fr/42.html"_s);
    QCOMPARE(pages.at(0).at(0).toUrl().fragment(), u"anlegen"_s);

    // The same form again goes on; another form starts afresh and drops the answer still on its way.
    panel->setHelpContext(source.get(), json(uR"({"lang":"fr","form":" F_KUNDE "})"_s));
    // The form differs in blanks and letter case and there is no help number this time, yet it is
    // the same conversation: the token stays.
    QCOMPARE(panel->helpToken(), token);
    panel->setHelpContext(source.get(), json(uR"({"lang":"de","form":"f_auftrag"})"_s));
    QCOMPARE(panel->helpToken(), token + 1);
    QVERIFY(panel->helpHistory().isEmpty());
    QTRY_COMPARE(pageText(view, u"#chat .card"_s), u"Wie kann ich Ihnen helfen?"_s);
    // Carries the old token, like an answer to a question asked before the form changed. It must
    // reach neither the history nor the page, where the greeting remains the single card.
    panel->onHelpAnswer(token, json(uR"({"antwort":"Zu spät"})"_s));
    QTest::qWait(200);
    QVERIFY(panel->helpHistory().isEmpty());
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('#chat .card').length"_s).toInt(), 1);

    // The source going away resets the chat too.
    source.reset();
    // The reset happens during the destruction of the source itself; no event loop runs between
    // the two lines.
    QCOMPARE(panel->helpToken(), token + 2);
}

void TestAiAssistant::helpChatOverTheService()
{
    QTemporaryDir dir;
    const QString stream = dir.filePath(u"frage.sse"_s);
    QFile file(stream);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two server-sent events, each ended by a blank line as that format requires. The first
    // reports progress and the second finishes the answer; just the finished one may enter the
    // history.
    file.write("data: {\"type\":\"progress\",\"message\":\"lese Seite 42\"}\n\n"
               "data: {\"type\":\"done\",\"status\":\"ok\",\"antwort\":\"Siehe "
               "Seite.\",\"antwort_id\":\"a7\",\"quellen\":[]}\n\n");
    file.close();
    HttpRecorder service;
    // The recorder gets fixed answers per path, with the stream taken from the file. The chat
    // counts as available through the status answer, questions go to the second path and ratings
    // to the third.
    QVERIFY2(service.start({u"--content-type"_s, u"text/event-stream"_s},
                           {uR"(/hilfe/status 200 {"aktiv": true})"_s, u"/hilfe/frage 200 @file:"_s + stream,
                            u"/hilfe/bewertung 200 {}"_s}),
             qPrintable(service.errorString()));
    HilfeChatClient::setPort(service.port());
    // The status is asked for over the network, so the chat turns active a little after the port
    // is set. Opening help before that would bring the browser up without a panel.
    QTRY_VERIFY_WITH_TIMEOUT(HilfeChatClient::isActive(), 10000);

    // The help opener puts the chat beside the help page; a 1000 px window gives it 340 px.
    auto handler = customerProgram(204);
    handler->setProgramName(u"kunde_pflege"_s);
    QFile page(dir.filePath(u"A100.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Kunden</body></html>");
    page.close();
    handler->openHelpUrl(page.fileName(), u"de"_s, u"A100"_s);
    WebBrowser *browser = handler->auxiliaryWindows().helpBrowser();
    QVERIFY(browser);
    AiAssistantPanel *panel = NYX::helpChatPanelOf(browser);
    QVERIFY(panel && panel->isHelpMode());
    // Hiding the panel and resizing the window prepare the second call, which must find the same
    // panel, show it again and set the split for the new width.
    panel->hide();
    browser->resize(1000, 700);
    handler->openHelpUrl(page.fileName(), u"de"_s, u"A100"_s);
    QCOMPARE(NYX::helpChatPanelOf(browser), panel);
    auto *splitter = qobject_cast<QSplitter *>(panel->parentWidget());
    QVERIFY(splitter);
    QVERIFY(!panel->isHidden());
    QCOMPARE(splitter->sizes().value(1), 340);
    QCOMPARE(panel->helpContext().value(u"form"_s).toString(), u"f_kunde"_s);

    // Eleven questions: the eleventh carries the ten before it.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isPageLoaded(), 30000);
    const QString ask = u"document.getElementById('input').value = 'Frage %1'; "
                        "document.getElementById('send').click(); 1"_s;
    for (int n = 1; n <= 11; ++n) {
        evaluateInPage(panel->view(), ask.arg(n));
        // The history holds ten entries at most, so its size no longer changes with the eleventh
        // answer. The number of rating rows below goes on growing and is what shows that this last
        // answer has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(int(panel->helpHistory().size()), qMin(n, 10), 10000);
        QTRY_COMPARE(
            evaluateInPage(panel->view(), u"document.querySelectorAll('#chat .raterow').length"_s).toInt(),
            n);
    }
    // The status requests are recorded as well, so the questions are selected by path before they
    // are counted.
    QList<HttpRecorder::Request> questions;
    for (const HttpRecorder::Request &request : service.requests()) {
        if (request.path == u"/hilfe/frage"_s)
            questions << request;
    }
    QCOMPARE(questions.size(), 11);
    const QJsonObject last = QJsonDocument::fromJson(questions.last().body).object();
    QCOMPARE(last.value(u"frage"_s).toString(), u"Frage 11"_s);
    const QJsonArray verlauf = last.value(u"verlauf"_s).toArray();
    // The eleventh request goes out while the history still holds questions 1 to 10, so the
    // question itself is not among them.
    QCOMPARE(verlauf.size(), 10);
    QCOMPARE(verlauf.first().toObject().value(u"frage"_s).toString(), u"Frage 1"_s);
    QCOMPARE(verlauf.last().toObject(), json(uR"({"frage":"Frage 10","antwort":"Siehe Seite."})"_s));
    const QJsonObject kontext = last.value(u"kontext"_s).toObject();
    QCOMPARE(kontext.value(u"form"_s).toString(), u"f_kunde"_s);
    QCOMPARE(kontext.value(u"nr_hilfe"_s).toString(), u"A100"_s);
    QVERIFY(kontext.contains(u"field"_s));
    // Once question 11 is answered, it takes the last place and question 1 drops out, which leaves
    // 2 to 11.
    QCOMPARE(panel->helpHistory().first().toObject().value(u"frage"_s).toString(), u"Frage 2"_s);
    delete browser;
}

// A pasted error log: thousands of characters with runs of blanks reach the gateway and the help chat as
// typed (trimmed at its ends only), and a command the panel cannot read ends the chat's wait.
void TestAiAssistant::longQuestionsReachTheServicesWhole()
{
    // Lines are added until there are at least 5000 characters, then cut to 4999 and closed with a
    // full stop. The result has exactly 5000 and does not end in a blank, so trimming cannot
    // shorten it and a lost run of blanks shows in the size.
    QString question;
    for (int line = 0; question.size() < 5000; ++line)
        question += u"Fehler %1:  Tabelle  kunde   gesperrt\t(ISAM -107)    "_s.arg(line, 4, 10, QLatin1Char('0'));
    question = question.left(4999) + u"."_s;
    // The question is wrapped in a JSON array and both brackets are cut off again. What remains is
    // a quoted string with tabs and quotes escaped, which JavaScript accepts as a literal. The
    // blanks added at both ends must be trimmed away on the road.
    const QString ask = u"document.getElementById('input').value = %1; "
                        "document.getElementById('send').click(); 1"_s.arg(
                            QString::fromUtf8(QJsonDocument(QJsonArray{u"  "_s + question + u" "_s})
                                                  .toJson(QJsonDocument::Compact))
                                .chopped(1)
                                .mid(1));
    // Gives the body of the first request with this path, or an empty object when there is none;
    // the comparison then fails on an empty string.
    const auto bodyOf = [](HttpRecorder &service, const QString &path) {
        for (const HttpRecorder::Request &request : service.requests()) {
            if (request.path == path)
                return QJsonDocument::fromJson(request.body).object();
        }
        return QJsonObject();
    };

    HttpRecorder gateway;
    QVERIFY(gateway.start({u"--hang"_s}));
    QSettings().setValue(u"AI/gatewayUrl"_s, gateway.url(QString()).toString());
    auto handler = customerProgram(207);
    {
        // The inner block destroys the first panel before the gateway setting is removed and a
        // second panel is made for the help chat.
        std::unique_ptr<AiAssistantPanel> holder;
        AiAssistantPanel *panel = loadedPanel(holder);
        QVERIFY(panel);
        panel->setContextSource(handler.get());
        evaluateInPage(panel->view(), ask);
        QVERIFY(gateway.waitForRequests(1));
        // The path is taken from the recorded request, so the test does not depend on its name.
        // Sizes are compared first, because a wrong length says more than two texts of 5000
        // characters.
        const QString sent = bodyOf(gateway, gateway.requests().value(0).path).value(u"question"_s).toString();
        QCOMPARE(sent.size(), question.size());
        QCOMPARE(sent, question);
    }
    QSettings().remove(u"AI/gatewayUrl"_s);

    QTemporaryDir dir;
    const QString stream = dir.filePath(u"frage.sse"_s);
    QFile file(stream);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Finishes at once with no progress event before it and without an answer id, which must still
    // count as a complete answer.
    file.write("data: {\"type\":\"done\",\"status\":\"ok\",\"antwort\":\"Gelesen.\",\"quellen\":[]}\n\n");
    file.close();
    HttpRecorder service;
    QVERIFY2(service.start({u"--content-type"_s, u"text/event-stream"_s},
                           {uR"(/hilfe/status 200 {"aktiv": true})"_s, u"/hilfe/frage 200 @file:"_s + stream}),
             qPrintable(service.errorString()));
    HilfeChatClient::setPort(service.port());
    std::unique_ptr<AiAssistantPanel> holder;
    AiAssistantPanel *panel = loadedPanel(holder);
    QVERIFY(panel);
    QWebEngineView *view = panel->view();
    // The chat is opened directly with a null source, so no help browser is involved and just the
    // road of the question is tested.
    panel->setHelpContext(nullptr, json(uR"({"lang":"de","form":"f_kunde"})"_s));
    QTRY_COMPARE(pageText(view, u"#chat .card"_s), u"Wie kann ich Ihnen helfen?"_s);
    evaluateInPage(view, ask);
    QTRY_COMPARE_WITH_TIMEOUT(int(panel->helpHistory().size()), 1, 10000);
    QCOMPARE(bodyOf(service, u"/hilfe/frage"_s).value(u"frage"_s).toString(), question);
    // The whole question must also survive in the history, as it is sent along with later
    // questions, and in the page's own bubble.
    QCOMPARE(panel->helpHistory().first().toObject().value(u"frage"_s).toString(), question);
    QTRY_COMPARE(pageText(view, u"#chat .frage"_s), question);

    // A question whose command arrives broken: the wait ends with the failure text, and the next
    // question is taken.
    QVERIFY(pageBridge(panel));
    QSignalSpy sent(pageBridge(panel), &AiPageBridge::commandReceived);
    // Brings the page into the state it has while waiting for an answer and then sends a command
    // cut off in the middle. The script uses the page's own variables and helpers, so renaming
    // them there breaks this test.
    evaluateInPage(view, u"helpBusy = true; waitingCard = el('div', 'card muted', texts.wait); "
                         "$('chat').appendChild(waitingCard); bridge.send('{\"kind\":\"help.ask\",\"te'); 1"_s);
    QTRY_COMPARE(pageText(view, u"#chat .card:last-child"_s), u"Der Hilfe-Chat ist nicht erreichbar."_s);
    // As long as this flag is set the page counts as waiting, so it must be cleared for the next
    // question to be taken.
    QCOMPARE(evaluateInPage(view, u"helpBusy"_s).toBool(), false);
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('#chat .card.muted').length"_s).toInt(), 1);
    evaluateInPage(view, u"document.getElementById('input').value = 'Noch eine'; "
                         "document.getElementById('send').click(); 1"_s);
    // The spy counts the broken command as the first, so the new question is the second. The
    // history grows to two entries, the long question and this one; the broken one left none.
    QTRY_COMPARE(sent.size(), 2);
    QCOMPARE(json(sent.at(1).at(0).toString()).value(u"text"_s).toString(), u"Noch eine"_s);
    QTRY_COMPARE_WITH_TIMEOUT(int(panel->helpHistory().size()), 2, 10000);
}

void TestAiAssistant::inactiveHelpChatAttachesNoPanel()
{
    HttpRecorder service;
    // The service is reachable but reports the chat as switched off, a different case from having
    // no service at all.
    QVERIFY(service.start({}, {uR"(/hilfe/status 200 {"aktiv": false})"_s}));
    HilfeChatClient::setPort(service.port());
    // Without waiting for the status request, the later check would pass merely because nothing
    // had been asked yet.
    QVERIFY(service.waitForRequests(1));
    auto handler = customerProgram(205);
    QTemporaryDir dir;
    QFile page(dir.filePath(u"A100.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    handler->openHelpUrl(page.fileName(), u"de"_s, u"A100"_s);
    // The pause leaves time for the status answer and for a panel that might be attached late, as
    // both could come after the help page has opened.
    QTest::qWait(500);
    QVERIFY(!HilfeChatClient::isActive());
    // The help page itself must open as usual; just the chat beside it is missing.
    QVERIFY(handler->auxiliaryWindows().helpBrowser());
    QCOMPARE(NYX::helpChatPanelOf(handler->auxiliaryWindows().helpBrowser()), nullptr);
    delete handler->auxiliaryWindows().helpBrowser();
}

QTEST_MAIN(TestAiAssistant)
#include "tst_aiassistant.moc"
