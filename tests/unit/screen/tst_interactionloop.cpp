/*
 * Plays both the program and the user against a ScreenHandler and reads the replies from its
 * fglFormResponse signal. A test opens a statement with setFormOpts(), registers events with their
 * ids through setEvent() and calls waitForEvent(), which arms the form by setting b_getch_swin. A
 * user action then becomes TRIGGERED text and disarms the form; what comes up while it is disarmed
 * is answered at a later wait. The order of waits and actions therefore decides what a reply
 * contains. init() creates a new handler with the customer form for each test, and m_form points
 * into that handler.
 */
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/fields/lineedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QDomDocument>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The id comes back as ENVELOPEID in the replies. The pid differs from it, so a mix-up of the two
// would fail the comparisons.
constexpr int kProgramId = 7;
constexpr int kProgramPid = 700;

// Gives an empty string when the file cannot be opened, so a missing fixture shows up in the
// checks on the form. The folder needs a slash at both ends, because it is joined directly between
// the directory and the name.
QString fixtureText(const QString &name, const char *folder = "/screen/")
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR) + QLatin1String(folder) + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The root elements of a reply text, one per line.
QList<QDomElement> replyElements(const QString &text)
{
    // Lines are parsed one at a time because a batch has several root elements, which a single XML
    // document cannot hold. A line that does not parse is left out, so a test compares the number
    // of elements with the number it expects.
    QList<QDomElement> elements;
    for (const QString &line : text.split(u'\n')) {
        QDomDocument document;
        if (document.setContent(line))
            elements.append(document.documentElement());
    }
    return elements;
}

// Maps the FN attribute of each SV element, at any depth, to its text. The last one wins when a
// name occurs twice, and an element without SV gives an empty map.
QHash<QString, QString> syncValues(const QDomElement &element)
{
    QHash<QString, QString> values;
    const QDomNodeList list = element.elementsByTagName(u"SV"_s);
    for (int i = 0; i < list.count(); ++i) {
        const QDomElement sv = list.at(i).toElement();
        values.insert(sv.attribute(u"FN"_s), sv.text());
    }
    return values;
}

} // namespace

class TestInteractionLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void eventNamesRegisterTheirKind_data();
    void eventNamesRegisterTheirKind();
    void keyAndActionEventsGiveTheFormACommand_data();
    void keyAndActionEventsGiveTheFormACommand();
    void nestedStatementsKeepTheirContextsAndStates();
    void endingAFreedStatementStillFreesItsContext_data();
    void endingAFreedStatementStillFreesItsContext();
    void innerStatementWindowKeepsNoEndedOuterContext();
    void endingAnInputArrayTakesItsActionsOffThePanel();
    void inputReplyCarriesValuesAndEnvelopeId_data();
    void inputReplyCarriesValuesAndEnvelopeId();
    void defaultValuesAreNoTouchOfTheBuffer();
    void unknownEventSendsNothingAndKeepsTheFormArmed();
    void acceptLeavesTheFieldBeforeItIsSent();
    void directRepliesWaitForTheNextWait();
    void formActionsAndMenuCommandsReachTheProgram_data();
    void formActionsAndMenuCommandsReachTheProgram();
    void waitingMessageShowsAfterTheTimeoutAndCloses();
    void keyReleaseInAnArraySendsTheDueBeforeEventsAsOneBatch();
    void keyReleaseOutsideAnArrayQueuesNothing();
    void menuCommandOfTheMasterProgramShowsTheLaunchAnimation_data();
    void menuCommandOfTheMasterProgramShowsTheLaunchAnimation();
    void statusProgressReachesTheCurrentForm();
    void rowReachedByHeldKeysIsReportedAtTheNextWait();
    void clickWhileBusyIsAnsweredWithItsRowEventsOnceTheProgramWaits();
    void navigationStartsFromTheCursorOnceTheProgramWaitsAgain();
    void rowReportedAtTheKeysEndIsNotReportedAgain();

private:
    // Starts an INPUT on the customer form with both fields; the form is armed.
    void startInput();
    // Gives null for an index past the last edit, which startInput() uses to check that both
    // fields exist.
    LineEdit *field(int index) const;
    // The program runs DISPLAYARRAY or INPUTARRAY over the customer table of the array form with the
    // given rows and events (name, attribute, id) and waits for input with the cursor in the first row.
    TableView *startArray(const QString &statement, int rows,
                          const QList<std::tuple<QString, QString, QString>> &events);

    std::unique_ptr<ScreenHandler> m_handler;
    // Not owned. Valid only while the handler's customer window is open, so cleanup() sets it back
    // to null.
    FglForm *m_form = nullptr;
};

void TestInteractionLoop::init()
{
    m_handler = std::make_unique<ScreenHandler>();
    m_handler->setIdentity(kProgramId, kProgramPid);
    m_handler->createWindow(QString::fromLatin1(FglForm::placeholderWindowName), QString(), 0, 0, 100, 100,
                            QString(), QString::number(kProgramId));
    m_handler->createWindow(u"w_cust"_s, QString(), 0, 0, 0, 0, u"f_cust"_s, u"1"_s);
    m_handler->handleXMLForm(u"w_cust"_s, fixtureText(u"customer_form.xml"_s), true);
    // Read after both windows exist, because the current form is the one of the window created
    // last. Taken any earlier, it would be the placeholder's.
    m_form = m_handler->currentForm();
    QVERIFY(m_form);
    QVERIFY(m_form->formElements());
}

void TestInteractionLoop::cleanup()
{
    m_handler->closeAllWindows();
    m_handler.reset();
    m_form = nullptr;
}

LineEdit *TestInteractionLoop::field(int index) const
{
    return m_form->formElements()->findChildren<LineEdit *>().value(index);
}

void TestInteractionLoop::startInput()
{
    // Opening the statement creates the context that the fields are added to, so this call has to
    // come first. The 0 is the level of an outermost statement; the tests with an inner one pass 1
    // for it.
    m_handler->setFormOpts(u"INPUT"_s, true, 0);
    Context *context = m_handler->getCurrentContext();
    QVERIFY(context);
    QVERIFY(field(0) && field(1));
    context->addField(field(0));
    context->addField(field(1));
}

void TestInteractionLoop::eventNamesRegisterTheirKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    // Events tied to a field, an action or a key keep the attribute they were registered with. For
    // the others it must be dropped, although the test passes cust_no each time.
    QTest::addColumn<bool>("keepsAttribute");
    QTest::newRow("before field") << u"BEFORE_FIELD_EVENT"_s << 0 << true;
    QTest::newRow("after field") << u"AFTER_FIELD_EVENT"_s << 1 << true;
    QTest::newRow("on action") << u"ON_ACTION_EVENT"_s << 5 << true;
    QTest::newRow("on key") << u"ONKEY_EVENT"_s << 6 << true;
    QTest::newRow("before menu") << u"BEFORE_MENU_EVENT"_s << 7 << false;
    QTest::newRow("before input shares 7") << u"BEFORE_INPUT_EVENT"_s << 7 << false;
    QTest::newRow("after delete") << u"AFTER_DELETE_EVENT"_s << 20 << false;
}

void TestInteractionLoop::eventNamesRegisterTheirKind()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, keepsAttribute);
    startInput();
    m_handler->setEvent(name, u"cust_no"_s, u"31"_s);
    m_handler->setEvent(name.toLower(), u"cust_no"_s, u"32"_s); // names are case-sensitive

    QList<Fgl::Event> registered;
    for (const Fgl::Event &event : m_form->currentContextEvents()) {
        // The context also holds registrations with the id -1 that the test did not make. They are
        // skipped so that the count covers the calls above alone.
        if (event.id != u"-1"_s)
            registered.append(event);
    }
    // One and not two: the lower-case name registered nothing. The id 31 confirms that the entry
    // left is from the first call.
    QCOMPARE(registered.size(), 1);
    QCOMPARE(int(registered.first().type), kind);
    QCOMPARE(registered.first().id, u"31"_s);
    QCOMPARE(registered.first().attribute, keepsAttribute ? u"cust_no"_s : QString());
}

void TestInteractionLoop::keyAndActionEventsGiveTheFormACommand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("defaultView");
    QTest::addColumn<QString>("accelerator");
    QTest::addColumn<QString>("accelerator2");
    QTest::newRow("on key f5") << u"ONKEY_EVENT"_s << u"3004"_s << u"no"_s << u"f5"_s << QString();
    // Return goes into the second accelerator and leaves the first one empty, the reverse of the
    // f5 row.
    QTest::newRow("on action return")
        << u"ON_ACTION_EVENT"_s << u"13"_s << u"yes"_s << QString() << u"Enter"_s;
}

void TestInteractionLoop::keyAndActionEventsGiveTheFormACommand()
{
    QFETCH(QString, name);
    QFETCH(QString, attribute);
    QFETCH(QString, defaultView);
    QFETCH(QString, accelerator);
    QFETCH(QString, accelerator2);
    startInput();
    m_handler->setEvent(name, attribute, u"12"_s);
    // The action is filed under the event's attribute, for a key as well: the F5 action is found
    // by the text 3004.
    Action *action = m_form->formActions().findAction(attribute);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QCOMPARE(action->defaultView(), defaultView);
    QCOMPARE(action->acceleratorName().toLower(), accelerator.toLower());
    QCOMPARE(action->acceleratorName2(), accelerator2);
}

void TestInteractionLoop::nestedStatementsKeepTheirContextsAndStates()
{
    startInput();
    m_handler->setEvent(u"ONKEY_EVENT"_s, u"3004"_s, u"12"_s);
    Context *outer = m_handler->getCurrentContext();

    m_handler->setFormOpts(u"DISPLAYARRAY"_s, true, 1);
    QCOMPARE(m_handler->contextCount(), 2);
    // Each open statement adds one entry: 0 is the state at rest, INPUT added 2 and the inner
    // DISPLAYARRAY adds 4. Ending them takes the entries off again from the back.
    QCOMPARE(m_form->interactionStates(), (QList<int>{0, 2, 4}));
    QCOMPARE(m_handler->getCurrentContext()->type(), int(Context::DisplayArray));
    QVERIFY(!field(0)->isEnabled()); // the outer fields rest while the inner statement runs

    // A DISPLAYARRAY is ended under the name DISPLAY, with the level 1 it was opened with.
    m_handler->setFormOpts(u"DISPLAY"_s, false, 1);
    QCOMPARE(m_handler->contextCount(), 1);
    // The same object as before, not a new one with equal content, so the outer statement keeps
    // its fields and events.
    QCOMPARE(m_handler->getCurrentContext(), outer);
    QCOMPARE(m_form->interactionStates(), (QList<int>{0, 2}));
    QVERIFY(field(0)->isEnabled());
    // The outer statement's registrations are current again.
    QCOMPARE(m_form->findContextEvents(Fgl::OnKey, u"3004"_s).size(), 1);

    m_handler->setFormOpts(u"INPUT"_s, false, 0);
    QCOMPARE(m_form->interactionStates(), (QList<int>{0}));
    QCOMPARE(m_handler->contextCount(), 0);
}

void TestInteractionLoop::endingAFreedStatementStillFreesItsContext_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("freed");
    QTest::addColumn<QString>("end");
    // CONSTRUCT is the one statement here whose freeing disables the edit. After the others the
    // field stays enabled.
    QTest::addColumn<bool>("editsStayEnabled");
    QTest::newRow("input") << u"INPUT"_s << u"INPUT"_s << u"INPUT"_s << true;
    // The name used for freeing can differ from the one used for starting: an INPUTARRAY is freed
    // as INPUT but ended as INPUTARRAY, while DISPLAYARRAY is both freed and ended as DISPLAY.
    QTest::newRow("input array") << u"INPUTARRAY"_s << u"INPUT"_s << u"INPUTARRAY"_s << true;
    QTest::newRow("construct") << u"CONSTRUCT"_s << u"CONSTRUCT"_s << u"CONSTRUCT"_s << false;
    QTest::newRow("display array") << u"DISPLAYARRAY"_s << u"DISPLAY"_s << u"DISPLAY"_s << true;
}

void TestInteractionLoop::endingAFreedStatementStillFreesItsContext()
{
    QFETCH(QString, start);
    QFETCH(QString, freed);
    QFETCH(QString, end);
    QFETCH(bool, editsStayEnabled);
    m_handler->setFormOpts(start, true, 0);
    m_form->show();
    m_handler->getCurrentContext()->addField(field(0));
    QVERIFY(field(0)->isEnabled());
    // free() takes the statement's state off the form but leaves its context, so the count is
    // still 1. The end call that follows must find that context without the state and bring the
    // count to 0.
    m_handler->free(freed);
    QCOMPARE(m_form->interactionStates(), (QList<int>{0}));
    QCOMPARE(field(0)->isEnabled(), editsStayEnabled);
    QCOMPARE(m_handler->contextCount(), 1);
    m_handler->setFormOpts(end, false, 0);
    QCOMPARE(m_handler->contextCount(), 0);
    QCOMPARE(m_form->interactionStates(), (QList<int>{0}));
}

void TestInteractionLoop::innerStatementWindowKeepsNoEndedOuterContext()
{
    // INPUT on window A, then an inner INPUT on window B that ends first: B goes back to the outer
    // statement's context, which belongs to A.
    startInput();
    FglForm *windowA = m_form;
    // A QPointer turns null when its object is destroyed. This lets the test see that the context
    // is really gone without touching freed memory.
    const QPointer<Context> outer(m_handler->getCurrentContext());
    m_handler->createWindow(u"w_inner"_s, QString(), 0, 0, 0, 0, u"f_inner"_s, u"1"_s);
    m_handler->handleXMLForm(u"w_inner"_s, fixtureText(u"customer_form.xml"_s), true);
    const QPointer<FglForm> windowB(m_handler->currentForm());
    QVERIFY(windowB && windowB != windowA);
    // Level 1, because the INPUT on window A is still open at level 0.
    m_handler->setFormOpts(u"INPUT"_s, true, 1);
    auto *innerField = windowB->formElements()->findChildren<LineEdit *>().value(0);
    QVERIFY(innerField);
    m_handler->getCurrentContext()->addField(innerField);
    m_handler->setFormOpts(u"INPUT"_s, false, 1);
    QCOMPARE(windowB->context(), outer.data());

    // A's statement ends and its context goes: B must not keep it.
    m_handler->activeWindow(u"w_cust"_s);
    QCOMPARE(m_handler->currentForm(), windowA);
    m_handler->setFormOpts(u"INPUT"_s, false, 0);
    QVERIFY(!outer);
    QCOMPARE(windowB->context(), nullptr);
    QCOMPARE(windowB->dialogContext(), nullptr);

    // Events still queued for B find no context to work in.
    windowB->show();
    // Posted, not sent, so they are delivered by processEvents() below, when the context no longer
    // exists. The event queue takes ownership of posted events, which is why they are created with
    // new.
    QCoreApplication::postEvent(innerField, new QFocusEvent(QEvent::FocusIn, Qt::TabFocusReason));
    QCoreApplication::postEvent(innerField, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
    QCoreApplication::postEvent(innerField, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    // Passing the window as context object drops the queued call if the window is destroyed before
    // it runs.
    QMetaObject::invokeMethod(
        windowB, [&] { windowB->setCurrentFocus(innerField); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    // The window has to outlive the events, and none of them may have given it a context again.
    QVERIFY(windowB);
    QCOMPARE(windowB->context(), nullptr);
}

void TestInteractionLoop::endingAnInputArrayTakesItsActionsOffThePanel()
{
    m_handler->setFormOpts(u"INPUTARRAY"_s, true, 0);
    m_handler->createActionMenu();
    m_handler->setEvent(u"ON_ACTION_EVENT"_s, u"zoom"_s, u"12"_s);
    ActionMenu *panel = m_form->actionPanel();
    QVERIFY(panel);
    for (const QString &name : {u"zoom"_s, u"accept"_s}) {
        // Whether a button is there already depends on the action, so one is added only where it
        // is missing. Both buttons must exist before the end of the statement can show a
        // difference.
        if (!panel->buttonForAction(name))
            m_form->addActionPanelButton(m_form->formActions().findAction(name));
        QVERIFY(panel->buttonForAction(name));
    }

    m_handler->setFormOpts(u"INPUTARRAY"_s, false, 0);
    // zoom came with the statement's ON ACTION and leaves the panel with it, while accept stays.
    // The zoom action itself remains in the form, now with the default view no, so it can still be
    // looked up.
    QVERIFY(!panel->buttonForAction(u"zoom"_s));
    QCOMPARE(m_form->formActions().findAction(u"zoom"_s)->defaultView(), u"no"_s);
    QVERIFY(panel->buttonForAction(u"accept"_s));
    QCOMPARE(m_form->interactionStates(), (QList<int>{0}));
}

void TestInteractionLoop::inputReplyCarriesValuesAndEnvelopeId_data()
{
    QTest::addColumn<QString>("queuedId");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("single") << u"11"_s << QStringList{u"11"_s};
    QTest::newRow("accept") << u"ACCEPT"_s << QStringList{u"ACCEPT"_s};
    // A single queue entry may name several ids separated by commas. 5,6 has to become two
    // elements, in that order.
    QTest::newRow("batch") << u"5,6"_s << QStringList{u"5"_s, u"6"_s};
}

void TestInteractionLoop::inputReplyCarriesValuesAndEnvelopeId()
{
    QFETCH(QString, queuedId);
    QFETCH(QStringList, ids);
    startInput();
    // Registers the numeric ids the data rows queue. ACCEPT needs no registration to be answered.
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(0)->objectName(), u"11"_s);
    m_handler->setEvent(u"BEFORE_FIELD_EVENT"_s, field(1)->objectName(), u"5"_s);
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(1)->objectName(), u"6"_s);
    m_handler->waitForEvent();
    QVERIFY(m_form->b_getch_swin);
    // Set after the wait, so the 42 in the reply shows that values are collected when the reply is
    // built, not when the form was armed.
    field(0)->setText(u"42"_s);

    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    Fgl::Event event;
    event.id = queuedId;
    QVERIFY(m_form->addToQueue(event));

    // The reply is sent from within addToQueue(); no event loop has to run before it can be
    // counted.
    QCOMPARE(replies.size(), 1);
    QVERIFY(!m_form->b_getch_swin);
    const QString text = replies.first().first().toString();
    QCOMPARE(text.count(u'\n'), ids.size() - 1); // every element is one line
    const QList<QDomElement> elements = replyElements(text);
    QCOMPARE(elements.size(), ids.size());
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement &element = elements.at(i);
        QCOMPARE(element.tagName(), u"TRIGGERED"_s);
        QCOMPARE(element.attribute(u"ID"_s), ids.at(i));
        QCOMPARE(element.attribute(u"ENVELOPEID"_s), QString::number(kProgramId));
        if (ids.size() > 1) {
            // CNT counts from 1: the entry 5,6 gives 1 of 2 for the id 5 and 2 of 2 for the id 6.
            // A single reply is not checked for these attributes.
            QCOMPARE(element.attribute(u"CNT"_s), QString::number(i + 1));
            QCOMPARE(element.attribute(u"MAXCNT"_s), QString::number(ids.size()));
        }
        const QHash<QString, QString> values = syncValues(element);
        if (i == 0) {
            QCOMPARE(values.size(), 2);
            QCOMPARE(values.value(field(0)->objectName()), u"42"_s);
            // The fallback text separates a field sent with an empty value from a field that was
            // not sent at all.
            QCOMPARE(values.value(field(1)->objectName(), u"?"_s), QString());
        } else {
            QVERIFY(values.isEmpty()); // only the first element of a batch carries the values
        }
    }
}

void TestInteractionLoop::defaultValuesAreNoTouchOfTheBuffer()
{
    // The statement puts the fields' defaults in; only what the user types touches the buffer.
    field(0)->defaultValue = u"4711"_s;
    field(1)->defaultValue = u"Meier"_s;
    startInput();
    QCOMPARE(field(0)->text(), u"4711"_s);
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(0)->objectName(), u"11"_s);
    m_handler->waitForEvent();

    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    // Leaves the field once, takes the reply out of the spy and waits again, so the form is armed
    // for the next call. The text returned on failure equals neither 0 nor 1, so a lost reply
    // fails the comparison.
    const auto leaveFirstField = [this, &replies]() -> QString {
        Fgl::Event event;
        event.id = u"11"_s;
        event.type = Fgl::AfterField;
        if (!m_form->addToQueue(event) || replies.isEmpty())
            return u"no reply"_s;
        const QDomElement reply = replyElements(replies.takeFirst().first().toString()).value(0);
        m_handler->waitForEvent();
        return reply.attribute(u"BUFFERTOUCHED"_s);
    };
    QCOMPARE(leaveFirstField(), u"0"_s);

    field(0)->setFocus();
    // A key press takes the way of real typing, so the same event that reported 0 before must now
    // report 1.
    QTest::keyClick(field(0), Qt::Key_5);
    QCOMPARE(leaveFirstField(), u"1"_s);
}

void TestInteractionLoop::unknownEventSendsNothingAndKeepsTheFormArmed()
{
    startInput();
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(0)->objectName(), u"11"_s);
    m_handler->waitForEvent();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    Fgl::Event unknown;
    unknown.id = u"99"_s;
    // The queue accepts an id that was never registered, hence true. The event is then dropped: no
    // reply goes out, and the form stays armed instead of waiting for an answer that would not
    // come.
    QVERIFY(m_form->addToQueue(unknown));
    QCOMPARE(replies.size(), 0);
    QVERIFY(m_form->b_getch_swin);

    // The user goes on and the next event is answered as usual.
    m_form->acceptTriggered();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replyElements(replies.first().first().toString()).value(0).attribute(u"ID"_s), u"ACCEPT"_s);
}

void TestInteractionLoop::acceptLeavesTheFieldBeforeItIsSent()
{
    startInput();
    m_handler->setEvent(u"AFTER_FIELD_EVENT"_s, field(0)->objectName(), u"11"_s);
    // The focus is set so that accept() has a field to leave; the AFTER FIELD it causes carries
    // the id 11.
    m_form->setCurrentFocus(field(0));
    m_handler->waitForEvent();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    m_form->accept();
    // One wait allows one reply. It goes to the AFTER FIELD, so the program can handle the field
    // before it learns of the accept.
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replyElements(replies.last().first().toString()).value(0).attribute(u"ID"_s), u"11"_s);

    // The accept waits in the queue for the program's next wait.
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replyElements(replies.last().first().toString()).value(0).attribute(u"ID"_s), u"ACCEPT"_s);
}

void TestInteractionLoop::directRepliesWaitForTheNextWait()
{
    startInput();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    m_handler->sendDirect(u"<TRIGGERED ID=\"A\"/>"_s);
    m_handler->sendDirect(u"<TRIGGERED ID=\"B\"/>"_s);
    // The form is not armed yet, so both texts are held back.
    QCOMPARE(replies.size(), 0);

    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.last().first().toString(), u"<TRIGGERED ID=\"A\"/>"_s);
    // The wait was used up by the first text at once, so the form does not stay armed. The second
    // text needs a wait of its own.
    QVERIFY(!m_form->b_getch_swin);
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies.last().first().toString(), u"<TRIGGERED ID=\"B\"/>"_s);
    // Nothing is held back any more, so this wait sends nothing and leaves the form armed for the
    // user.
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 2);
    QVERIFY(m_form->b_getch_swin);
}

void TestInteractionLoop::formActionsAndMenuCommandsReachTheProgram_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("argument");
    // Compared with the start of the reply. The first two rows end after the id because more may
    // follow it; the menu row gives the whole element.
    QTest::addColumn<QString>("reply");
    QTest::newRow("on action") << u"action"_s << u"zoom"_s << u"<TRIGGERED ID=\"12\""_s;
    QTest::newRow("activate input") << u"activateinput"_s << QString() << u"<TRIGGERED ID=\"14\""_s;
    // The command ends up inside an attribute value, so its quotes and its ampersand must be
    // escaped or the reply would not be valid XML.
    QTest::newRow("start menu, escaped")
        << u"menu"_s << u"p_x \"a&b\""_s
        << u"<TRIGGERED ID=\"EXEC\" PROGRAMNAME=\"p_x &quot;a&amp;b&quot;\"/>"_s;
}

void TestInteractionLoop::formActionsAndMenuCommandsReachTheProgram()
{
    QFETCH(QString, send);
    QFETCH(QString, argument);
    QFETCH(QString, reply);
    startInput();
    m_handler->setEvent(u"ON_ACTION_EVENT"_s, u"zoom"_s, u"12"_s);
    // activateinput is registered like any other action, and sendactivateinputevent() is answered
    // with the id given here.
    m_handler->setEvent(u"ON_ACTION_EVENT"_s, u"activateinput"_s, u"14"_s);
    m_handler->waitForEvent();
    // Created after the wait, so it counts just what the user action sends.
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    if (send == u"action"_s)
        m_form->sendOnAction(argument);
    else if (send == u"activateinput"_s)
        m_form->sendactivateinputevent();
    else
        m_form->sendMenuCommand(argument);
    QCOMPARE(replies.size(), 1);
    const QString text = replies.first().first().toString();
    QVERIFY2(text.startsWith(reply), qPrintable(text));
    QVERIFY(!text.contains(u'\n'));
    QVERIFY(!m_form->b_getch_swin);
    // Set by sendMenuCommand() alone. The launch animation tested further down depends on this
    // flag.
    QCOMPARE(m_form->menuCommandSent, send == u"menu"_s);
}

void TestInteractionLoop::waitingMessageShowsAfterTheTimeoutAndCloses()
{
    // Short, to keep the test quick. It has to be set before the accept, because the time runs
    // from the reply on.
    m_handler->setProtocolTimeoutInterval(20);
    startInput();
    m_handler->waitForEvent();
    m_form->acceptTriggered();
    // Right after the reply no message shows. It needs the event loop, which QTRY_VERIFY keeps
    // running until the condition holds.
    QVERIFY(!m_form->isWaitingForServer());
    QTRY_VERIFY(m_form->isWaitingForServer());

    m_handler->stopProtocolTimer();
    QTRY_VERIFY(!m_form->isWaitingForServer());
}

void TestInteractionLoop::keyReleaseInAnArraySendsTheDueBeforeEventsAsOneBatch()
{
    m_handler->createWindow(u"w_list"_s, QString(), 0, 0, 0, 0, u"kundenliste"_s, u"1"_s);
    m_handler->handleXMLForm(u"w_list"_s, fixtureText(u"table_headers.xml"_s, "/forms/"), true);
    FglForm *form = m_handler->currentForm();
    auto *table = form->findChild<TableView *>();
    QVERIFY(table && table->tableModel());
    table->setRows({{u"1"_s, u"Ada"_s, u"Bonn"_s}, {u"2"_s, u"Bob"_s, u"Jena"_s}});
    m_handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
    m_handler->getCurrentContext()->addScreenRecord(table, false);
    m_handler->setEvent(u"BEFORE_ROW_EVENT"_s, QString(), u"5"_s);
    m_handler->setEvent(u"BEFORE_FIELD_EVENT"_s, table->getColumnName(1), u"6"_s);
    // The cursor will stand in row 1, column 1, so the ids 5 and 6 are due. The event of column 2
    // is registered to show that a field without the cursor is not reported.
    m_handler->setEvent(u"BEFORE_FIELD_EVENT"_s, table->getColumnName(2), u"7"_s);
    form->setCurrentFocus(table);
    table->setCurrentIndex(table->model()->index(1, 1));
    // The cursor's own BEFORE events go out first; the program answers each with a new wait.
    for (int wait = 0; wait < 3 && !form->b_getch_swin; ++wait)
        m_handler->waitForEvent();
    // Armed and with nothing queued, so the reply below can come only from sendBeforeEvents().
    QVERIFY(form->b_getch_swin);
    QVERIFY(form->eventQueue.isEmpty());

    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    m_handler->sendBeforeEvents();
    // Both events arrive in one reply, although the waits above sent them already: the call
    // reports the cursor's current position whether or not it is known.
    QCOMPARE(replies.size(), 1);
    const QList<QDomElement> elements = replyElements(replies.first().first().toString());
    QCOMPARE(elements.size(), 2);
    for (int i = 0; i < elements.size(); ++i) {
        QCOMPARE(elements.at(i).attribute(u"ID"_s), QString::number(5 + i));
        QCOMPARE(elements.at(i).attribute(u"CNT"_s), QString::number(i + 1));
        QCOMPARE(elements.at(i).attribute(u"MAXCNT"_s), u"2"_s);
        QCOMPARE(elements.at(i).attribute(u"ENVELOPEID"_s), QString::number(kProgramId));
    }
}

void TestInteractionLoop::keyReleaseOutsideAnArrayQueuesNothing()
{
    startInput();
    m_handler->setEvent(u"BEFORE_FIELD_EVENT"_s, field(0)->objectName(), u"5"_s);
    m_form->setCurrentFocus(field(0));
    m_handler->waitForEvent();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    // The cursor stands in a field with a registered BEFORE FIELD, the very event that would be
    // due in an array. In a plain INPUT the call must leave queue and form as they are.
    m_handler->sendBeforeEvents();
    QVERIFY(m_form->eventQueue.isEmpty());
    QCOMPARE(replies.size(), 0);
    QVERIFY(m_form->b_getch_swin);
}

void TestInteractionLoop::menuCommandOfTheMasterProgramShowsTheLaunchAnimation_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("menuCommandSent");
    QTest::addColumn<bool>("animated");
    // The program name is matched without regard to case. Both conditions are needed, and each of
    // the other two rows lacks one of them.
    QTest::newRow("master menu command") << u"p_MASTER.42r"_s << true << true;
    QTest::newRow("master without menu command") << u"p_master.42r"_s << false << false;
    QTest::newRow("other program") << u"p_cust.42r"_s << true << false;
}

void TestInteractionLoop::menuCommandOfTheMasterProgramShowsTheLaunchAnimation()
{
    QFETCH(QString, programName);
    QFETCH(bool, menuCommandSent);
    QFETCH(bool, animated);
    m_handler->programm_name = programName;
    startInput();
    m_handler->waitForEvent();
    // Set by hand, because sendMenuCommand() would send a reply itself and use up the wait that
    // the accept needs.
    m_form->menuCommandSent = menuCommandSent;
    m_form->acceptTriggered();
    QCOMPARE(m_form->formStatusBar()->isProgressVisible(), animated);

    // The next command stops it; the progress goes, at the latest after its minimum time.
    m_handler->stopLaunchAnimation();
    QTRY_VERIFY(!m_form->formStatusBar()->isProgressVisible());
}

void TestInteractionLoop::statusProgressReachesTheCurrentForm()
{
    m_form->show();
    m_handler->showStatusProgress(u"Loading"_s);
    QVERIFY(m_form->formStatusBar()->isProgressVisible());
    m_handler->updateStatusProgress(40, u"Loading"_s);
    QCOMPARE(m_form->formStatusBar()->progressBar()->value(), 40);
    // Takes effect at once, so no retry is needed here, unlike after stopLaunchAnimation().
    m_handler->hideStatusProgress();
    QVERIFY(!m_form->formStatusBar()->isProgressVisible());
}

// The statement is opened before its row counts, events and rows are given, since they belong to
// it. Enabling the record ties the table to the statement, for input only with INPUTARRAY.
TableView *TestInteractionLoop::startArray(const QString &statement, int rows,
                                           const QList<std::tuple<QString, QString, QString>> &events)
{
    m_handler->createWindow(u"w_arr"_s, QString(), 0, 0, 0, 0, u"f_arr"_s, u"1"_s);
    m_handler->handleXMLForm(u"w_arr"_s, fixtureText(u"array_form.xml"_s), true);
    FglForm *form = m_handler->currentForm();
    m_handler->setFormOpts(statement, true, 0);
    // Both sizes equal the number of rows, so the array is full and has no spare row.
    m_handler->setFormOpts(statement, u"ARRCOUNT"_s, rows);
    m_handler->setFormOpts(statement, u"MAXARRSIZE"_s, rows);
    for (const auto &[name, attribute, id] : events)
        m_handler->setEvent(name, attribute, id);
    m_handler->setScreenRecordEnabled(u"s_cust.*"_s, true, statement == u"INPUTARRAY"_s);
    // Buffer rows count from 0 but the cell texts from 1: row 0 holds 1, name1 and city.
    for (int row = 0; row < rows; ++row) {
        m_handler->setArrayBuffer(row, u"s_cust.*"_s,
                                  {QString::number(row + 1), u"name%1"_s.arg(row + 1), u"city"_s});
    }
    auto *table = form->findChild<TableView *>(u"s_cust"_s);
    form->show();
    // The cursor's own BEFORE events of the first row go out first; the program answers each with a new
    // wait.
    for (int wait = 0; wait < 4 && !form->b_getch_swin; ++wait)
        m_handler->waitForEvent();
    // Null says that the start position was not reached: no table, a form still disarmed after
    // four waits, or a cursor outside the first row. The checks are made by the callers, because
    // QVERIFY returns without a value and cannot be used in this function.
    if (!table || !form->b_getch_swin || table->currentIndex().row() != 0)
        return nullptr;
    return table;
}

void TestInteractionLoop::rowReachedByHeldKeysIsReportedAtTheNextWait()
{
    TableView *table = startArray(
        u"DISPLAYARRAY"_s, 8,
        {{u"BEFORE_ROW_EVENT"_s, QString(), u"21"_s}, {u"BEFORE_FIELD_EVENT"_s, u"nr"_s, u"22"_s}});
    QVERIFY(table);
    FglForm *form = m_handler->currentForm();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);

    // A held Down: every repeat is buffered by the key filter and replayed into the armed form.
    const auto holdDown = [this](int repeats) {
        for (int i = 0; i < repeats; ++i) {
            // The last constructor argument marks the press as an auto-repeat, and that mark
            // decides whether the move is reported.
            m_handler->typeAhead().buffer().append(
                QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true));
            // Replayed after each press, so the cursor moves one row per turn.
            m_handler->replayKeyboard();
        }
    };
    holdDown(3);
    // Three repeats from row 0. The form was armed the whole time, yet nothing was sent; the move
    // is noted in rowChangedMark() alone.
    QCOMPARE(table->currentIndex().row(), 3);
    QCOMPARE(replies.size(), 0);
    QVERIFY(form->b_getch_swin);
    QVERIFY(table->rowChangedMark());
    // The repeat's quiet move does not outlive the key: the table reports its next move again.
    QVERIFY(!table->suppressEvents());
    QVERIFY(!table->ignoreFocus());

    // The program hears of something else (an ON KEY, say) and waits again: first it learns the row.
    form->b_getch_swin = false;
    m_handler->waitForEvent();
    // Unlike the batch sent at the end of a key, a wait hands over one event at a time: first the
    // BEFORE ROW with 21, then at the next wait the BEFORE FIELD with 22.
    QCOMPARE(replies.size(), 1);
    QList<QDomElement> reply = replyElements(replies.takeFirst().first().toString());
    QCOMPARE(reply.size(), 1);
    QCOMPARE(reply.first().attribute(u"ID"_s), u"21"_s);
    // Both lines count from 1, so row index 3 is sent as 4. Rows 1 and 2, passed on the way, are
    // not reported.
    QCOMPARE(reply.first().attribute(u"ARRLINE"_s), u"4"_s);
    QCOMPARE(reply.first().attribute(u"SCRLINE"_s), u"4"_s);
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 1);
    reply = replyElements(replies.takeFirst().first().toString());
    QCOMPARE(reply.first().attribute(u"ID"_s), u"22"_s);
    QCOMPARE(reply.first().attribute(u"ARRLINE"_s), u"4"_s);
    // Told once.
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 0);
    QVERIFY(form->b_getch_swin);
    QVERIFY(!table->rowChangedMark());

    // A key that is no auto-repeat reports its move at once, and nothing is owed afterwards.
    holdDown(1);
    m_handler->typeAhead().buffer().append(QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    m_handler->replayKeyboard();
    QCOMPARE(table->currentIndex().row(), 5);
    QCOMPARE(replies.size(), 1);
    reply = replyElements(replies.takeFirst().first().toString());
    QCOMPARE(reply.size(), 2);
    QCOMPARE(reply.at(0).attribute(u"ID"_s), u"21"_s);
    QCOMPARE(reply.at(0).attribute(u"ARRLINE"_s), u"6"_s);
    QVERIFY(!table->rowChangedMark());
}

void TestInteractionLoop::clickWhileBusyIsAnsweredWithItsRowEventsOnceTheProgramWaits()
{
    TableView *table = startArray(u"INPUTARRAY"_s, 4,
                                  {{u"AFTER_FIELD_EVENT"_s, u"nr"_s, u"11"_s},
                                   {u"AFTER_ROW_EVENT"_s, QString(), u"12"_s},
                                   {u"BEFORE_ROW_EVENT"_s, QString(), u"13"_s},
                                   {u"BEFORE_FIELD_EVENT"_s, u"name"_s, u"14"_s}});
    QVERIFY(table);
    FglForm *form = m_handler->currentForm();
    // The cursor has to start in nr, because leaving that field is what makes the AFTER FIELD with
    // the id 11 due.
    QCOMPARE(table->currentIndex().column(), 0);
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);

    // The program is busy with an earlier reply when the user clicks into the third row.
    form->b_getch_swin = false;
    // visualRect() is given in viewport coordinates, so the click has to go to the viewport and
    // not to the table itself.
    const QPoint cell = table->visualRect(table->model()->index(2, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    // The cursor follows the click at once even though the program is busy. Only the report is
    // held back until the next wait.
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(replies.size(), 0);

    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 1);
    const QList<QDomElement> batch = replyElements(replies.first().first().toString());
    QStringList ids;
    for (const QDomElement &element : batch)
        ids.append(element.attribute(u"ID"_s));
    // The old position is closed before the new one is opened: field 11 and row 12 are left, then
    // row 13 and field 14 are entered.
    QCOMPARE(ids, (QStringList{u"11"_s, u"12"_s, u"13"_s, u"14"_s}));
    // While the program handles the AFTER events it works on the row left behind.
    QCOMPARE(batch.first().attribute(u"ARRLINE"_s), u"1"_s);
    // The cursor is in row 2 already, but the events still refer to row 0. The count of 2 is the
    // number of AFTER events to be consumed before that changes.
    QCOMPARE(table->eventFieldRow(), 0);
    QCOMPARE(table->pendingEventCount(), 2);

    // The program takes the ids one by one from its cache; after the two AFTER events the new cell is
    // the one the events refer to.
    m_handler->batchEventConsumed();
    // Only the AFTER FIELD is consumed so far. The AFTER ROW is still about the old row, so the
    // event cell stays there.
    QCOMPARE(table->eventFieldRow(), 0);
    m_handler->batchEventConsumed();
    QCOMPARE(table->eventFieldRow(), 2);
    QCOMPARE(table->eventFieldColumn(), 1);

    m_handler->waitForEvent();
    // A new wait means that the batch is finished. Row -1 says that no event cell is set and that
    // the cursor counts again.
    QCOMPARE(table->eventFieldRow(), -1);
    QCOMPARE(table->pendingEventCount(), 0);
    QVERIFY(form->b_getch_swin);
}

void TestInteractionLoop::navigationStartsFromTheCursorOnceTheProgramWaitsAgain()
{
    TableView *table = startArray(u"INPUTARRAY"_s, 4, {{u"AFTER_FIELD_EVENT"_s, u"nr"_s, u"11"_s}});
    QVERIFY(table);
    FglForm *form = m_handler->currentForm();
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);

    // Down leaves nr of the first row: its AFTER FIELD refers to the cell left behind.
    form->nextrow(true);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replyElements(replies.takeFirst().first().toString()).first().attribute(u"ID"_s), u"11"_s);
    QCOMPARE(table->eventFieldRow(), 0);

    // Once the program waits again, Tab goes on from where the cursor is, not from the row left before.
    m_handler->waitForEvent();
    // Starts from row 1, column 0 and must reach column 1 of the same row. Starting from the old
    // event cell would lead to row 0.
    form->nextfield(true);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(table->currentIndex().column(), 1);
}

void TestInteractionLoop::rowReportedAtTheKeysEndIsNotReportedAgain()
{
    TableView *table = startArray(
        u"DISPLAYARRAY"_s, 6,
        {{u"BEFORE_ROW_EVENT"_s, QString(), u"21"_s}, {u"BEFORE_FIELD_EVENT"_s, u"nr"_s, u"22"_s}});
    QVERIFY(table);
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    for (int i = 0; i < 2; ++i) {
        m_handler->typeAhead().buffer().append(
            QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true));
        m_handler->replayKeyboard();
    }
    QCOMPARE(replies.size(), 0);

    // The held key's end reports the row reached as one batch ...
    m_handler->sendBeforeEvents();
    QCOMPARE(replies.size(), 1);
    const QList<QDomElement> batch = replyElements(replies.takeFirst().first().toString());
    QCOMPARE(batch.size(), 2);
    QCOMPARE(batch.first().attribute(u"ID"_s), u"21"_s);
    QCOMPARE(batch.first().attribute(u"ARRLINE"_s), u"3"_s);
    // ... so the program's next wait owes it nothing.
    m_handler->waitForEvent();
    QCOMPARE(replies.size(), 0);
    QVERIFY(m_handler->currentForm()->b_getch_swin);
}

// Supplies a main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestInteractionLoop)
#include "tst_interactionloop.moc"
