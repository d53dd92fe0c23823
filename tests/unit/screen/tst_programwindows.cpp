/*
 * Drives ScreenHandler controllers with the commands a program sends, such as createWindow(),
 * handleXMLForm(), displayForm(), waitForEvent() and closeWindow(), and checks the resulting
 * FglForm windows, counters and replies. A RecordingPlacement is installed around the tests, so
 * they can compare the order of placement calls as well as what is visible. The tests share
 * process-wide state, namely the placement, the ScreenHandlerList, the main frame link and the
 * top-level widgets, and cleanup() clears what a test leaves behind. Controllers and windows are
 * partly destroyed through the event loop, so tests watch them with QPointer and wait with the
 * QTRY macros.
 */
#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/screenhandler.h"
#include "screen/util/windowcentring.h"
#include "widgets/actions/toolbar.h"
#include "widgets/dialog/dialog.h"
#include "widgets/fields/lineedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "windows/placement/toplevelplacement.h"

#include "replyrecorder.h"
#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Name of the placeholder window as it appears in forms() and in the recorded placement calls. The
// window mark test also passes it to createWindow() to build the usual start of a program by hand.
const QString kPlaceholder = u"dummy_korvel"_s;

// The top-level placement, with a record of what the controllers asked of it.
class RecordingPlacement : public TopLevelPlacement
{
public:
    // A verb and a window name for each recorded call, in call order, for example "placed w_cust".
    // Tests that care only about a later step clear the list or skip its first entries.
    QStringList calls;

    // The entry is written before the base class acts, so any call made from inside the base class
    // is listed after its cause. Because the real placement still runs, tests can check visibility
    // and not only the list.
    void formCreated(QWidget *form, QObject *controller) override
    {
        calls.append(u"created "_s + windowName(form));
        TopLevelPlacement::formCreated(form, controller);
    }
    void formDisplayed(QWidget *form) override
    {
        calls.append(u"displayed "_s + windowName(form));
        TopLevelPlacement::formDisplayed(form);
    }
    void forceClose(QWidget *form) override
    {
        calls.append(u"closed "_s + windowName(form));
        TopLevelPlacement::forceClose(form);
    }
    void placeForm(QWidget *form, QObject *controller, bool maximised) override
    {
        calls.append(u"placed "_s + windowName(form));
        TopLevelPlacement::placeForm(form, controller, maximised);
    }
    void bringToFront(QWidget *form) override
    {
        calls.append(u"front "_s + windowName(form));
        TopLevelPlacement::bringToFront(form);
    }
    // Does not forward to the base class, unlike the other overrides. The entry carries the
    // company id instead of a window name, as in "training T100".
    void setTrainingMode(const QString &companyId) override { calls.append(u"training "_s + companyId); }

private:
    // Gives "?" for a widget that is not an FglForm, and also for null, since qobject_cast returns
    // null for both.
    static QString windowName(QWidget *form)
    {
        auto *fglForm = qobject_cast<FglForm *>(form);
        return fglForm ? fglForm->windowName : u"?"_s;
    }
};

// The main window as the controllers reach it: deletes a controller as MainFrame::deleteScreenHandler does.
class FakeMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    // The link is process-wide, so only one instance may live at a time. The destructor resets it
    // so that nothing reaches a destroyed object through it in a later test.
    FakeMainFrame() { MainFrameLink::set(this); }
    ~FakeMainFrame() override { MainFrameLink::set(nullptr); }

    void requestScreenHandler(int, int) override {}
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return u"tester"_s; }

    // Deletion requests as "id/pid", noted even when no controller is found. A test that expects
    // exactly one entry therefore also notices a repeated request.
    QStringList deletions;

public Q_SLOTS:
    void deleteScreenHandler(int id, int pid)
    {
        deletions.append(u"%1/%2"_s.arg(id).arg(pid));
        auto *handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(id, pid));
        if (!handler)
            return;
        // Taking the controller off the list first means later lookups by id and pid no longer
        // find it while it is being taken down.
        ScreenHandlerList::remove(handler);
        handler->closeAllWindows();
        // The object stays alive until control returns to the event loop, so a method of the
        // controller that is still on the call stack can finish.
        handler->deleteLater();
    }
};

// A program as the protocol engine starts it: the placeholder window first.
std::unique_ptr<ScreenHandler> startProgram(int id, int pid)
{
    return startedScreenProgram(id, pid);
}

// Keeps the order of forms(), which is creation order with the placeholder in front, so tests can
// compare survivors and their order in one step.
QStringList windowNames(const ScreenHandler &handler)
{
    QStringList names;
    for (const FglForm *form : handler.forms())
        names.append(form->windowName);
    return names;
}

// Searches the application's top-level widgets by exact title and skips hidden dialogs, so a
// report that was built but not shown counts as missing. Returns null if there is none; the caller
// does not own the dialog.
Dialog *visibleReport(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    }
    return nullptr;
}

// The tests do not empty this directory, so files of earlier runs may be in it. Callers take the
// list before the failure and compare with it afterwards.
QStringList pendingIncidentFiles()
{
    return QDir(NYX::pendingIncidentDir()).entryList({u"programfatal_*.log"_s}, QDir::Files);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well, so rows of one test do not see
// each other's windows or controllers.
class TestProgramWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placeholderIsHiddenAndNotCounted();
    void windowStyle_data();
    void windowStyle();
    void secondWindowCarriesTheMainWindowMark_data();
    void secondWindowCarriesTheMainWindowMark();
    void interfaceTextTitlesNewWindows();
    void closeWindow_data();
    void closeWindow();
    void closeAllWindowsLeavesNothing();
    void stopReply();
    void formOfAWindowCommandIsShownAtTheFirstWait();
    void openFormIsLaidOutByDisplayForm();
    void unknownFormEndsOnlyItsProgram();
    void fatalErrorEndsOnlyItsProgram();
    void activeWindowMakesTheWindowCurrent();
    void titleWithTrainingCompany_data();
    void titleWithTrainingCompany();
    void programNameLosesItsPathPrefix();
    void tabsAreRenamedInTheCurrentWindow();
    void focusReturnsToTheFieldOnlyInInputStates_data();
    void focusReturnsToTheFieldOnlyInInputStates();
    void visibleFamilyWindow_data();
    void visibleFamilyWindow();
    void centreOverParent_data();
    void centreOverParent();

private:
    // Installed by pointer, so it has to outlive the installation. As a member of the test object
    // it does, and init() only has to empty its record.
    RecordingPlacement m_placement;
};

void TestProgramWindows::init()
{
    m_placement.calls.clear();
    WindowPlacement::install(&m_placement);
}

void TestProgramWindows::cleanup()
{
    WindowPlacement::install(nullptr);
    // Reaches controllers no test object owns, such as those given up with release(). An entry
    // whose controller is already gone yields null, which delete accepts.
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries())
        delete entry.controller.data();
    // Deleting one window can destroy others, so the list is gathered first and held in QPointers,
    // where a destroyed window reads as null. Windows with a parent are left out because the
    // parent deletes them.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget())
            windows.append(widget);
    }
    for (const QPointer<QWidget> &window : std::as_const(windows))
        delete window.data();
    // Carries out deletions still queued by deleteLater(), so that none of them runs in the middle
    // of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window counter is a zero-based index that leaves the placeholder out. With only the
// placeholder open it is -1, although forms() has one entry, and the first real window makes it 0.
void TestProgramWindows::placeholderIsHiddenAndNotCounted()
{
    const auto handler = startProgram(7, 700);
    FglForm *placeholder = handler->currentForm();
    QVERIFY(placeholder);
    QVERIFY(placeholder->isPlaceholder);
    QCOMPARE(handler->placeholderForm(), placeholder);
    QVERIFY(placeholder->isHidden());
    QCOMPARE(handler->getCurrWindow(), -1);
    QCOMPARE(handler->getCurrForm(), -1);

    // Waiting for input shows no placeholder.
    handler->waitForEvent();
    QVERIFY(!placeholder->isVisible());
    // The full comparison also shows that the wait led to no "placed" or "displayed" call for the
    // placeholder.
    QCOMPARE(m_placement.calls, QStringList{u"created dummy_korvel"_s});

    handler->createWindow(u"w_first"_s);
    QCOMPARE(handler->getCurrWindow(), 0);
    // Opening a window disables the one that was current before, and the placeholder is no
    // exception.
    QVERIFY(!placeholder->isEnabled());
}

// An empty style is stored as "default", and other names are stored as given. Only "dialog" ties
// the new window to the current one, and only if there is a current one.
void TestProgramWindows::windowStyle_data()
{
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("childOfCurrent");
    QTest::newRow("empty") << true << QString() << u"default"_s << false;
    QTest::newRow("dialog over a window") << true << u"dialog"_s << u"dialog"_s << true;
    QTest::newRow("dialog without a window") << false << u"dialog"_s << u"dialog"_s << false;
    QTest::newRow("other") << true << u"menu"_s << u"menu"_s << false;
}

void TestProgramWindows::windowStyle()
{
    QFETCH(bool, withCurrent);
    QFETCH(QString, style);
    QFETCH(QString, property);
    QFETCH(bool, childOfCurrent);

    // Built without startProgram(), so no placeholder exists. In the row without a window
    // currentForm() is therefore null and the dialog has nothing to be a child of.
    ScreenHandler handler;
    if (withCurrent)
        handler.createWindow(u"w_base"_s);
    FglForm *base = handler.currentForm();
    handler.createWindow(u"w_new"_s, style);
    FglForm *form = handler.currentForm();
    QVERIFY(form && form != base);
    QCOMPARE(form->property("style").toString(), property);
    QCOMPARE(form->parentWidget(), childOfCurrent ? base : nullptr);
    // A widget with a parent is normally embedded in it. This makes sure the dialog is still a
    // window of its own when it is a child of the current form.
    QVERIFY(form->isWindow());
    // The stay-on-top flag follows the style alone, so the dialog without a parent has it too.
    QCOMPARE(bool(form->windowFlags() & Qt::WindowStaysOnTopHint), style == u"dialog"_s);
    if (base)
        QVERIFY(!base->isEnabled());
}

// The mark goes by position: the second window created gets it, whatever the first one is called.
// With w_one, w_two and w_three and no placeholder, w_two is marked; a third window does not move
// the mark.
void TestProgramWindows::secondWindowCarriesTheMainWindowMark_data()
{
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QList<bool>>("marks");
    QTest::newRow("placeholder first") << QStringList{kPlaceholder, u"w_main"_s} << QList<bool>{false, true};
    QTest::newRow("third window") << QStringList{kPlaceholder, u"w_main"_s, u"w_detail"_s}
                                  << QList<bool>{false, true, false};
    QTest::newRow("no placeholder") << QStringList{u"w_one"_s, u"w_two"_s, u"w_three"_s}
                                    << QList<bool>{false, true, false};
}

void TestProgramWindows::secondWindowCarriesTheMainWindowMark()
{
    QFETCH(QStringList, windows);
    QFETCH(QList<bool>, marks);
    ScreenHandler handler;
    for (const QString &name : windows)
        handler.createWindow(name);
    QList<bool> actual;
    for (const FglForm *form : handler.forms())
        actual.append(form->mainWindowMark);
    QCOMPARE(actual, marks);
}

// A window created after setInterfaceText() has the title at once, so a plain comparison is
// enough. For w_before, at index 1 behind the placeholder, the test has to let events run. In both
// cases only the title changes and windowName stays, since commands address windows by that name.
void TestProgramWindows::interfaceTextTitlesNewWindows()
{
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_before"_s);
    handler->setInterfaceText(u"Kundenstamm"_s);
    handler->createWindow(u"w_kunde"_s);
    FglForm *form = handler->currentForm();
    QCOMPARE(form->windowTitle(), u"Kundenstamm"_s);
    QCOMPARE(form->windowName, u"w_kunde"_s);
    // The windows that were already open take the text too, through the event loop.
    FglForm *before = handler->forms().at(1);
    QTRY_COMPARE(before->windowTitle(), u"Kundenstamm"_s);
    QCOMPARE(before->windowName, u"w_before"_s);
}

void TestProgramWindows::closeWindow_data()
{
    QTest::addColumn<QString>("makeCurrent");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("not current") << u"w_c"_s << u"w_b"_s << u"w_c"_s
                                 << QStringList{kPlaceholder, u"w_a"_s, u"w_c"_s};
    // Closing the current w_b leaves w_a and w_c. The newest of them, w_c, becomes current, not
    // w_a, which was opened just before the closed one.
    QTest::newRow("current: the newest left")
        << u"w_b"_s << u"w_b"_s << u"w_c"_s << QStringList{kPlaceholder, u"w_a"_s, u"w_c"_s};
    QTest::newRow("current and newest")
        << u"w_c"_s << u"w_c"_s << u"w_b"_s << QStringList{kPlaceholder, u"w_a"_s, u"w_b"_s};
    // A name that matches no window changes neither the list nor the current window.
    QTest::newRow("unknown name") << u"w_c"_s << u"w_x"_s << u"w_c"_s
                                  << QStringList{kPlaceholder, u"w_a"_s, u"w_b"_s, u"w_c"_s};
}

void TestProgramWindows::closeWindow()
{
    QFETCH(QString, makeCurrent);
    QFETCH(QString, close);
    QFETCH(QString, current);
    QFETCH(QStringList, left);

    const auto handler = startProgram(1, 100);
    for (const QString &name : {u"w_a"_s, u"w_b"_s, u"w_c"_s})
        handler->createWindow(name);
    handler->activeWindow(makeCurrent);
    // Stays null in the row with the unknown name, which then skips the checks on the closed
    // window at the end.
    QPointer<FglForm> closing;
    for (FglForm *form : handler->forms()) {
        if (form->windowName == close)
            closing = form;
    }
    handler->closeWindow(close);

    QCOMPARE(windowNames(*handler), left);
    QCOMPARE(handler->currentWindowName(), current);
    QVERIFY(handler->currentForm()->isEnabled());
    // The expected list includes the placeholder and the counter starts at zero, hence minus two:
    // placeholder, w_a and w_c give 3 - 2 = 1.
    QCOMPARE(handler->getCurrWindow(), int(left.size()) - 2);
    // The closed window is hidden by the time closeWindow() returns, but its object may live on
    // until the event loop deletes it.
    if (closing) {
        QVERIFY(!closing->isVisible());
        QTRY_VERIFY(!closing);
    }
}

// Closing the last real window by name falls back to the placeholder, while closeAllWindows()
// takes the placeholder as well and leaves the controller without a current form.
void TestProgramWindows::closeAllWindowsLeavesNothing()
{
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_a"_s);
    handler->closeWindow(u"w_a"_s);
    // The last window gone, the placeholder is current again.
    QCOMPARE(handler->currentWindowName(), kPlaceholder);
    QCOMPARE(handler->getCurrWindow(), -1);

    handler->createWindow(u"w_b"_s);
    QPointer<FglForm> placeholder = handler->placeholderForm();
    handler->closeAllWindows();
    // The list is empty immediately, though the window objects may still await deletion. Code that
    // counts forms() thus does not depend on the event loop.
    QVERIFY(handler->forms().isEmpty());
    QCOMPARE(handler->getCurrWindow(), -1);
    QTRY_VERIFY(!placeholder);
    QVERIFY(!handler->currentForm());
}

// The stop reply has the fixed ID -999 and names the controller by its id, here 42, not by its pid
// 4200.
void TestProgramWindows::stopReply()
{
    const auto handler = startProgram(42, 4200);
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);
    handler->closeProgramm();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).at(0).toString(), u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"42\"/>"_s);

    // On an SSH tunnel the reply goes to the protocol handler directly.
    ReplyRecorder target;
    handler->setDirectReplyTarget(&target);
    handler->closeProgramm();
    // The signal count stays at 1 after the second stop, so a direct target replaces the signal
    // and the reply is not sent twice.
    QCOMPARE(replies.size(), 1);
    QCOMPARE(target.replies, QStringList{u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"42\"/>"_s});

    // Without a window no stop reply goes out.
    handler->closeAllWindows();
    QTRY_VERIFY(!handler->currentForm());
    handler->closeProgramm();
    QCOMPARE(target.replies.size(), 1);
}

// With true as the last argument, handleXMLForm() is given the window's name and lays the form out
// in that window straight away. The window stays hidden until the program first waits for input.
void TestProgramWindows::formOfAWindowCommandIsShownAtTheFirstWait()
{
    const QString formText = screenFixtureText(u"customer_form.xml"_s);
    QVERIFY(!formText.isEmpty());
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_cust"_s, QString(), 0, 0, 0, 0, u"f_cust"_s, u"1"_s);
    handler->handleXMLForm(u"w_cust"_s, formText, true);
    FglForm *form = handler->currentForm();
    QCOMPARE(form->formName(), u"f_cust"_s);
    QVERIFY(form->formElements());
    QVERIFY(!form->isVisible());

    const QList<QLineEdit *> edits = form->formElements()->findChildren<QLineEdit *>();
    QCOMPARE(edits.size(), 2);
    QStringList labels;
    for (const QLabel *label : form->formElements()->findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY2(labels.contains(u"Customer no."_s) && labels.contains(u"Customer name"_s),
             qPrintable(labels.join(u" | "_s)));

    // The spy starts after the layout, so it counts only what the waits emit: one windowCreated at
    // the first wait and none at the second.
    QSignalSpy created(handler.get(), &ScreenHandler::windowCreated);
    handler->waitForEvent();
    QVERIFY(form->isVisible());
    QCOMPARE(created.size(), 1);
    handler->waitForEvent();
    QCOMPARE(created.size(), 1);
    QVERIFY(!handler->placeholderForm()->isVisible());
    // A window shown by a wait is placed but has no "displayed" entry, unlike one filled by
    // displayForm().
    QCOMPARE(m_placement.calls,
             (QStringList{u"created dummy_korvel"_s, u"created w_cust"_s, u"placed w_cust"_s}));
}

// With false as the last argument, handleXMLForm() is given a form name and only registers the
// text. The window stays empty until displayForm() asks for that name, which also shows it without
// a wait.
void TestProgramWindows::openFormIsLaidOutByDisplayForm()
{
    const QString formText = screenFixtureText(u"customer_form.xml"_s);
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_cust"_s);
    handler->handleXMLForm(u"f_cust"_s, formText, false);
    FglForm *form = handler->currentForm();
    QVERIFY(!form->formElements());
    QVERIFY(handler->registeredForms().contains(u"f_cust"_s));

    handler->displayForm(u"f_cust"_s);
    QVERIFY(form->formElements());
    QCOMPARE(form->formElements()->findChildren<QLineEdit *>().size(), 2);
    QVERIFY(form->isVisible());
    // Skips the two "created" entries of the placeholder and w_cust.
    QCOMPARE(m_placement.calls.mid(2), (QStringList{u"placed w_cust"_s, u"displayed w_cust"_s}));
}

void TestProgramWindows::unknownFormEndsOnlyItsProgram()
{
    // Declared before the controllers so that it is destroyed after them, and the main frame link
    // stays valid for as long as they live.
    FakeMainFrame mainFrame;
    const QStringList before = pendingIncidentFiles();
    // Ownership is given up because the fake main frame deletes this controller. A unique_ptr
    // would delete it a second time.
    QPointer<ScreenHandler> failing = startProgram(5, 500).release();
    const auto other = startProgram(6, 600);
    other->createWindow(u"w_other"_s);
    other->handleXMLForm(u"f_other"_s, screenFixtureText(u"customer_form.xml"_s), true);
    other->waitForEvent();
    QPointer<FglForm> otherWindow = other->currentForm();

    failing->createWindow(u"w_fail"_s);
    QPointer<FglForm> failingWindow = failing->currentForm();
    // Registers f_00 to f_24. The report names the first 20, up to f_19, and sums up the rest as
    // "and 5 more", so f_20 must not appear. The two digits keep text order and number order the
    // same.
    for (int i = 0; i < 25; ++i)
        failing->handleXMLForm(u"f_%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"<Form/>"_s, false);
    QSignalSpy replies(failing.data(), &ScreenHandler::fglFormResponse);

    failing->displayForm(u"f_missing"_s);

    Dialog *report = visibleReport(u"Form not found"_s);
    QVERIFY(report);
    const QString text = report->messageLabel()->text();
    QVERIFY2(text.contains(u"Form 'f_missing' is not registered in this session."_s), qPrintable(text));
    QVERIFY(text.contains(u"Available forms (25)"_s));
    QVERIFY(text.contains(u"f_19"_s));
    QVERIFY(!text.contains(u"f_20"_s));
    QVERIFY(text.contains(u"\u2026 and 5 more"_s));
    // The failing program receives the ordinary stop reply, addressed by its id 5, so its side
    // ends as well.
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).at(0).toString(), u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"5\"/>"_s);

    // Commands that still arrive for the program are dropped.
    failing->createWindow(u"w_late"_s);
    // Zero even counts the windows that were open before the failure: they have already left the
    // list although the controller is not deleted yet.
    QCOMPARE(failing->forms().size(), 0);

    QTRY_VERIFY(!failing);
    QTRY_VERIFY(!failingWindow);
    QCOMPARE(mainFrame.deletions, QStringList{u"5/500"_s});
    // Exactly one incident file is added for the missing form.
    QCOMPARE(pendingIncidentFiles().size(), before.size() + 1);

    // The other program goes on.
    QVERIFY(otherWindow && otherWindow->isVisible());
    QCOMPARE(ScreenHandlerList::find(6, 600), other.get());
    // The report does not belong to the failed program's windows: it is still on screen after the
    // controller and its window are gone.
    QVERIFY(visibleReport(u"Form not found"_s));
}

void TestProgramWindows::fatalErrorEndsOnlyItsProgram()
{
    FakeMainFrame mainFrame;
    const QStringList before = pendingIncidentFiles();
    QPointer<ScreenHandler> failing = startProgram(5, 500).release();
    const auto other = startProgram(6, 600);
    other->createWindow(u"w_other"_s);
    other->waitForEvent();
    failing->createWindow(u"w_fail"_s);
    failing->waitForEvent();
    QPointer<FglForm> failingWindow = failing->currentForm();
    QVERIFY(failingWindow->isVisible());

    // The slot is looked up by name at run time, so name and argument types must match its
    // declaration. Being queued, it runs only once the wait below processes events. The first
    // argument becomes the title of the report, the second its text.
    QMetaObject::invokeMethod(failing.data(), "programFatalError", Qt::QueuedConnection,
                              Q_ARG(QString, u"Bad Id in Triggered"_s), Q_ARG(QString, u"report text"_s));
    QTRY_VERIFY(visibleReport(u"Bad Id in Triggered"_s));
    QCOMPARE(visibleReport(u"Bad Id in Triggered"_s)->messageLabel()->text(), u"report text"_s);
    QTRY_VERIFY(!failing);
    // Checked without waiting: once the controller is gone, its window has to be gone too.
    QVERIFY(!failingWindow);
    QCOMPARE(mainFrame.deletions, QStringList{u"5/500"_s});
    // The protocol engine files this incident itself.
    QCOMPARE(pendingIncidentFiles(), before);
    QVERIFY(other->currentForm()->isVisible());
}

// Activation enables the window, makes it current and brings it to the front. An unknown name
// leaves the current window alone and causes no placement call.
void TestProgramWindows::activeWindowMakesTheWindowCurrent()
{
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_a"_s);
    handler->createWindow(u"w_b"_s);
    FglForm *first = handler->forms().at(1);
    QVERIFY(!first->isEnabled());
    handler->activeWindow(u"w_a"_s);
    QCOMPARE(handler->currentForm(), first);
    QVERIFY(first->isEnabled());
    QCOMPARE(m_placement.calls.last(), u"front w_a"_s);

    const int calls = int(m_placement.calls.size());
    handler->activeWindow(u"w_unknown"_s);
    QCOMPARE(handler->currentForm(), first);
    QCOMPARE(m_placement.calls.size(), calls);
}

// The company is the trimmed text after the last " - ", and it counts as training if it starts
// with T or t. "Kunden - Haupt - T100" gives T100 and "Kunden - t7 " gives t7. "Training" has no
// separator and gives nothing, despite its first letter.
void TestProgramWindows::titleWithTrainingCompany_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("training");
    QTest::newRow("T") << u"Kunden - Haupt - T100"_s << u"T100"_s;
    QTest::newRow("lower-case t") << u"Kunden - t7 "_s << u"t7"_s;
    QTest::newRow("other company") << u"Kunden - A100"_s << QString();
    QTest::newRow("no company part") << u"Training"_s << QString();
    QTest::newRow("empty company part") << u"Kunden - "_s << QString();
}

void TestProgramWindows::titleWithTrainingCompany()
{
    QFETCH(QString, title);
    QFETCH(QString, training);
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_a"_s);
    // Drops the "created" entries, so the comparison below sees only what setting the title
    // causes.
    m_placement.calls.clear();
    handler->setWindowTitle(title);
    QCOMPARE(handler->currentForm()->windowTitle(), title);
    QCOMPARE(m_placement.calls, training.isEmpty() ? QStringList() : QStringList{u"training "_s + training});
}

void TestProgramWindows::programNameLosesItsPathPrefix()
{
    ScreenHandler handler;
    handler.setProgramName(u"./p_kunde.42r"_s);
    QCOMPARE(handler.programName(), u"p_kunde.42r"_s);
}

void TestProgramWindows::tabsAreRenamedInTheCurrentWindow()
{
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_a"_s);
    // The form owns the folder, and being its child is what puts the folder within reach of a
    // rename in the current window.
    auto *folder = new QTabWidget(handler->currentForm());
    folder->addTab(new QWidget, u"Adresse"_s);
    folder->addTab(new QWidget, u"Konto"_s);
    folder->addTab(new QWidget, u"Adresse"_s);
    // Tabs are matched by their text, not by position, and both tabs named "Adresse" are renamed.
    handler->setNewTabName(u"Adresse"_s, u"Anschrift"_s);
    QCOMPARE(folder->tabText(0), u"Anschrift"_s);
    QCOMPARE(folder->tabText(1), u"Konto"_s);
    QCOMPARE(folder->tabText(2), u"Anschrift"_s);
}

void TestProgramWindows::focusReturnsToTheFieldOnlyInInputStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("focused");
    QTest::newRow("INPUT") << int(FglForm::InputState) << true;
    QTest::newRow("CONSTRUCT") << int(FglForm::ConstructState) << true;
    QTest::newRow("MENU") << int(FglForm::MenuState) << false;
    QTest::newRow("DISPLAY ARRAY") << int(FglForm::DisplayArrayState) << false;
}

void TestProgramWindows::focusReturnsToTheFieldOnlyInInputStates()
{
    QFETCH(int, state);
    QFETCH(bool, focused);
    const auto handler = startProgram(1, 100);
    handler->createWindow(u"w_cust"_s);
    handler->handleXMLForm(u"w_cust"_s, screenFixtureText(u"customer_form.xml"_s), true);
    handler->waitForEvent();
    FglForm *form = handler->currentForm();
    const QList<QLineEdit *> edits = form->formElements()->findChildren<QLineEdit *>();
    QCOMPARE(edits.size(), 2);
    // The statement's context enables its fields.
    for (QLineEdit *edit : edits)
        edit->setEnabled(true);
    // Puts the focus on the other field first; otherwise a restore that does nothing could not be
    // told from one that works.
    edits.at(0)->setFocus();
    form->pushInteractionState(state);
    form->setCurrentFocus(edits.at(1));

    // The event queue takes ownership of the event. It is then delivered at once, and only for
    // this controller, so the result does not depend on other pending events.
    QCoreApplication::postEvent(handler.get(),
                                new QEvent(QEvent::Type(ScreenHandler::focusRestoreEventType)));
    QCoreApplication::sendPostedEvents(handler.get());
    // Asks the form for its focus child instead of calling hasFocus() on the field, which would
    // also need the window to be active on the desktop.
    QCOMPARE(form->focusWidget() == edits.at(1), focused);
}

// "link" tells how the two controllers are related and "shows" whose windows are visible. The
// search starts at the child: its own visible window wins over the parent's, and an empty result
// means no window was found.
void TestProgramWindows::visibleFamilyWindow_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("found");
    QTest::newRow("own window") << u"runParent"_s << u"child parent"_s << u"w_child"_s;
    QTest::newRow("run parent") << u"runParent"_s << u"parent"_s << u"w_parent"_s;
    QTest::newRow("origin handler") << u"origin"_s << u"parent"_s << u"w_parent"_s;
    QTest::newRow("reverse link") << u"reverse"_s << u"parent"_s << u"w_parent"_s;
    QTest::newRow("reverse link without RUN") << u"reverse-ended"_s << u"parent"_s << QString();
    QTest::newRow("nothing shown in a cycle") << u"cycle"_s << QString() << QString();
}

void TestProgramWindows::visibleFamilyWindow()
{
    QFETCH(QString, link);
    QFETCH(QString, shows);
    QFETCH(QString, found);
    const auto parent = startProgram(1, 100);
    const auto child = startProgram(2, 200);
    parent->createWindow(u"w_parent"_s);
    child->createWindow(u"w_child"_s);
    if (link == u"runParent"_s || link == u"cycle"_s)
        child->runParent = parent.get();
    if (link == u"origin"_s)
        child->containerParentFallback = parent.get();
    // Makes each controller the run parent of the other. With no window visible, the search has to
    // notice the circle and end instead of following it forever.
    if (link == u"cycle"_s)
        parent->runParent = child.get();
    // The reverse link is held by the parent: p_pid_p is the child's pid, 200. It counts only
    // while b_runinfo is set, so "reverse-ended" finds nothing although the pid matches.
    if (link.startsWith(u"reverse"_s)) {
        parent->p_pid_p = 200;
        parent->b_runinfo = link == u"reverse"_s;
    }
    if (shows.contains(u"parent"_s))
        parent->currentForm()->show();
    if (shows.contains(u"child"_s))
        child->currentForm()->show();

    QWidget *window = child->findVisibleFamilyWindow();
    const auto *form = qobject_cast<FglForm *>(window);
    QCOMPARE(form ? form->windowName : QString(), found);
}

void TestProgramWindows::centreOverParent_data()
{
    QTest::addColumn<QPoint>("parentAt");
    QTest::addColumn<bool>("centred");
    QTest::newRow("room around") << QPoint(100, 100) << true;
    // The point (-1, -1) is a marker, not a position. The test replaces it with one computed from
    // the screen, whose size is not known here.
    QTest::newRow("at the bottom right edge") << QPoint(-1, -1) << false;
}

void TestProgramWindows::centreOverParent()
{
    QFETCH(QPoint, parentAt);
    QFETCH(bool, centred);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.resize(300, 200);
    // The parent's corner lies 100 pixels left of and 50 above the screen's bottom right, so the
    // centre of this 300 by 200 window is off the screen. A widget centred there would be too, so
    // it has to be moved back inside and the centres differ.
    parent.move(parentAt == QPoint(-1, -1) ? available.bottomRight() - QPoint(100, 50) : parentAt);
    parent.show();
    QWidget widget;
    widget.resize(240, 160);
    widget.show();

    NYX::centreOverParent(&widget, &parent);
    const QRect placed = widget.frameGeometry();
    QVERIFY2(available.contains(placed), qPrintable(u"%1,%2"_s.arg(placed.x()).arg(placed.y())));
    QCOMPARE(placed.center() == parent.frameGeometry().center(), centred);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestProgramWindows)
#include "tst_programwindows.moc"
