/*
 * Drives a MainFrame with program requests, connection messages and quit requests, and reads the
 * outcome from the list of screen handlers, the windows on screen, the settings and the logs. In
 * most tests the process end is replaced by a function that notes the exit code, so that quitting
 * can be tested without leaving the process. Handlers, windows and settings outlive a single
 * frame, so init and cleanup put them back between tests. One test needs a real process end: it
 * starts this program again with an environment variable set, which main looks at before it
 * creates the application.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "core/startup/sessionmarker.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "protocol/seams/protocolmessages.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/quitrequest.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "shell/mainframe/mainframe.h"

#include "support/stderrcapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QErrorMessage>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The test that starts the child sets this variable and main reads it; its value picks the
// scenario.
constexpr char kScenarioVariable[] = "NYX_MAINFRAME_SCENARIO";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a log that was not written fails the check
    // of its contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString mdiLog()
{
    // Lines may still be waiting in the log writer, so they are written out before the file is
    // read.
    NYX::flushDiagnosticLogs();
    return QString::fromUtf8(readFile(NYX::writableTmpDir() + u"/mdi.log"_s));
}

// A program window as the registry sees it: a widget with its 4GL window name.
QWidget *programWindow(const QString &name, bool show = true)
{
    auto *window = new QLabel(name);
    // The object name carries the window name that decides whether a window is a dummy or a master
    // menu. The window has no parent, which makes it a top-level widget that cleanup finds and
    // deletes.
    window->setObjectName(name);
    if (show)
        window->show();
    return window;
}

// Boxes are told apart by their window title. Null means that none is open, which some tests
// expect.
QMessageBox *visibleBox(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

// Runs the child scenario "quit-with-program": listens on the port given, waits for one program and
// quits through closeNYX as the Yes button of the question does.
int runQuitScenario(int argc, char **argv)
{
    // Each way of failing has its own exit code: 3 when the port cannot be used, 4 or 5 when the
    // event loop returns. The parent process accepts only 0.
    QApplication app(argc, argv);
    NYX::writeSessionMarker();
    auto *frame = new MainFrame;
    if (!frame->listenToPort(qEnvironmentVariableIntValue("NYX_MAINFRAME_PORT")))
        return 3;
    // The program's request arrives through the event loop, so its state is polled from there and
    // not waited for in a blocking loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, frame, [frame] {
        // Once the program's placeholder window exists.
        const QList<ScreenHandler *> handlers = NYX::ProgramRegistry::screenHandlers();
        // The handler is listed before it has a window. Quitting in between would miss the case
        // under test, a started program that has to get its reply.
        if (!handlers.isEmpty() && handlers.first()->currForm())
            frame->closeNYX();
    });
    poll.start(20);
    return app.exec() == 0 ? 4 : 5; // closeNYX ends the process itself with 0
}

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void requestCreatesRegisteredController();
    void pendingRunParentOfModeTwoServesEveryNewProgram_data();
    void pendingRunParentOfModeTwoServesEveryNewProgram();
    void masterMenuIsNoActiveOrigin();
    void deleteRemovesControllerPromptAndWindows();
    void linkRunChildrenNeedsTheDot();
    void masterMenuHandler_data();
    void masterMenuHandler();
    void debugSwitchDefaultsToOn();
    void firstStartEmptiesSettingsIniOnce();
    void portInUseOffersQuit();
    void closeRequestedByTheClientMinimisesUntilTheLastProgramEnds();
    void connectionMessagesReachTheUser_data();
    void connectionMessagesReachTheUser();
    void quitAsksWhileProgramWindowsAreOpen_data();
    void quitAsksWhileProgramWindowsAreOpen();
    void quitWaitsForSettingsUpload();
    void stopRepliesReachTheProgramBeforeTheProcessEnds();

private:
    std::unique_ptr<MainFrame> makeFrame();
    // Empty as long as the frame has not asked for the end of the process, otherwise the exit code
    // it asked for.
    std::optional<int> m_endedWith;
};

void TestMainFrame::init()
{
    m_endedWith.reset();
    // Written out before the file is removed; otherwise lines of the previous test could land in
    // the new log and upset the counts.
    NYX::flushDiagnosticLogs();
    QFile::remove(NYX::writableTmpDir() + u"/mdi.log"_s);
    // Marks the first start as done, so that creating a frame does not empty the settings ini. The
    // test of the first start removes the mark again.
    NYX::writeLocalSetting(QString(), u"firstStartWithNewDesign"_s, u"1"_s);
    // The pending parent is static and in mode 2 is not used up, so it would reach the programs of
    // the next test.
    ScreenHandler::setPendingRunParent(nullptr, 0);
}

// Runs after the test function has returned, when its frame is already destroyed. The handlers
// that are left go first and the windows after them.
void TestMainFrame::cleanup()
{
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries())
        delete entry.controller.data();
    qDeleteAll(QApplication::topLevelWidgets());
}

std::unique_ptr<MainFrame> TestMainFrame::makeFrame()
{
    auto frame = std::make_unique<MainFrame>();
    // Without this replacement a successful quit would end the test program. The function writes
    // to the test object, so it has to be in place before a test asks to quit.
    frame->setProcessEnd([this](int code) { m_endedWith = code; });
    return frame;
}

void TestMainFrame::requestCreatesRegisteredController()
{
    const auto frame = makeFrame();
    // Creating the frame is enough to make it the one that MainFrameLink hands out.
    QCOMPARE(MainFrameLink::get(), frame.get());
    frame->requestScreenHandler(7, 4711);
    auto *handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(7, 4711));
    QVERIFY(handler);
    QCOMPARE(handler->id(), 7);
    QCOMPARE(handler->pid(), 4711);
    QCOMPARE(handler->thread(), QCoreApplication::instance()->thread());
    // Without a parent no object tree deletes the handler. It stays until deleteScreenHandler or
    // cleanup removes it.
    QVERIFY(!handler->parent());
    QVERIFY(mdiLog().contains(
        u"REQUEST new handler=0x%1 pid=7 processPid=4711 fallbackContainerParent=none"_s.arg(
            reinterpret_cast<quintptr>(handler), 0, 16)));
}

// In mode 2 programs 2 and 3 both get handler 1 as parent, and the log has two capture lines. In
// mode 1 program 2 uses the parent up, so program 3 gets none and there is one line.
void TestMainFrame::pendingRunParentOfModeTwoServesEveryNewProgram_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("secondGetsParent");
    QTest::newRow("mode 2 stays pending") << 2 << true;
    QTest::newRow("mode 1 serves one program") << 1 << false;
}

void TestMainFrame::pendingRunParentOfModeTwoServesEveryNewProgram()
{
    QFETCH(int, mode);
    QFETCH(bool, secondGetsParent);
    const auto frame = makeFrame();
    frame->requestScreenHandler(1, 100);
    auto *parent = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(1, 100));
    // The parent is given an ordinary window first; the last part of the test swaps it for a
    // dummy.
    parent->setCurrForm(programWindow(u"w_parent"_s));
    ScreenHandler::setPendingRunParent(parent, mode);

    frame->requestScreenHandler(2, 200);
    frame->requestScreenHandler(3, 300);
    auto *first = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(2, 200));
    auto *second = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(3, 300));
    QCOMPARE(first->runParent.data(), parent);
    QCOMPARE(first->containerParentFallback.data(), parent);
    QCOMPARE(first->m_runParentMode, mode);
    // The parent was set explicitly and not found through the focus, and the handler keeps the two
    // cases apart.
    QVERIFY(!first->runParentFromActiveOrigin);
    QCOMPARE(second->runParent.data() == parent, secondGetsParent);
    QCOMPARE(mdiLog().count(u"REQUEST captured runParent at construction"_s), secondGetsParent ? 2 : 1);
    QVERIFY(mdiLog().contains(u"parentProcessPid=100 mode=%1"_s.arg(mode)));

    // A dummy window never serves as run parent.
    ScreenHandler::setPendingRunParent(parent, 2);
    // Handler and mode are those of the case that worked above, so only the window's name can be
    // the reason for the refusal.
    parent->setCurrForm(programWindow(u"dummy_korvel"_s));
    frame->requestScreenHandler(4, 400);
    QVERIFY(!qobject_cast<ScreenHandler *>(ScreenHandlerList::find(4, 400))->runParent);
}

void TestMainFrame::masterMenuIsNoActiveOrigin()
{
    const auto frame = makeFrame();
    frame->requestScreenHandler(1, 100);
    auto *master = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(1, 100));
    // Set from the beginning, so that the first refusal is due to the master menu's window name
    // and not to a missing RUN mark.
    master->b_runinfo = true;
    QWidget *window = programWindow(u"w_master_menu"_s);
    master->setCurrForm(window);
    window->activateWindow();
    window->setFocus();
    // The origin is found through the keyboard focus, so the window has to be really active before
    // the next program is requested.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(NYX::ProgramRegistry::focusedScreenHandler(), master);

    frame->requestScreenHandler(2, 200);
    QVERIFY(!qobject_cast<ScreenHandler *>(ScreenHandlerList::find(2, 200))->runParent);
    QVERIFY(mdiLog().contains(u"REQUEST active origin skipped master handler=0x%1 processPid=100"_s.arg(
        reinterpret_cast<quintptr>(master), 0, 16)));

    // A focused program started by RUN is the origin of the next one.
    window->setObjectName(u"w_order"_s);
    frame->requestScreenHandler(3, 300);
    auto *child = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(3, 300));
    QCOMPARE(child->runParent.data(), master);
    QVERIFY(child->runParentFromActiveOrigin);
    QVERIFY(mdiLog().contains(u"REQUEST captured runParent via active-origin"_s));
}

void TestMainFrame::deleteRemovesControllerPromptAndWindows()
{
    const auto frame = makeFrame();
    frame->requestScreenHandler(5, 500);
    // These pointers turn null on deletion, which is how the end of the test sees that handler,
    // windows and prompt are gone and not just hidden.
    QPointer<ScreenHandler> handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(5, 500));
    QPointer<QWidget> older = programWindow(u"w_one"_s);
    QPointer<QWidget> newer = programWindow(u"w_two"_s);
    QPointer<QWidget> prompt = programWindow(u"prompt"_s);
    handler->setCurrForm(older);
    // The second call makes the first window no longer current. It still belongs to the program
    // and has to go with it.
    handler->setCurrForm(newer);
    handler->setPrompt(prompt);

    frame->deleteScreenHandler(5, 501); // no such pair
    // Each of the two calls has one number in common with the existing pair 5 and 500. Both
    // numbers have to match, so nothing is removed.
    frame->deleteScreenHandler(6, 500);
    QCOMPARE(ScreenHandlerList::count(), 1);

    frame->deleteScreenHandler(5, 500);
    QCOMPARE(ScreenHandlerList::count(), 0);
    // The handler leaves the list and the windows are hidden at once, while the objects themselves
    // may be deleted later from the event loop. That is why the last check polls.
    QVERIFY(!prompt->isVisible());
    QVERIFY(!older->isVisible());
    QTRY_VERIFY(!handler && !older && !newer && !prompt);
}

void TestMainFrame::linkRunChildrenNeedsTheDot()
{
    const auto frame = makeFrame();
    frame->requestScreenHandler(1, 100);
    frame->requestScreenHandler(2, 200);
    frame->requestScreenHandler(3, 300);
    frame->requestScreenHandler(4, 400);
    auto *parent = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(1, 100));
    auto *lookalike = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(2, 200));
    auto *child = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(3, 300));
    auto *notRun = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(4, 400));
    // The child was run as "auftrag". That fits "auftrag.4gi", where a dot follows the name, but
    // not "auftragsliste", which merely begins with the same letters.
    parent->programm_name = u"auftrag.4gi"_s;
    lookalike->programm_name = u"auftragsliste"_s;
    child->b_runinfo = true;
    child->programm_name_run = u"auftrag"_s;
    // Has the same name as the child but no RUN mark, so its parent number has to stay 0.
    notRun->programm_name_run = u"auftrag"_s;

    frame->linkRunChildren();
    QCOMPARE(child->p_pid_p, 100);
    QCOMPARE(notRun->p_pid_p, 0);

    // The parent takes the focus back when the child goes away.
    QWidget *window = programWindow(u"w_auftrag"_s);
    parent->setCurrForm(window);
    // Deleted directly and not through the frame, so the return of the focus has to come from the
    // handler's own end.
    delete child;
    QTRY_VERIFY(window->isActiveWindow());
}

// Either name is enough, and case does not matter: "MasterMenu" is found within a path and
// "W_MASTER_2" by its beginning. In "x_w_master" the text is not at the beginning, so it does not
// count.
void TestMainFrame::masterMenuHandler_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("master");
    QTest::newRow("program name") << u"/opt/MasterMenu.4gi"_s << QString() << true;
    QTest::newRow("window name") << u"kunden"_s << u"W_MASTER_2"_s << true;
    QTest::newRow("neither") << u"kunden"_s << u"w_kunden"_s << false;
    QTest::newRow("window name elsewhere") << u"kunden"_s << u"x_w_master"_s << false;
}

void TestMainFrame::masterMenuHandler()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    QFETCH(bool, master);
    ScreenHandler handler;
    handler.programm_name = program;
    // The window stays hidden because only its name matters here. A row without a window name
    // leaves the handler without a current window.
    std::unique_ptr<QWidget> form(window.isEmpty() ? nullptr : programWindow(window, false));
    handler.setCurrForm(form.get());
    QCOMPARE(NYX::ProgramRegistry::isMasterMenuHandler(&handler), master);
    QVERIFY(!NYX::ProgramRegistry::isMasterMenuHandler(nullptr));
}

void TestMainFrame::debugSwitchDefaultsToOn()
{
    // A missing setting counts as on. The inner block then destroys the first frame, so the second
    // one can know of the change only from the stored "0".
    NYX::removeLocalSetting(QString(), u"debugNYX"_s);
    {
        const auto frame = makeFrame();
        QVERIFY(frame->debugMode());
        // Despite its name the call switches over: the mode was on before and is off afterwards.
        frame->enableDebugModus();
        QVERIFY(!frame->debugMode());
    }
    QCOMPARE(NYX::readLocalSetting(QString(), u"debugNYX"_s), u"0"_s);
    const auto frame = makeFrame();
    QVERIFY(!frame->debugMode());
}

void TestMainFrame::firstStartEmptiesSettingsIniOnce()
{
    // Takes back the mark that init wrote, so that the next frame sees a first start.
    NYX::removeLocalSetting(QString(), u"firstStartWithNewDesign"_s);
    NYX::writeSettingToIni(u"someForm"_s, u"width"_s, u"300"_s);
    // The frame is destroyed again at once; creating it does the work. The first one drops the
    // stored width and writes the mark, the second finds the mark and leaves the width at 300.
    makeFrame();
    QCOMPARE(NYX::readSettingsFromIni(u"someForm"_s, u"width"_s), QString());
    QCOMPARE(NYX::readLocalSetting(QString(), u"firstStartWithNewDesign"_s), u"1"_s);

    NYX::writeSettingToIni(u"someForm"_s, u"width"_s, u"300"_s);
    makeFrame();
    QCOMPARE(NYX::readSettingsFromIni(u"someForm"_s, u"width"_s), u"300"_s);
}

void TestMainFrame::portInUseOffersQuit()
{
    QTcpServer occupant;
    // With port 0 the system picks a free port, so the test does not depend on a fixed number
    // being available.
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    const auto frame = makeFrame();
    QVERIFY(!frame->listenToPort(occupant.serverPort()));
    // The refusal returns while its box is still open, so the box can be looked up afterwards.
    QMessageBox *box = visibleBox(u"NYX5"_s);
    QVERIFY(box);
    QCOMPARE(box->text(), u"NYX5 is already running."_s);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), u"Quit"_s);
    QVERIFY(!frame->isVisible());

    // Only one listener at a time: a new port replaces it.
    occupant.close();
    QVERIFY(frame->listenToPort(0));
    QVERIFY(frame->isListening());
    // The listener that failed must not stay behind as a second child of the frame.
    QCOMPARE(frame->findChildren<ClientTcp *>().size(), 1);
}

void TestMainFrame::closeRequestedByTheClientMinimisesUntilTheLastProgramEnds()
{
    // The SSH launch closes the main window by a queued "close": without a tray the client must go on
    // (the user's own close, which quits, is covered under X11 in tst_mainframeclose), and the window
    // stays reachable: minimised while programs run, shown again when the last one has ended.
    NYX::writeSessionMarker();
    const auto frame = makeFrame();
    frame->show();
    frame->requestScreenHandler(1, 100);
    frame->requestScreenHandler(2, 200);
    // A queued call runs only when the event loop turns, so the effect is waited for and not
    // checked directly.
    QVERIFY(QMetaObject::invokeMethod(frame.get(), "close", Qt::QueuedConnection));
    QTRY_VERIFY(frame->isMinimized());
    QVERIFY(!frame->isHidden());
    // Minimising must not be half a quit: no process end, no quit request, and the marker file
    // written at the start is still in place.
    QCOMPARE(m_endedWith, std::nullopt);
    QVERIFY(!NYX::quitRequested());
    QVERIFY(QFile::exists(NYX::sessionMarkerPath()));

    frame->deleteScreenHandler(1, 100);
    // Program 2 is still running, so the end of program 1 alone must not bring the window back.
    QVERIFY(frame->isMinimized());
    frame->deleteScreenHandler(2, 200);
    QTRY_VERIFY(!frame->isMinimized());
    QVERIFY(frame->isVisible());
}

void TestMainFrame::connectionMessagesReachTheUser_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon"); // QMessageBox::Icon of the box; NoIcon: the login panel's error box
    QTest::newRow("socket error of a session") << u"connection"_s << u"Connection Error"_s
                                               << int(QMessageBox::Warning);
    QTest::newRow("received file cannot be written") << u"command"_s << u"Save File Error"_s
                                                     << int(QMessageBox::Warning);
    QTest::newRow("login refused in the handshake") << u"handshake"_s << u"Authentication failed"_s
                                                    << int(QMessageBox::NoIcon);
}

// What a connection asks to be shown reaches the user: the connection error and a command's request in
// the client's message dialog with the warning icon; a handshake failure in the login panel's error
// box, with the login window given back.
void TestMainFrame::connectionMessagesReachTheUser()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    QFETCH(int, icon);
    const auto frame = makeFrame();
    QVERIFY(frame->listenToPort(0));
    // Starts minimised, so that the handshake row can see the login window being given back.
    frame->showMinimized();
    // Connection errors come as a signal of the listener object, which is there because
    // listenToPort was called. The other two sources go through the shared message sink, where the
    // origin decides on the kind of box.
    if (source == u"connection"_s) {
        Q_EMIT frame->clientTcp()->connectionWarning(title, u"The remote host closed the connection"_s);
    } else {
        const bool handshake = source == u"handshake"_s;
        ProtocolMessages::post(handshake ? IProtocolMessageSink::Origin::Handshake
                                         : IProtocolMessageSink::Origin::Command,
                               title, handshake ? u"Wrong Username or Password"_s : u"Filename: /x/y.txt"_s,
                               u"Warning"_s);
    }
    if (icon == int(QMessageBox::NoIcon)) {
        QErrorMessage *errorBox = nullptr;
        // The assignment stands inside the condition because the macro evaluates it again until
        // the box has been created and is visible.
        QTRY_VERIFY((errorBox = frame->centralWidget()->findChild<QErrorMessage *>()) && errorBox->isVisible());
        const auto *text = errorBox->findChild<QTextEdit *>();
        QVERIFY(text);
        // The panel joins title and text with a colon into one message, and the same line is
        // expected in the startup log.
        QCOMPARE(text->toPlainText(), u"Authentication failed: Wrong Username or Password"_s);
        QTRY_VERIFY(!frame->isMinimized() && frame->isVisible());
        NYX::flushDiagnosticLogs();
        const QByteArray startup = readFile(NYX::writableTmpDir() + u"/startup.log"_s);
        QVERIFY2(startup.contains("SESSION handshake failed title=Authentication failed text=Wrong Username or "
                                  "Password"),
                 startup.constData());
        QVERIFY(startup.contains("LOGIN error=Authentication failed: Wrong Username or Password"));
        errorBox->close();
        return;
    }
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = visibleBox(title)));
    QCOMPARE(int(box->icon()), icon);
    box->close();
}

// The dummy window does not count as an open program: alone it lets the client quit without a
// question.
void TestMainFrame::quitAsksWhileProgramWindowsAreOpen_data()
{
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("asks");
    QTest::newRow("two program windows and the dummy")
        << QStringList{u"w_a"_s, u"w_b"_s, u"dummy_korvel"_s} << true;
    QTest::newRow("only the dummy") << QStringList{u"dummy_korvel"_s} << false;
}

void TestMainFrame::quitAsksWhileProgramWindowsAreOpen()
{
    QFETCH(QStringList, windows);
    QFETCH(bool, asks);
    const auto frame = makeFrame();
    int id = 1;
    for (const QString &name : windows) {
        frame->requestScreenHandler(id, id * 100);
        // The n-th window belongs to program n with process number n times 100, so each window has
        // a handler of its own.
        qobject_cast<ScreenHandler *>(ScreenHandlerList::find(id, id * 100))
            ->setCurrForm(programWindow(name));
        ++id;
    }
    frame->closeAction();
    QMessageBox *question = visibleBox(u"NYX - Korvel Desktop Client"_s);
    QCOMPARE(question != nullptr, asks);
    // Exactly one of the two happens: either the question is open and nothing has ended, or there
    // is no question and the end was already requested.
    QCOMPARE(m_endedWith.has_value(), !asks);
    if (!asks)
        return;
    QCOMPARE(question->text(), u"There are open connections.\nDo you really want to quit?"_s);
    QCOMPARE(question->buttons().size(), 2);
    // Its position follows the main window's position just saved.
    QCOMPARE(NYX::readSettingsFromIni(u"Korvel AG"_s, u"posX"_s).toInt() + 50, question->pos().x());
    question->buttons().at(0)->click(); // Yes
    QCOMPARE(m_endedWith, std::optional<int>(0));
}

void TestMainFrame::quitWaitsForSettingsUpload()
{
    const auto frame = makeFrame();
    // Held by a pointer so that the test can destroy it in the middle; its destruction is what
    // ends the wait.
    auto upload = std::make_unique<SettingsUploadState>();
    upload->setUploadBusy(true);
    StderrCapture capture;
    frame->closeAction();
    frame->closeAction(); // a second request while waiting adds nothing
    QVERIFY(!m_endedWith);
    QVERIFY(capture.text().contains(" MainFrame: quit deferred, settings upload in progress\n"));
    // Gives the frame time to go wrong: the quit must still be held back after 600 ms and not run
    // out after a short pause.
    QTest::qWait(600);
    QVERIFY(!m_endedWith);
    // The state is still marked busy when it is destroyed. The frame has to take its disappearance
    // as the end of the upload, otherwise the quit would wait for good.
    upload.reset();
    QTRY_COMPARE(m_endedWith, std::optional<int>(0));
    // Two requests were made but one line is expected, so the second neither started another wait
    // nor reported one.
    QCOMPARE(capture.linesContaining("quit deferred").size(), 1);
    QVERIFY(capture.waitForLines("upload done"));
    QVERIFY(capture.text().contains(" MainFrame: quit resumed after "));
}

void TestMainFrame::stopRepliesReachTheProgramBeforeTheProcessEnds()
{
    // Opened only to learn a free port number and closed again, so that the child can listen on
    // it.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kScenarioVariable), u"quit-with-program"_s);
    env.insert(u"NYX_MAINFRAME_PORT"_s, QString::number(port));
    child.setProcessEnvironment(env);
    // Messages of the child appear in this test's own error output, which helps when the child
    // ends with one of its failure codes.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());

    QTcpSocket program;
    QDeadlineTimer listening(20000);
    do {
        // The child needs time before it listens. Each round drops the failed attempt, since a
        // socket still connecting cannot start anew, and tries again for up to 20 seconds.
        program.abort();
        program.connectToHost(QHostAddress::LocalHost, port);
    } while (!program.waitForConnected(200) && !listening.hasExpired());
    QCOMPARE(program.state(), QAbstractSocket::ConnectedState);
    // A started program (its placeholder window is its current window) gets a stop reply.
    program.write("<ENVELOPE ID=\"7\" PID=\"4711\"><COMMANDS><PROGRAMSTARTUP PROGRAMNAME=\"p\"/><UIOPTION "
                  "NAME=\"a\" VALUE=\"b\"/></COMMANDS></ENVELOPE>\n");
    QByteArray received;
    // Reads until the child closes the connection or stays silent for 15 seconds. The read after
    // the loop picks up what arrived together with the disconnect.
    while (program.state() == QAbstractSocket::ConnectedState && program.waitForReadyRead(15000))
        received += program.readAll();
    received += program.readAll();

    QVERIFY(child.waitForFinished(15000));
    // A crash is told apart from a normal end first, because the exit code means something only
    // after a normal one.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The reply names envelope 7, the one sent above. Finding it here shows that it was sent out
    // before the process ended, since nothing could send it afterwards.
    QVERIFY2(received.contains("<TRIGGERED ID=\"-999\" ENVELOPEID=\"7\"/>\n"), received.constData());
}

int main(int argc, char **argv)
{
    // Decided before any application object exists, because a process can have only one and the
    // scenario creates its own. Without the variable the value is empty and the tests run.
    if (qEnvironmentVariable(kScenarioVariable) == u"quit-with-program"_s)
        return runQuitScenario(argc, argv);
    QApplication app(argc, argv);
    TestMainFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainframe.moc"
