#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/dialogs/onelinereply.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/dialog/prompt.h"
#include "widgets/dialog/questionbox.h"
#include "widgets/fields/lineedit.h"
#include "windows/placement/toplevelplacement.h"
#include "windows/placement/windowplacement.h"

#include "formevents.h"
#include "screenprogram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shows up in the message box replies as ENVELOPEID="42".
constexpr int kProgramId = 42;
constexpr int kProgramPid = 4200;

// The main window as the controllers reach it, with a record of the toasts asked of it.
class FakeMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    // The object registers itself for as long as it lives; the destructor takes the pointer back,
    // so the controllers are not left with a dangling one.
    FakeMainFrame() { MainFrameLink::set(this); }
    ~FakeMainFrame() override { MainFrameLink::set(nullptr); }

    void requestScreenHandler(int, int) override {}
    // showToast() overrides nothing in the interface, so it can be reached only through this
    // object as a slot.
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return u"tester"_s; }

    // One entry per toast in the form text|type|duration, for example "a &lt; b|2|5000", in the
    // order of arrival.
    QStringList toasts;

public Q_SLOTS:
    void showToast(const QString &text, int type, int durationMs)
    {
        toasts.append(u"%1|%2|%3"_s.arg(text).arg(type).arg(durationMs));
    }
};

std::unique_ptr<ScreenHandler> startProgram()
{
    return startedScreenProgram(kProgramId, kProgramPid);
}

QuestionBox *openQuestionBox()
{
    // Searches the top-level windows because MsgBox does not hand out its box. Hidden boxes are
    // skipped: a closed one may still be waiting for its deletion.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QuestionBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs the work once the modal loop of a question box is up.
void whenQuestionBoxOpens(std::function<void(QuestionBox *)> work)
{
    // With an interval of 0 the timer fires whenever an event loop has nothing else to do,
    // including the modal loop of the box that blocks the test. It ends only once a box appears,
    // so whatever the work refers to must live until then.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work]() {
        if (QuestionBox *box = openQuestionBox()) {
            // Stopped before the work runs, since the work may process events and would otherwise
            // be started again. The timer can't be deleted directly inside its own signal, hence
            // deleteLater.
            poll->stop();
            poll->deleteLater();
            work(box);
        }
    });
    poll->start(0);
}

Prompt *openPrompt()
{
    // Same search for a prompt. Prompts don't block the test, so this can be called right after
    // createPrompt.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *prompt = qobject_cast<Prompt *>(widget);
        if (prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

// A program showing the field form (cust_no, cust_name, remark).
std::unique_ptr<ScreenHandler> programWithFields()
{
    auto handler = startProgram();
    // The window and the form are opened by name from the fixture file; the column names used by
    // the tests have to exist in it.
    openAndDisplayFixtureForm(*handler, u"w_fields"_s, u"f_fields"_s, u"fieldcommands_form.xml"_s);
    return handler;
}

LineEdit *lineEditNamed(FglForm *form, const QString &colName)
{
    // Searches at any depth below the form by column name. The result is null if the name is not
    // there, and the callers use it unchecked.
    for (LineEdit *field : form->findChildren<LineEdit *>()) {
        if (field->colName == colName)
            return field;
    }
    return nullptr;
}

Fgl::Event queuedEvent(const QString &id)
{
    // Only the id is filled in; the tests compare ids or check for an empty queue.
    Fgl::Event event;
    event.id = id;
    return event;
}

} // namespace

// Qt Test calls init() and cleanup() around each function, and for functions with a _data slot
// around each row, so rows don't see each other's windows or toasts.
class TestDialogCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messageBox_data();
    void messageBox();
    void messageBoxOutlivedByItsProgramSendsNothing();
    void prompt_data();
    void prompt();
    void oneLineReply_data();
    void oneLineReply();
    void error_data();
    void error();
    void messageOfThePlaceholderGoesToTheActiveForm();
    void messageOfThePlaceholderGoesToTheFormOfTheActiveWindow();
    void innerStatementParksTheOuterOne();
    void freeForgetsTheStatementsEvents_data();
    void freeForgetsTheStatementsEvents();
    void inputSwitchTakesAndGivesBackFocusPolicies();

private:
    // Installed by address, so it has to outlive the span between init() and cleanup(); as a
    // member it does.
    TopLevelPlacement m_placement;
    FakeMainFrame *m_mainFrame = nullptr;
};

void TestDialogCommands::init()
{
    WindowPlacement::install(&m_placement);
    m_mainFrame = new FakeMainFrame;
}

void TestDialogCommands::cleanup()
{
    // The destructor also withdraws the main frame link, so this is the counterpart of the new in
    // init().
    delete m_mainFrame;
    m_mainFrame = nullptr;
    WindowPlacement::install(nullptr);
    // deleteLater instead of delete, because the list is a snapshot and the deletion of one window
    // may take another from it along.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    // Deferred deletions normally wait for the event loop. Forcing them here keeps
    // openQuestionBox() and openPrompt() from finding a window left over from the test before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The reply column is 1 where the program wants an answer and 0 where it wants none; click names
// the button the test presses.
void TestDialogCommands::messageBox_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("defaultWords");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("click");
    QTest::addColumn<QStringList>("expectedReplies");

    // The buttons are kept as plain integers, so a set is their bitwise or and a row compares
    // directly with the box.
    const auto yes = int(QMessageBox::Yes), no = int(QMessageBox::No), abort = int(QMessageBox::Abort),
               retry = int(QMessageBox::Retry), ok = int(QMessageBox::Ok);
    // The button words are split by a comma here and by a blank in the next row; case does not
    // matter in either. The user clicks Yes against the default No, so the reply must name the
    // clicked button.
    QTest::newRow("yes,no with no as default")
        << u"yes,no"_s << u"no"_s << u"question"_s << 1 << (yes | no) << no << int(QMessageBox::Question)
        << yes << QStringList{u"<TRIGGERED ID=\"YES\" ENVELOPEID=\"42\"/>"_s};
    QTest::newRow("retry default, error logo")
        << u"Abort Retry"_s << u"Retry"_s << u"error"_s << 1 << (abort | retry) << retry
        << int(QMessageBox::Critical) << retry
        << QStringList{u"<TRIGGERED ID=\"RETRY\" ENVELOPEID=\"42\"/>"_s};
    // Cancel is a default word without a button in the box, and Retry after it becomes the
    // default. A logo word that is not known leaves the box without an icon.
    QTest::newRow("last default word wins, unknown logo")
        << u"Abort Retry"_s << u"Cancel Retry"_s << u"Warn"_s << 1 << (abort | retry) << retry
        << int(QMessageBox::NoIcon) << abort << QStringList{u"<TRIGGERED ID=\"ABORT\" ENVELOPEID=\"42\"/>"_s};
    // The box still gets a button and can be closed, but without default words none is
    // preselected.
    QTest::newRow("NONE holds NO, reply 0 sends nothing")
        << u"NONE"_s << QString() << u"Warning"_s << 0 << no << int(QMessageBox::NoButton)
        << int(QMessageBox::Warning) << no << QStringList();
    QTest::newRow("ok without reply") << u"Ok"_s << u"ok"_s << u"info"_s << 0 << ok << ok
                                      << int(QMessageBox::Information) << ok << QStringList();
}

void TestDialogCommands::messageBox()
{
    QFETCH(QString, buttons);
    QFETCH(QString, defaultWords);
    QFETCH(QString, logo);
    QFETCH(int, reply);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedDefault);
    QFETCH(int, expectedIcon);
    QFETCH(int, click);
    QFETCH(QStringList, expectedReplies);

    const auto handler = startProgram();
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);

    // The starting values can't be mistaken for a result: NoButton and NoIcon are both 0, which is
    // a valid expectation, so default and icon start at -1.
    int shownButtons = 0;
    int shownDefault = -1;
    int shownIcon = -1;
    QString shownTitle;
    QString shownText;
    // Set up before MsgBox, which returns only after the box has closed. The locals captured by
    // reference are therefore still alive when the work runs.
    whenQuestionBoxOpens([&](QuestionBox *box) {
        shownButtons = int(box->standardButtons());
        QPushButton *defaultButton = box->defaultButton();
        // A box without a default button returns null, which is mapped to NoButton to match the
        // data rows.
        shownDefault = defaultButton ? int(box->standardButton(defaultButton)) : int(QMessageBox::NoButton);
        shownIcon = int(box->icon());
        // The first argument of MsgBox appears as the main text and the second as the informative
        // text below it.
        shownTitle = box->text();
        shownText = box->informativeText();
        // The click ends the modal loop and lets MsgBox return.
        box->button(QMessageBox::StandardButton(click))->click();
    });
    handler->MsgBox(u"Frage"_s, u"Speichern?"_s, logo, buttons, defaultWords, reply);

    QCOMPARE(shownButtons, expectedButtons);
    QCOMPARE(shownDefault, expectedDefault);
    QCOMPARE(shownIcon, expectedIcon);
    QCOMPARE(shownTitle, u"Frage"_s);
    QCOMPARE(shownText, u"Speichern?"_s);
    QStringList sent;
    // The replies are gathered without waiting, so they must have been sent by the time MsgBox
    // returned.
    for (const QList<QVariant> &arguments : std::as_const(replies))
        sent.append(arguments.at(0).toString());
    QCOMPARE(sent, expectedReplies);
}

void TestDialogCommands::messageBoxOutlivedByItsProgramSendsNothing()
{
    // The program stops while its question is open: the controller goes, the box closes, nothing crashes.
    ScreenHandler *handler = startProgram().release();
    // release() gives up ownership, so that the work below can delete the handler without a second
    // deletion at the end of the test. The QPointer shows that it has really gone.
    QPointer<ScreenHandler> alive(handler);
    QSignalSpy replies(handler, &ScreenHandler::fglFormResponse);
    // Deletes the handler while its own MsgBox call is still on the stack. Once the modal loop
    // ends, MsgBox must not touch a member or send a reply.
    whenQuestionBoxOpens([&](QuestionBox *) { delete handler; });
    handler->MsgBox(u"Frage"_s, u"Speichern?"_s, u"question"_s, u"yes,no"_s, u"no"_s, 1);
    QVERIFY(!alive);
    QVERIFY(!openQuestionBox());
    QCOMPARE(replies.count(), 0);
}

void TestDialogCommands::prompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedReply");

    // Unlike the message box replies, those of a prompt carry no ENVELOPEID.
    QTest::newRow("value and Return")
        << u"7"_s << int(Qt::Key_Return) << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>7</SV></SVS></TRIGGERED>"_s;
    // Enter on the keypad accepts just as Return does.
    QTest::newRow("markup is escaped")
        << u"a<b&c"_s << int(Qt::Key_Enter)
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>a&lt;b&amp;c</SV></SVS></TRIGGERED>"_s;
    // The typed 7 is dropped: an interrupt carries no value.
    QTest::newRow("Escape interrupts") << u"7"_s << int(Qt::Key_Escape) << u"<TRIGGERED ID=\"INTERRUPT\"/>"_s;
}

void TestDialogCommands::prompt()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, expectedReply);

    // Without a window of its own the answer goes out at once.
    ScreenHandler handler;
    // This handler is built directly instead of through startProgram(), which is what leaves it
    // without a window.
    handler.setIdentity(kProgramId, kProgramPid);
    QSignalSpy replies(&handler, &ScreenHandler::fglFormResponse);

    handler.createPrompt(u"Nr:"_s, 0, 0, QString());
    Prompt *prompt = openPrompt();
    QVERIFY(prompt);
    QCOMPARE(handler.prompt(), prompt);

    // The text goes to the input line, but the closing key to the prompt itself, since that is
    // where the answer is decided.
    QTest::keyClicks(prompt->inputLine(), typed);
    QTest::keyClick(prompt, Qt::Key(key));

    // Exactly one reply, already sent when the key press returns.
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(0).toString(), expectedReply);
    // The prompt disappears through the event loop, later than its reply, hence the poll.
    QTRY_VERIFY(!handler.prompt());
}

void TestDialogCommands::oneLineReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");

    // Line breaks and indentation between the elements are dropped; they carry no value.
    QTest::newRow("indented document")
        << u"<TRIGGERED ID=\"ACCEPT\">\n <SVS>\n  <SV>7</SV>\n </SVS>\n</TRIGGERED>\n"_s
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>7</SV></SVS></TRIGGERED>"_s;
    // A break inside a value has to survive: "a\nb" becomes a&#x0A;b, which an XML reader turns
    // back into a line break.
    QTest::newRow("line break in a value")
        << u"<TRIGGERED ID=\"ACCEPT\">\n <SVS>\n  <SV>a\nb</SV>\n </SVS>\n</TRIGGERED>"_s
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>a&#x0A;b</SV></SVS></TRIGGERED>"_s;
    // Text that does not parse as a document keeps its characters, and its line break is written
    // as the same reference, so the result still fits on one line.
    QTest::newRow("not a document") << u"<TRIGGERED\nID="_s << u"<TRIGGERED&#x0A;ID="_s;
}

void TestDialogCommands::oneLineReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    // The :: is needed because the test slot has the same name and would hide the free function
    // inside the class.
    QCOMPARE(::oneLineReply(reply), expected);
}

void TestDialogCommands::error_data()
{
    QTest::addColumn<bool>("formVisible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QStringList>("expectedToasts");

    // The text is put in bold with a leading blank, and a toast must not appear as well.
    QTest::newRow("visible form: bold on the status bar")
        << true << u"Kunde fehlt"_s << u"<strong> Kunde fehlt</strong>"_s << QStringList();
    // Markup in the message is escaped before the bold tags are put around it, so the user reads
    // the tags as text.
    QTest::newRow("markup shown literally")
        << true << u"<b>a & b</b>"_s << u"<strong> &lt;b&gt;a &amp; b&lt;/b&gt;</strong>"_s << QStringList();
    // A status bar nobody can see is of no use, so the message becomes a toast of type 2 for 5000
    // ms, with < escaped as on the status bar.
    QTest::newRow("hidden form: warning toast")
        << false << u"a < b"_s << QString() << QStringList{u"a &lt; b|2|5000"_s};
    QTest::newRow("empty text: nothing") << true << QString() << QString() << QStringList();
}

void TestDialogCommands::error()
{
    QFETCH(bool, formVisible);
    QFETCH(QString, text);
    QFETCH(QString, expectedStatus);
    QFETCH(QStringList, expectedToasts);

    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    QVERIFY(form);
    // The created window stays hidden unless the row asks for it, and this alone decides between
    // status bar and toast.
    if (formVisible) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    handler->displayError(text);
    // Lets pending events run, so that a toast or status text delivered late is counted too.
    QCoreApplication::processEvents();

    // Both places are checked in each row, so a message shown twice or in the wrong place fails.
    QCOMPARE(form->formStatusBar()->messageLabel()->text(), expectedStatus);
    QCOMPARE(m_mainFrame->toasts, expectedToasts);
}

// Forms hosted as tabs (or sub-windows) of another window: the message goes to the form the user works in.
void TestDialogCommands::messageOfThePlaceholderGoesToTheFormOfTheActiveWindow()
{
    const auto handler = startProgram();
    // The host owns the three forms once they get it as parent, and takes them along at the end of
    // the function.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *hiddenTab = new FglForm(u"w_hidden"_s);
    auto *shownTab = new FglForm(u"w_shown"_s);
    auto *focusedTab = new FglForm(u"w_focused"_s);
    for (FglForm *tab : {hiddenTab, shownTab, focusedTab}) {
        // As Qt::Widget a form is embedded in the host instead of being a window of its own, so
        // the active window is the host and not a form.
        tab->setParent(&host, Qt::Widget);
        layout->addWidget(tab);
    }
    auto *field = new QLineEdit(focusedTab);
    // An explicitly hidden child stays hidden when its parent is shown. It comes first in the
    // layout, so taking simply the first form would pick the wrong one.
    hiddenTab->hide();
    host.show();
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));

    // Without a focus in a form: the first form shown.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Showing and activating the host may already have put the focus somewhere, and that would
    // decide the target.
    QVERIFY(!QApplication::focusWidget());
    handler->displayMessage(u"Erster"_s);
    QCOMPARE(shownTab->formStatusBar()->messageLabel()->text(), u" Erster"_s);
    QVERIFY(hiddenTab->formStatusBar()->messageLabel()->text().isEmpty());

    // The form that holds the focus.
    field->setFocus();
    // Focus may arrive late, and the message must not be sent before it has.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    handler->displayMessage(u"Zweiter"_s);
    QCOMPARE(focusedTab->formStatusBar()->messageLabel()->text(), u" Zweiter"_s);
    // The earlier message stays where it was; only the form with the focus gets the new one.
    QCOMPARE(shownTab->formStatusBar()->messageLabel()->text(), u" Erster"_s);
    // The program's own current form, which was never opened for the user, stays empty.
    QVERIFY(handler->currentForm()->formStatusBar()->messageLabel()->text().isEmpty());
}

void TestDialogCommands::messageOfThePlaceholderGoesToTheActiveForm()
{
    const auto handler = startProgram();
    // This form does not belong to the handler; being the active window is enough to receive the
    // message.
    const auto other = std::make_unique<FglForm>(u"w_other"_s);
    other->show();
    QApplication::setActiveWindow(other.get());
    QVERIFY(QTest::qWaitForWindowActive(other.get()));

    handler->displayMessage(u"Bitte warten"_s);
    QCOMPARE(other->formStatusBar()->messageLabel()->text(), u" Bitte warten"_s);
    QVERIFY(handler->currentForm()->formStatusBar()->messageLabel()->text().isEmpty());

    // No form window active: the message is dropped.
    other->hide();
    QApplication::setActiveWindow(nullptr);
    handler->displayMessage(u"verloren"_s);
    // The old text is still there, so the second message neither reached the hidden form nor
    // cleared it.
    QCOMPARE(other->formStatusBar()->messageLabel()->text(), u" Bitte warten"_s);
}

// An ON KEY block of an INPUT runs a DISPLAY ARRAY: the INPUT's fields and queued events wait until it
// ends, then the INPUT goes on where it was.
void TestDialogCommands::innerStatementParksTheOuterOne()
{
    const auto handler = programWithFields();
    FglForm *form = handler->currentForm();
    LineEdit *custNo = lineEditNamed(form, u"cust_no"_s);
    LineEdit *custName = lineEditNamed(form, u"cust_name"_s);
    // The outer statement runs at level 0 and the one started inside it at level 1; the last
    // argument carries the level.
    handler->setFormOpts(u"INPUT"_s, true, 0);
    handler->setFieldEnabled(u"cust_no"_s, true, false, 0);
    handler->setFieldEnabled(u"cust_name"_s, true, false, 0);
    // Kept for comparing identity: after the inner statement the very same context must be back,
    // not a new one like it.
    Context *outer = handler->getCurrentContext();
    // Put into the queue by hand to stand for an event still unhandled when the inner statement
    // starts.
    form->eventQueue.append(queuedEvent(u"31"_s));

    handler->setFormOpts(u"DISPLAYARRAY"_s, true, 1);
    QCOMPARE(form->currentMode(), int(Context::DisplayArray));
    QVERIFY(handler->getCurrentContext() != outer);
    // The event is set aside, not lost: it may not be handled by the inner statement, and it is
    // back in the queue after it.
    QVERIFY(form->eventQueue.isEmpty());
    QVERIFY(!custNo->isEnabled() && !custName->isEnabled());

    // The statement is ended as DISPLAY although it began as DISPLAYARRAY; the end still has to
    // find the inner one.
    handler->setFormOpts(u"DISPLAY"_s, false, 1);
    QCOMPARE(form->currentMode(), int(Context::Input));
    QCOMPARE(handler->getCurrentContext(), outer);
    // The form and the handler each answer for the current context, and both must be back at the
    // outer one.
    QCOMPARE(form->context(), outer);
    QCOMPARE(queuedEventIds(*form), QStringList{u"31"_s});
    QVERIFY(custNo->isEnabled() && custName->isEnabled());

    // Ending the outermost statement leaves mode 0 and no context, and event 31 is dropped with
    // it, for nobody is left to handle it.
    handler->setFormOpts(u"INPUT"_s, false, 0);
    QCOMPARE(form->currentMode(), 0);
    QVERIFY(!handler->getCurrentContext());
    QVERIFY(form->eventQueue.isEmpty());
}

void TestDialogCommands::freeForgetsTheStatementsEvents_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("mode"); // the form's state afterwards
    // Only the type that matches the running statement resets the mode to 0; the other rows leave
    // the input running, but the events are forgotten in all of them.
    QTest::newRow("INPUT ends the input") << u"INPUT"_s << 0;
    QTest::newRow("MENU without a menu leaves the input") << u"MENU"_s << int(Context::Input);
    QTest::newRow("PROMPT") << u"PROMPT"_s << int(Context::Input);
    QTest::newRow("name outside the table") << u"SOMETHING"_s << int(Context::Input);
}

void TestDialogCommands::freeForgetsTheStatementsEvents()
{
    QFETCH(QString, type);
    QFETCH(int, mode);

    const auto handler = programWithFields();
    FglForm *form = handler->currentForm();
    handler->setFormOpts(u"INPUT"_s, true, 0);
    handler->setFieldEnabled(u"cust_no"_s, true, false, 0);
    // Event 5 is registered for the field and then also queued, so both lists have something to
    // lose.
    handler->setEvent(u"AFTER_FIELD_EVENT"_s, u"cust_no"_s, u"5"_s);
    form->eventQueue.append(queuedEvent(u"5"_s));
    // The prompt is open in each row, to show which type closes it and which ones leave it alone.
    handler->createPrompt(u"Nr:"_s, 0, 0, QString());
    QPointer<QWidget> prompt = openPrompt();
    QVERIFY(prompt);

    handler->free(type);
    QCOMPARE(form->currentMode(), mode);
    QVERIFY(form->eventQueue.isEmpty());
    QVERIFY(form->registeredEvents.isEmpty());
    // FREE never touches the contexts; only FREE PROMPT ends the prompt.
    QVERIFY(handler->getCurrentContext());
    // A prompt only marked for deletion would still look alive through the QPointer; after this
    // call the null check is conclusive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(prompt.isNull(), type == u"PROMPT"_s);
}

// Input switched off while the program works: the window stays enabled (the keyboard focus stays where
// it is), the statement's fields take no focus, and switching on gives back exactly the old policies.
void TestDialogCommands::inputSwitchTakesAndGivesBackFocusPolicies()
{
    const auto handler = programWithFields();
    FglForm *form = handler->currentForm();
    LineEdit *custNo = lineEditNamed(form, u"cust_no"_s);
    LineEdit *custName = lineEditNamed(form, u"cust_name"_s);
    // Set by hand, so that the test knows this field's policy while the other's is merely read. A
    // restore that wrote one fixed policy to both fields could be noticed.
    custName->setFocusPolicy(Qt::ClickFocus);
    const Qt::FocusPolicy custNoPolicy = custNo->focusPolicy();
    handler->setFormOpts(u"INPUT"_s, true, 0);
    handler->setFieldEnabled(u"cust_no"_s, true, false, 0);
    handler->setFieldEnabled(u"cust_name"_s, true, false, 0);

    handler->setUpdatesEnabled(false);
    // If the second call saved again, it would save NoFocus, and switching on would leave the
    // fields out of reach of the keyboard.
    handler->setUpdatesEnabled(false); // twice keeps the first saved policy
    QVERIFY(form->isEnabled());
    QCOMPARE(custNo->focusPolicy(), Qt::NoFocus);
    QCOMPARE(custName->focusPolicy(), Qt::NoFocus);

    handler->setUpdatesEnabled(true);
    QCOMPARE(custNo->focusPolicy(), custNoPolicy);
    QCOMPARE(custName->focusPolicy(), Qt::ClickFocus);
    // The saved policy is removed after the restore, so the next switch-off stores the policy
    // valid at that time and not an old one.
    QVERIFY(!custName->property("nyxSavedFocusPolicy").isValid());
    QVERIFY(custNo->isEnabled() && custName->isEnabled());
}

QTEST_MAIN(TestDialogCommands)
#include "tst_dialogcommands.moc"
