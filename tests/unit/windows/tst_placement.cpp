/*
 * Checks how program windows find their place: how a controller stores its window context, how a
 * RUN marks the parent, how the started child is linked to that parent, and which window or tab
 * its form ends up in. The tests build ScreenHandler objects with invented pids, give them forms
 * through makeForm, and drive them with setRuninfo, placeForm, bringToFront or raiseFamily. A RUN
 * announces its parent in one static slot, and placing the child's form takes the parent from
 * there, so the announcement has to come before the placement. Results are read from the objects
 * and from the diagnostic logs. The slot, the installed placement and the MDI mode query are
 * shared by the whole process, which is why cleanup resets them between tests.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "forms/fglform.h"
#include "screen/dialog/launchanimation.h"
#include "screen/placement/programwindowplacement.h"
#include "screen/placement/runlinking.h"
#include "screen/screenhandler.h"
#include "widgets/mdimodequery.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/placement/toplevelplacement.h"
#include "windows/placement/windowcontext.h"

#include "support/diagnosticlogtail.h"
#include "webengineenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// The data tables store their values by metatype, so addColumn and QFETCH need this type to be
// known there.
Q_DECLARE_METATYPE(NYX::WindowContext)

namespace {

// Module containers carry the assistant page in a web view.
const bool kWebEngineReady = prepareWebEngineForTests();

// Builds a controller without a real process: the pid serves for both parts of the identity.
// Without a program name, pid 4000 gives "p_prog4000.42r".
std::unique_ptr<ScreenHandler> makeController(int pid, const QString &program = QString())
{
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(pid, pid);
    handler->programm_name = program.isEmpty() ? u"p_prog%1.42r"_s.arg(pid) : program;
    return handler;
}

// The form is returned as a raw pointer and the caller decides who deletes it. Form name, window
// name and title are all the same text, so a test can predict the log lines and restore keys that
// contain it. The form also becomes the controller's current one, replacing any earlier form
// there.
FglForm *makeForm(ScreenHandler *handler, const QString &window)
{
    auto *form = new FglForm(window);
    form->setFormName(window);
    form->windowName = window;
    form->setScreenHandler(handler);
    form->setWindowTitle(window);
    handler->setCurrForm(form);
    return form;
}

// Flushes first, so that lines still held by the log writer are in the file before it is read. The
// text is the whole file, not just the part from the running test, so callers search it for a line
// that carries their own pids. A file that cannot be opened gives an empty text.
QString mdiLog()
{
    NYX::flushDiagnosticLogs();
    QFile file(QDir(NYX::writableTmpDir()).filePath(u"mdi.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Records the thread on which the training mode was switched.
class TrainingRecorder : public TopLevelPlacement
{
public:
    // Atomic because the test polls it while setTrainingMode may run on another thread. A null
    // value means that no switch has arrived yet.
    std::atomic<QThread *> thread{nullptr};
    QString company;
    void setTrainingMode(const QString &companyId) override
    {
        // The company is written before the thread is stored. Whoever sees a thread that is not
        // null can therefore read the company too; the other way round, the test could read it too
        // early.
        company = companyId;
        thread = QThread::currentThread();
    }
};

// Counts how often a window is raised.
class RaiseCounter : public QObject
{
public:
    int raises = 0;

protected:
    // Only counts; the event goes on to the base class, which does not swallow it, so the watched
    // form still handles its own raise.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return QObject::eventFilter(watched, event);
    }
};

// Longer than the pause after a raise of the family, which every program shares.
constexpr int kPastRaisePauseMs = 250;

} // namespace

class PlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void windowContext_data();
    void windowContext();
    void runStart_data();
    void runStart();
    void runWithoutProgramDisablesLater();
    void runWithoutRealWindowIsNoPendingParent();
    void secondRunReplacesThePendingParent();
    void childIsLinkedWhenItsWindowIsPlaced_data();
    void childIsLinkedWhenItsWindowIsPlaced();
    void childWindowsJoinTheParentsHostingWindow();
    void programsOfTheMenuWindowGetTheirOwnWindow();
    void trainingCompanyFromTheWorkerSwitchesOnTheGuiThread();
    void familyRisesWithTheNewestChildActive();
    void activationsInQuickSuccessionRaiseOnce();
    void placementModeIsSetBeforeTheFirstSize_data();
    void placementModeIsSetBeforeTheFirstSize();
};

// QTest calls this after each test function and after each data row, failed ones included. The
// recorder of the training test lives on that test's stack, so an installed pointer to it must not
// reach the next test.
void PlacementTest::cleanup()
{
    ScreenHandler::setPendingRunParent(nullptr, 0);
    WindowPlacement::install(nullptr);
    setMdiModeQuery({});
}

void PlacementTest::windowContext_data()
{
    QTest::addColumn<NYX::WindowContext>("stored");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<NYX::WindowContext>("expected");
    QTest::addColumn<bool>("warned");

    // The order of the fields is module context, context type, company, database. The database is
    // left empty here, so the rows starting from this value can also be replayed on a controller.
    const NYX::WindowContext stored{u"VERKAUF"_s, u"module"_s, u"01"_s, QString()};
    QTest::newRow("empty texts change nothing")
        << stored << QStringList{QString(), QString(), QString()} << stored << false;
    // The database comes out of the module text itself, which is kept unchanged. Here and in the
    // next row "erpdb" is the last word but one: third of four, then second of three.
    QTest::newRow("four words name the database")
        << NYX::WindowContext{} << QStringList{u"VK 01 erpdb extra"_s, QString(), QString()}
        << NYX::WindowContext{u"VK 01 erpdb extra"_s, QString(), QString(), u"erpdb"_s} << false;
    QTest::newRow("blanks in a row are one separator")
        << NYX::WindowContext{} << QStringList{u"VK  erpdb   x"_s, QString(), QString()}
        << NYX::WindowContext{u"VK  erpdb   x"_s, QString(), QString(), u"erpdb"_s} << false;
    // The text would name "erpdb" as in the row above, but a database that is already known wins
    // over it.
    QTest::newRow("a stored database stays")
        << NYX::WindowContext{QString(), QString(), QString(), u"old"_s}
        << QStringList{u"VK 01 erpdb extra"_s, QString(), QString()}
        << NYX::WindowContext{u"VK 01 erpdb extra"_s, QString(), QString(), u"old"_s} << false;
    QTest::newRow("two words name none")
        << NYX::WindowContext{} << QStringList{u"VK 01"_s, QString(), QString()}
        << NYX::WindowContext{u"VK 01"_s, QString(), QString(), QString()} << false;
    // Each text is taken on its own: the empty module text keeps "VERKAUF", while the two filled
    // ones replace "module" and "01".
    QTest::newRow("type and company replace")
        << stored << QStringList{QString(), u"dialog"_s, u"T02"_s}
        << NYX::WindowContext{u"VERKAUF"_s, u"dialog"_s, u"T02"_s, QString()} << false;
    // The damaged text is only reported. It still replaces the module context, and as a single
    // word it names no database.
    QTest::newRow("damaged number is used all the same")
        << NYX::WindowContext{} << QStringList{u"0.000000"_s, QString(), QString()}
        << NYX::WindowContext{u"0.000000"_s, QString(), QString(), QString()} << true;
}

void PlacementTest::windowContext()
{
    QFETCH(NYX::WindowContext, stored);
    QFETCH(QStringList, given);
    QFETCH(NYX::WindowContext, expected);
    QFETCH(bool, warned);

    // The update takes the old context by value or reference and hands back a new one together
    // with the lines for stderr, so both can be checked without a controller.
    const NYX::WindowContextUpdate update =
        NYX::updateWindowContext(stored, given.at(0), given.at(1), given.at(2));
    QCOMPARE(update.context.moduleContext, expected.moduleContext);
    QCOMPARE(update.context.contextType, expected.contextType);
    QCOMPARE(update.context.companyId, expected.companyId);
    QCOMPARE(update.context.databaseName, expected.databaseName);
    const QByteArray lines = update.stderrLines.join();
    QCOMPARE(lines.contains("WARNING - corrupted moduleContext detected!"), warned);
    // Any module text that is not empty produces output, even without a warning; an empty one
    // stays silent, whatever the type and company are.
    QCOMPARE(lines.isEmpty(), given.at(0).isEmpty());

    // The controller keeps what the update says.
    auto handler = makeController(4000);
    // The first call brings the controller to the stored state, the second applies the row's texts
    // to it.
    handler->setWindowContext(stored.moduleContext, stored.contextType, stored.companyId);
    handler->setWindowContext(given.at(0), given.at(1), given.at(2));
    // setWindowContext has no parameter for the database, so a row that starts with a stored one
    // cannot be set up this way and is checked on the update alone.
    if (stored.databaseName.isEmpty()) {
        QCOMPARE(handler->moduleContext(), expected.moduleContext);
        QCOMPARE(handler->contextType(), expected.contextType);
        QCOMPARE(handler->companyId(), expected.companyId);
        QCOMPARE(handler->database(), expected.databaseName);
    }
}

// The child's name is the first word of the command that starts with "p_", extension included.
// Modes 0 and 1 block the parent's form while the child runs, mode 2 does not.
void PlacementTest::runStart_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("childProgram");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("animation");

    QTest::newRow("mode 0 names the child")
        << 0 << u"fglgo p_child.42r arg"_s << u"p_child.42r"_s << true << true;
    // The leading setting suppresses only the animation; the program name behind it is still found
    // and the parent is still blocked.
    QTest::newRow("text ui starts no animation")
        << 0 << u"AFGL_UI=TUI fglgo p_child"_s << u"p_child"_s << true << false;
    QTest::newRow("first p_ word, empty parts kept")
        << 1 << u"fglgo  -x p_first p_second"_s << u"p_first"_s << true << true;
    QTest::newRow("mode 2 keeps the parent usable") << 2 << u"fglgo p_side"_s << u"p_side"_s << false << true;
}

// Goes through one RUN from start to end. A command with 1 and true announces it, an empty command
// with 0 and false ends it.
void PlacementTest::runStart()
{
    QFETCH(int, mode);
    QFETCH(QString, command);
    QFETCH(QString, childProgram);
    QFETCH(bool, blocked);
    QFETCH(bool, animation);

    auto parent = makeController(4100);
    // Declared after the controller and so destroyed before it, which keeps the form from
    // outliving the controller it points to.
    std::unique_ptr<FglForm> form(makeForm(parent.get(), u"w_parent"_s));
    parent->setRuninfo(mode, command, 1, true);

    QCOMPARE(parent->programm_name_run, childProgram);
    QVERIFY(parent->b_runinfo);
    QCOMPARE(parent->i_mode, mode);
    QCOMPARE(form->isEnabled(), !blocked);
    QCOMPARE(form->cursor().shape(), blocked ? Qt::WaitCursor : Qt::ArrowCursor);
    QCOMPARE(ScreenHandler::pendingRunParent(), parent.get());
    QCOMPARE(ScreenHandler::pendingRunParentMode(), mode);
    QCOMPARE(LaunchAnimation::processOwner() == parent.get(), animation);
    QCOMPARE(parent->mode2Pending, mode == 2);
    // With a program name in the command the form is blocked at once, so no timer for a later
    // blocking may exist.
    QVERIFY(!parent->parentDisableTimer);

    // The end gives the form back in each mode, but only modes 0 and 1 also forget the RUN. In
    // mode 2 the flag and the child's name stay along with the pending parent.
    parent->setRuninfo(mode, QString(), 0, false);
    QVERIFY(form->isEnabled());
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    // A mode-2 RUN stays pending until a child takes it over.
    QCOMPARE(ScreenHandler::pendingRunParent(), mode == 2 ? parent.get() : nullptr);
    QCOMPARE(parent->b_runinfo, mode == 2);
    QCOMPARE(parent->programm_name_run, mode == 2 ? childProgram : QString());
}

// "sh -c report" has no word starting with "p_", so the parent is not blocked at once but by a
// timer. The end of the RUN must remove that timer as well as enable the form.
void PlacementTest::runWithoutProgramDisablesLater()
{
    auto parent = makeController(4200);
    std::unique_ptr<FglForm> form(makeForm(parent.get(), u"w_parent"_s));
    parent->setRuninfo(0, u"sh -c report"_s, 1, true);
    QVERIFY(form->isEnabled());
    // A QPointer, because it turns null when the timer is deleted; that is how the end of the RUN
    // is checked below.
    QPointer<QTimer> timer = parent->parentDisableTimer.data();
    QVERIFY(timer);
    // Announcing the same RUN again must reuse the running timer. The count among the form's
    // children shows that no second one was left beside it.
    parent->setRuninfo(0, u"sh -c report"_s, 1, true);
    QCOMPARE(parent->parentDisableTimer.data(), timer.data());
    QCOMPARE(form->findChildren<QTimer *>().count(timer), 1);
    // Runs the event loop until the timer has fired; without it the form would stay enabled.
    QTRY_VERIFY(!form->isEnabled());

    parent->setRuninfo(0, QString(), 0, false);
    // No event loop runs in the test between the end and this check, so the timer has to be gone
    // when setRuninfo returns.
    QVERIFY(timer.isNull());
    QVERIFY(form->isEnabled());
}

// A placeholder form is no window a child could be attached to. The RUN is still recorded in the
// controller, but the static slot for the parent stays empty.
void PlacementTest::runWithoutRealWindowIsNoPendingParent()
{
    auto parent = makeController(4300);
    std::unique_ptr<FglForm> placeholder(makeForm(parent.get(), u"dummy_korvel"_s));
    placeholder->isPlaceholder = true;
    parent->setRuninfo(0, u"fglgo p_child"_s, 1, true);
    QVERIFY(!ScreenHandler::pendingRunParent());
    QVERIFY(parent->b_runinfo);
    QCOMPARE(parent->programm_name_run, u"p_child"_s);
}

// The slot holds one parent, so the later RUN takes it over, and the animation with it. Ending a
// RUN may clear the slot only if it still holds that same controller.
void PlacementTest::secondRunReplacesThePendingParent()
{
    auto first = makeController(4400);
    auto second = makeController(4401);
    std::unique_ptr<FglForm> firstForm(makeForm(first.get(), u"w_first"_s));
    std::unique_ptr<FglForm> secondForm(makeForm(second.get(), u"w_second"_s));
    first->setRuninfo(0, u"fglgo p_one"_s, 1, true);
    QCOMPARE(LaunchAnimation::processOwner(), first.get());
    second->setRuninfo(0, u"fglgo p_two"_s, 1, true);
    QCOMPARE(ScreenHandler::pendingRunParent(), second.get());
    QCOMPARE(LaunchAnimation::processOwner(), second.get());
    // The first one's end does not clear the second one's announcement.
    first->setRuninfo(0, QString(), 0, false);
    QCOMPARE(ScreenHandler::pendingRunParent(), second.get());
}

// Three ways a child can meet its parent: through the static slot, through the child's pid noted
// in the parent, or by a mere guess, which does not count as proof.
void PlacementTest::childIsLinkedWhenItsWindowIsPlaced_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("guessed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("linked");

    QTest::newRow("pending run parent") << true << false << false
                                        << u"SETUP linked childProcessPid=4511 parentProcessPid=4510 mode=1 "
                                           "source=pendingRunParent"_s
                                        << true;
    QTest::newRow("reverse run link") << false << true << false
                                      << u"SETUP linked childProcessPid=4511 parentProcessPid=4510 mode=1 "
                                         "source=reverseLink"_s
                                      << true;
    QTest::newRow("no parent, guess dropped")
        << false << false << true
        << u"SETUP dropped unproven active-origin parent childProcessPid=4511 -> own "
           "container"_s
        << false;
}

void PlacementTest::childIsLinkedWhenItsWindowIsPlaced()
{
    QFETCH(bool, pending);
    QFETCH(bool, reverse);
    QFETCH(bool, guessed);
    QFETCH(QString, line);
    QFETCH(bool, linked);

    auto parent = makeController(4510);
    auto child = makeController(4511);
    std::unique_ptr<FglForm> parentForm(makeForm(parent.get(), u"w_parent"_s));
    std::unique_ptr<FglForm> childForm(makeForm(child.get(), u"w_child"_s));
    // Run in all rows, since the reverse link also needs the mode 1 that the parent keeps from it.
    // Rows without a pending parent empty just the slot afterwards.
    parent->setRuninfo(1, u"fglgo p_child"_s, 1, true);
    if (!pending)
        ScreenHandler::setPendingRunParent(nullptr, 0);
    if (reverse)
        parent->p_pid_p = child->pid();
    // A third program, neither parent nor child. If the guess survived, the child would end up
    // linked to pid 4512 instead of to nobody.
    auto guess = makeController(4512);
    std::unique_ptr<FglForm> guessForm(makeForm(guess.get(), u"w_guess"_s));
    if (guessed) {
        child->runParent = guess.get();
        child->containerParentFallback = guess.get();
        child->runParentFromActiveOrigin = true;
    }

    // The linking decides between the sources and writes its choice to the log. Afterwards the
    // slot is empty and the guess flag is cleared, whichever way it went.
    NYX::RunLinking::setupTransientParentForRun(childForm.get(), child.get());
    // On failure the last 600 characters of the log are shown, where the line that was written
    // instead is likely to be.
    QVERIFY2(mdiLog().contains(line), qPrintable(mdiLog().right(600)));
    QCOMPARE(child->runParent.data(), linked ? parent.get() : nullptr);
    QCOMPARE(child->containerParentFallback.data(), linked ? parent.get() : nullptr);
    QVERIFY(!child->runParentFromActiveOrigin);
    QVERIFY(!ScreenHandler::pendingRunParent());
    if (linked)
        QCOMPARE(child->m_runParentMode, 1);
}

void PlacementTest::childWindowsJoinTheParentsHostingWindow()
{
    WindowPlacement::install(&ProgramWindowPlacement::instance());
    auto parent = makeController(4600);
    auto child = makeController(4601);
    auto stranger = makeController(4602);
    // Held by QPointer and not by unique_ptr, because the form goes into a hosting window when it
    // is placed and the test deletes just the hosting windows.
    QPointer<FglForm> parentForm = makeForm(parent.get(), u"w_parent"_s);
    WindowPlacement::instance()->placeForm(parentForm, parent.get(), false);
    QPointer<HostingWindow> host = HostingWindow::hostOf(parentForm);
    QVERIFY(host);
    QVERIFY(!host->isMenuWindow());

    // Must come before the child's form is placed: placing looks up the pending parent, and
    // without one the child would get its own window.
    parent->setRuninfo(0, u"fglgo p_child"_s, 1, true);
    QPointer<FglForm> childForm = makeForm(child.get(), u"w_child"_s);
    WindowPlacement::instance()->placeForm(childForm, child.get(), false);
    QCOMPARE(HostingWindow::hostOf(childForm), host.data());
    QCOMPARE(host->activeForm(), childForm.data());
    QCOMPARE(child->runParent.data(), parent.get());
    QVERIFY(!parentForm->isEnabled());

    // A program of no family gets a window of its own.
    QPointer<FglForm> strangerForm = makeForm(stranger.get(), u"w_stranger"_s);
    // The child has already used up the pending parent, so nothing ties this program to the family
    // and the log names ancestor 0.
    WindowPlacement::instance()->placeForm(strangerForm, stranger.get(), false);
    QVERIFY(HostingWindow::hostOf(strangerForm));
    QVERIFY(HostingWindow::hostOf(strangerForm) != host.data());
    QVERIFY(
        mdiLog().contains(u"TAB route window=w_stranger childPid=4602 ancestorPid=0 fallback=0 host=0 -> new "
                          "window"_s));

    // CURRENT WINDOW of the parent while the child's tab is selected: the child's tab stays.
    WindowPlacement::instance()->bringToFront(parentForm);
    QCOMPARE(host->activeForm(), childForm.data());
    // The user selects the parent's tab; the child's CURRENT WINDOW leaves it selected as well.
    host->setCurrentForm(parentForm);
    WindowPlacement::instance()->bringToFront(childForm);
    QCOMPARE(host->activeForm(), parentForm.data());
    // While one of its own tabs is selected, a program's CURRENT WINDOW selects the window's tab.
    QPointer<FglForm> secondParentForm = makeForm(parent.get(), u"w_parent2"_s);
    WindowPlacement::instance()->placeForm(secondParentForm, parent.get(), false);
    QCOMPARE(HostingWindow::hostOf(secondParentForm), host.data());
    // Goes back to the first tab, so that the check below sees the switch made by bringToFront and
    // not a selection left over from placing the second form.
    host->setCurrentForm(parentForm);
    WindowPlacement::instance()->bringToFront(secondParentForm);
    QCOMPARE(host->activeForm(), secondParentForm.data());

    // Fetched before anything is deleted, while the form can still be asked for its window.
    QPointer<HostingWindow> strangerHost = HostingWindow::hostOf(strangerForm);
    delete host.data();
    delete strangerHost.data();
}

// Like the test before, a RUN from a program with a hosting window, but here that window is the
// menu's. The child is still recognised as started by pid 4700, yet it gets a new window instead
// of a tab.
void PlacementTest::programsOfTheMenuWindowGetTheirOwnWindow()
{
    WindowPlacement::install(&ProgramWindowPlacement::instance());
    auto menu = makeController(4700, u"p_master.42r"_s);
    auto program = makeController(4701);
    QPointer<FglForm> menuForm = makeForm(menu.get(), u"w_master"_s);
    WindowPlacement::instance()->placeForm(menuForm, menu.get(), false);
    QPointer<HostingWindow> menuHost = HostingWindow::hostOf(menuForm);
    QVERIFY(menuHost && menuHost->isMenuWindow());

    menu->setRuninfo(0, u"fglgo p_prog4701"_s, 1, true);
    QPointer<FglForm> programForm = makeForm(program.get(), u"w_prog"_s);
    WindowPlacement::instance()->placeForm(programForm, program.get(), false);
    QPointer<HostingWindow> programHost = HostingWindow::hostOf(programForm);
    QVERIFY(programHost);
    QVERIFY(programHost != menuHost);
    QVERIFY(!programHost->isMenuWindow());
    // The log writes the window's address in hexadecimal without a prefix, so the expected text is
    // built from the pointer in the same way.
    QVERIFY(mdiLog().contains(
        u"TAB route window=w_prog childPid=4701 ancestorPid=4700 fallback=0 host=%1 menuLaunch "
        "-> new window"_s.arg(QString::number(reinterpret_cast<quintptr>(menuHost.data()), 16))));
    delete menuHost.data();
    delete programHost.data();
}

void PlacementTest::trainingCompanyFromTheWorkerSwitchesOnTheGuiThread()
{
    TrainingRecorder recorder;
    WindowPlacement::install(&recorder);
    auto handler = makeController(4800);
    // Stands for a server thread that reports the company. The values are stored in the controller
    // by the worker itself; only the training mode has to change threads.
    QThread *worker = QThread::create([&handler] { handler->setFirmaAndDatabase(u"T07"_s, u"schulung"_s); });
    worker->start();
    // The GUI thread is blocked here and handles no events. A switch that made the worker wait for
    // the GUI thread would hang at this point.
    worker->wait();
    delete worker;
    QCOMPARE(handler->firma(), u"T07"_s);
    QCOMPARE(handler->companyId(), u"T07"_s);
    QCOMPARE(handler->database(), u"schulung"_s);
    // The switch is delivered once the event loop runs again, which this macro does while it
    // polls. Only after that may the recorded company be read.
    QTRY_VERIFY(recorder.thread.load());
    QCOMPARE(recorder.thread.load(), QApplication::instance()->thread());
    QCOMPARE(recorder.company, u"T07"_s);
}

void PlacementTest::familyRisesWithTheNewestChildActive()
{
    // P runs C, which runs G; P also runs M in mode 2, which does not join the family.
    auto p = makeController(4900);
    auto c = makeController(4901);
    auto g = makeController(4902);
    auto m = makeController(4903);
    // The links are set by hand, without a RUN, so the family has a known shape: P, C and G form
    // one chain and M hangs on P by mode 2 alone.
    c->runParent = p.get();
    g->runParent = c.get();
    m->runParent = p.get();
    m->m_runParentMode = 2;
    std::unique_ptr<FglForm> pForm(makeForm(p.get(), u"w_p"_s));
    std::unique_ptr<FglForm> cForm(makeForm(c.get(), u"w_c"_s));
    std::unique_ptr<FglForm> gForm(makeForm(g.get(), u"w_g"_s));
    std::unique_ptr<FglForm> mForm(makeForm(m.get(), u"w_m"_s));
    for (FglForm *form : {pForm.get(), cForm.get(), gForm.get(), mForm.get()})
        form->show();

    struct Case
    {
        ScreenHandler *raised;
        FglForm *active;
    };
    // Raising P or C has to end with G active, the last in the chain. M is raised in between to
    // take the activation away; otherwise G would still be active from the first step and the one
    // for C would prove nothing.
    for (const Case &step : {Case{p.get(), gForm.get()}, Case{m.get(), mForm.get()},
                             Case{c.get(), gForm.get()}, Case{m.get(), mForm.get()}}) {
        NYX::RunLinking::raiseFamily(*step.raised);
        QTRY_COMPARE(QApplication::activeWindow(), step.active);
    }
}

// The window system activates several windows of a family one after the other while it is raised; the
// family is raised once for them, and again only after a pause.
void PlacementTest::activationsInQuickSuccessionRaiseOnce()
{
    auto program = makeController(5000);
    std::unique_ptr<FglForm> form(makeForm(program.get(), u"w_eins"_s));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    RaiseCounter counter;
    // Installed only after the window is exposed, so that events from showing it are not counted.
    form->installEventFilter(&counter);
    QTest::qWait(kPastRaisePauseMs); // an earlier test's raise holds every program back for a while

    program->raiseRelatedWindows();
    program->raiseRelatedWindows();
    QTRY_COMPARE(counter.raises, 1);
    // Waits past the pause and counts again: the second call must have been dropped, not merely
    // put off until the pause was over.
    QTest::qWait(kPastRaisePauseMs);
    QCOMPARE(counter.raises, 1);

    program->raiseRelatedWindows();
    QTRY_COMPARE(counter.raises, 2);
    form->removeEventFilter(&counter);
}

// The key is the window name, preceded by the module context if there is one: "FIBU 01" and w_mode
// give FIBU_01--w_mode. The mdi value follows the module context too, so the top-level row has
// mdi=0 although the query answers true.
void PlacementTest::placementModeIsSetBeforeTheFirstSize_data()
{
    QTest::addColumn<bool>("mdi");
    QTest::addColumn<QString>("moduleContext");
    QTest::addColumn<bool>("firstArming");
    QTest::addColumn<QString>("restoreLine"); // empty: no first size yet
    QTest::addColumn<bool>("tab");
    QTest::newRow("tab") << false << QString() << false
                         << u"FORM restore key=w_mode mdi=0 savedSize=x savedMaximized="_s << true;
    QTest::newRow("module context") << true << u"FIBU 01"_s << false
                                    << u"FORM restore key=FIBU_01--w_mode mdi=1 savedSize=x savedMaximized="_s
                                    << false;
    QTest::newRow("top-level") << true << QString() << false
                               << u"FORM restore key=w_mode mdi=0 savedSize=x savedMaximized="_s << false;
    // A form displayed before the program first waits in it gets its size at that wait.
    QTest::newRow("not armed yet") << false << QString() << true << QString() << true;
}

void PlacementTest::placementModeIsSetBeforeTheFirstSize()
{
    QFETCH(bool, mdi);
    QFETCH(QString, moduleContext);
    QFETCH(bool, firstArming);
    QFETCH(QString, restoreLine);
    QFETCH(bool, tab);
    // The answer is captured by value, because the query stays installed until cleanup, when the
    // variables of this function are gone.
    setMdiModeQuery([mdi] { return mdi; });
    WindowPlacement::install(&ProgramWindowPlacement::instance());
    auto program = makeController(4700);
    program->setWindowContext(moduleContext, QString(), u"01"_s);
    QPointer<FglForm> form = makeForm(program.get(), u"w_mode"_s);
    form->firstArming = firstArming;
    // Created before the form is placed, because the restore lines are compared as a complete
    // list. One line too many, such as a size first restored under the wrong mode, fails the test.
    const DiagnosticLogTail log(u"settings.log"_s);

    WindowPlacement::instance()->placeForm(form, program.get(), false);

    const QStringList restores = log.lines().filter(u"FORM restore key="_s);
    QCOMPARE(restores, restoreLine.isEmpty() ? QStringList() : QStringList{restoreLine});
    // The form is a tab in a hosting window, sits in a module's container, or stands alone as a
    // top-level window; in the last case both this and the container check are false.
    QCOMPARE(form->isTabHosted(), tab);
    QCOMPARE(HostingWindow::hostOf(form) != nullptr, tab);
    QCOMPARE(form->isInContainer(), !moduleContext.isEmpty());
    if (HostingWindow *host = HostingWindow::hostOf(form))
        delete host;
    // If deleting the host took the form with it, the QPointer is null and this does nothing.
    // Otherwise the form is deleted here.
    delete form.data();
}

// Builds a QApplication, which the widgets need. The constant kWebEngineReady is initialised
// before that, as web engine preparation belongs ahead of the application object.
QTEST_MAIN(PlacementTest)
#include "tst_placement.moc"
