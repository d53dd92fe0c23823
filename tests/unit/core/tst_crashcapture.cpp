/*
 * Provokes crashes, uncaught exceptions and fatal errors, then judges them from outside by exit
 * status and stderr text. main() is the switch: with the scenario variable set it goes to
 * runScenario(), otherwise it runs the test class, whose tests call runChild() with a scenario
 * name. In the child a presenter prints a line in place of the fatal box, so nothing waits for a
 * user and boxes can be counted. The claim test alone works in the parent, and it leaves the fatal
 * path claimed for the rest of that process.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/platform/crashhandler.h"
#include "core/startup/fatalerror.h"
#include "core/startup/qtmessagehandler.h"
#include "core/startup/terminatehandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// Every fatal path ends the process, so each scenario runs in a child: this executable started again
// with NYX_CRASH_SCENARIO set. The parent checks the child's stderr and how it ended.

namespace {

// Set by runChild() and read by main(). A value that fits no branch of runScenario() makes the
// child return 3.
constexpr char kScenarioVariable[] = "NYX_CRASH_SCENARIO";

// The fatal box of the child: one stderr line per box, naming the thread it was shown on.
void recordingPresenter(const QString &title, const QString &text, QObject *)
{
    // Needs a living application object, which is why runScenario() creates one before anything
    // can fail.
    const bool onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Line breaks become '|', so a box stays on one line: "line one\nline two" is printed as "line
    // one|line two".
    std::fprintf(stderr, "DIALOG gui=%d title=[%s] text=[%s]\n", onGuiThread ? 1 : 0, qPrintable(title),
                 qPrintable(QString(text).replace(u'\n', u'|')));
    // The process is about to end by a signal, which would drop text still in the buffer.
    std::fflush(stderr);
}

// Starts at zero: the second thread waits in acquire() until the first box has been reported.
QSemaphore secondMayStart;

// Reports the box before it releases the semaphore, so the first failure is certain to be the one
// on screen when the second arrives.
void presenterThatLetsASecondFailureIn(const QString &title, const QString &text, QObject *parent)
{
    recordingPresenter(title, text, parent);
    secondMayStart.release();
    QThread::sleep(5); // the box "stays open" while the second failure arrives
}

// Recurses until the stack runs out; the volatile buffer keeps the compiler from turning it into a loop.
[[gnu::noinline]] int recurse(int depth)
{
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    // Holds for each depth from 0 on. pad[0] is read after the inner call, so each frame has to
    // stay on the stack. At 256 bytes or more per frame, the 512 KiB worker stack is gone after at
    // most 2048 calls.
    if (depth >= 0)
        return recurse(depth + 1) + pad[0];
    return pad[0];
}

// Kind 0 throws a standard exception, 1 throws an int, and other values reach std::terminate with
// no exception in flight. These are the three cases the terminate handler has to describe.
[[noreturn]] void throwUncaught(int kind)
{
    if (kind == 0)
        throw std::runtime_error("boom");
    if (kind == 1)
        throw 42;
    std::terminate();
}

// Coming back from here is itself a result. Except for "exit-after-lines", which returns 0, a
// returned code means the fatal path did not end the process, and the parent's check for a crash
// exit fails.
int runScenario(const QByteArray &scenario, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    NYX::setFatalDialogPresenter(recordingPresenter);
    if (scenario == "segv") {
        NYX::Platform::installCrashHandler();
        // The volatile target keeps the compiler from dropping the store. Writing to address 0 is
        // what gives "fault address 0x0" in the block.
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (scenario == "overflow") {
        NYX::Platform::installCrashHandler();
        return recurse(0);
    } else if (scenario == "overflow-on-worker") {
        // A thread that runs client code overflows its own (smaller) stack, as a protocol worker would.
        NYX::Platform::installCrashHandler();
        std::unique_ptr<QThread> worker(QThread::create([] {
            // An alternate signal stack belongs to one thread, so the worker has to set up its
            // own. Without it the handler would have no room to run once this stack is full.
            NYX::Platform::installThreadSignalStack();
            recurse(0);
        }));
        // Takes effect only when set before start().
        worker->setStackSize(512 * 1024);
        worker->start();
        worker->wait();
        // Reached only if the worker's overflow did not end the process. A code of its own tells
        // this apart from the general 3.
        return 4;
    } else if (scenario == "segv-after-lines" || scenario == "exit-after-lines") {
        // A stderr line still in its buffer and a diagnostic line still queued when the process ends.
        std::setvbuf(stderr, nullptr, _IOFBF, 65536);
        // With full buffering and a 64 KiB buffer, this short line stays in memory until something
        // flushes it.
        std::fprintf(stderr, "buffered line before the end\n");
        NYX::writeDiagnosticLog(u"ending.log"_s, u"queued line before the end"_s);
        // Both variants share the pending lines above. This one leaves through a normal return
        // from main(), the other goes on to the null write.
        if (scenario.startsWith("exit"))
            return 0;
        NYX::Platform::installCrashHandler();
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (scenario == "abort") {
        NYX::Platform::installCrashHandler();
        std::abort();
    } else if (scenario.startsWith("terminate")) {
        // The last character picks the throwUncaught() case: for "terminate2", '2' - '0' gives 2.
        NYX::installTerminateHandler();
        // Thrown on a worker without a handler, the exception reaches std::terminate there.
        std::thread thrower([kind = scenario.back() - '0'] { throwUncaught(kind); });
        // Detached instead of joined, because the main thread must be in its event loop to show
        // the box for the worker.
        thrower.detach();
        return app.exec();
    } else if (scenario == "fatal-from-worker") {
        // fatalError() finishes with a Qt fatal message, so the handler is installed to show that
        // this does not open another box.
        qInstallMessageHandler(NYX::qtMessageHandler);
        std::thread worker([] { NYX::fatalError(u"Title"_s, u"line one\nline two"_s); });
        worker.detach();
        return app.exec();
    } else if (scenario == "fatal-twice") {
        NYX::setFatalDialogPresenter(presenterThatLetsASecondFailureIn);
        // Has to be started before the main thread fails, since that call stays in the presenter
        // while the box is open.
        std::thread second([] {
            secondMayStart.acquire();
            NYX::fatalError(u"second"_s, u"later"_s);
        });
        second.detach();
        NYX::fatalError(u"first"_s, u"earlier"_s);
    } else if (scenario == "qt-fatal") {
        // This call is the only difference from "qt-fatal-early". Without it the handler treats
        // the message as one from start-up and words both the line and the box differently.
        NYX::setMessageHandlerMainWindow(true, false);
        qInstallMessageHandler(NYX::qtMessageHandler);
        qFatal("broken %d", 7);
    } else if (scenario == "qt-fatal-early") {
        qInstallMessageHandler(NYX::qtMessageHandler);
        qFatal("too early");
    }
    return 3;
}

// The exit code has a meaning only for a normal exit, so the tests compare the status.
struct ChildResult
{
    QByteArray err;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = 0;
};

ChildResult runChild(const QString &scenario)
{
    QProcess child;
    // Starts from the parent's environment, so the child still finds its libraries and settings,
    // and only adds the scenario.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kScenarioVariable), scenario);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildResult result;
    // A hung child is killed after 30 seconds. A killed process counts as a crash exit too, so the
    // status alone proves nothing and the tests also look at stderr.
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    result.err = child.readAllStandardError();
    result.status = child.exitStatus();
    result.code = child.exitCode();
    return result;
}

int countOf(const QByteArray &text, const QByteArray &fragment)
{
    return text.count(fragment);
}

} // namespace

class TestCrashCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crashSignalWritesBlockAndKeepsDefaultAction_data();
    void crashSignalWritesBlockAndKeepsDefaultAction();
    void linesPendingAtTheEndAreWritten_data();
    void linesPendingAtTheEndAreWritten();
    void uncaughtExceptionShowsOneBox_data();
    void uncaughtExceptionShowsOneBox();
    void fatalErrorFromWorkerShowsBoxOnGuiThread();
    void secondFatalErrorShowsNoSecondBox();
    void qtFatalMessageShowsBox_data();
    void qtFatalMessageShowsBox();
    // QtTest runs the slots in the order of declaration. This one changes the state of the parent
    // process for good.
    void onlyOneThreadClaimsTheFatalPath();
};

// The head is a piece of a regular expression, hence the escaped parentheses. The null write has a
// known fault address, while an overflow can hit any address.
void TestCrashCapture::crashSignalWritesBlockAndKeepsDefaultAction_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("head");
    QTest::newRow("segmentation fault")
        << u"segv"_s << u"Signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+, fault address 0x0 ==="_s;
    QTest::newRow("stack overflow on the alternate stack")
        << u"overflow"_s << u"Signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+, fault address 0x[0-9a-f]+ ==="_s;
    QTest::newRow("stack overflow on a worker thread")
        << u"overflow-on-worker"_s
        << u"Signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+, fault address 0x[0-9a-f]+ ==="_s;
    // An abort is raised on purpose and not by a memory access, so its line has no fault address.
    QTest::newRow("abort") << u"abort"_s << u"Signal 6 \\(SIGABRT\\) at 0x[0-9a-f]+ ==="_s;
}

void TestCrashCapture::crashSignalWritesBlockAndKeepsDefaultAction()
{
    QFETCH(QString, scenario);
    QFETCH(QString, head);
    const ChildResult result = runChild(scenario);
    // Writing the block must not swallow the signal: the process still has to end by it.
    QCOMPARE(result.status, QProcess::CrashExit);
    const QString err = QString::fromLocal8Bit(result.err);
    // The line break in front makes sure the block starts on a line of its own, even after
    // unfinished output.
    QVERIFY2(QRegularExpression(u"\n=== NYX5 CRASH: "_s + head + u"\n"_s).match(err).hasMatch(),
             qPrintable(err));
    QVERIFY2(err.endsWith(u"=== END CRASH ===\n"_s), qPrintable(err));

    const QString block = err.section(u"=== NYX5 CRASH:"_s, 1);
    const QStringList frames = block.split(u'\n').filter(QRegularExpression(u"^#"_s));
    QVERIFY(!frames.isEmpty());
    // A stack overflow has thousands of frames, so the trace has to be capped.
    QVERIFY(frames.size() <= 64);
    // The first frame is the faulting code in this executable, given as module and offset.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Two forms are accepted: module and offset, such as "#3  libfoo.so+0x1a2b", or a bare address
    // when no module is given.
    const QRegularExpression frame(u"^#\\d+ +(\\S+\\+0x[0-9a-f]+|0x[0-9a-f]+)$"_s);
    for (const QString &line : frames)
        QVERIFY2(frame.match(line).hasMatch(), qPrintable(line));
    // abort() raises its signal inside the C library, so there the top frame is not in this
    // executable.
    if (scenario != u"abort"_s)
        QVERIFY2(frames.first().startsWith(u"#0  "_s + self + u"+0x"_s), qPrintable(frames.first()));
    else
        QVERIFY2(block.contains(u"\n#0  libc.so"_s), qPrintable(block));
}

void TestCrashCapture::linesPendingAtTheEndAreWritten_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("crash");
    QTest::newRow("crash") << u"segv-after-lines"_s << true;
    QTest::newRow("normal exit") << u"exit-after-lines"_s << false;
}

void TestCrashCapture::linesPendingAtTheEndAreWritten()
{
    QFETCH(QString, scenario);
    QFETCH(bool, crash);
    // Parent and child use the same folder. The file is removed first, so a line from an earlier
    // run cannot pass for a new one.
    const QString log = NYX::writableTmpDir() + u"/ending.log"_s;
    QFile::remove(log);
    const ChildResult result = runChild(scenario);
    QCOMPARE(result.status, crash ? QProcess::CrashExit : QProcess::NormalExit);
    // Finding the line shows the buffer was flushed. In the crash case it must also come before
    // the block, so the output keeps its order.
    const qsizetype line = result.err.indexOf("buffered line before the end\n");
    QVERIFY2(line >= 0, result.err.constData());
    if (crash)
        QVERIFY2(result.err.indexOf("=== NYX5 CRASH:") > line, result.err.constData());
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Exactly one line: it must be neither lost nor written twice when the queue is emptied at the
    // end.
    QCOMPARE(text.count('\n'), 1);
    // What the log puts in front of the text, up to the closing bracket, is left open.
    QVERIFY2(text.endsWith("] queued line before the end\n"), text.constData());
}

void TestCrashCapture::uncaughtExceptionShowsOneBox_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("detail");
    QTest::newRow("standard exception") << u"terminate0"_s << u"boom"_s;
    QTest::newRow("other type") << u"terminate1"_s << u"Unknown C++ exception type"_s;
    QTest::newRow("no exception") << u"terminate2"_s << u"(no further detail available)"_s;
}

void TestCrashCapture::uncaughtExceptionShowsOneBox()
{
    QFETCH(QString, scenario);
    QFETCH(QString, detail);
    const ChildResult result = runChild(scenario);
    QCOMPARE(result.status, QProcess::CrashExit);
    // The same detail has to appear in the stderr line and in the box.
    QVERIFY2(result.err.contains("\n=== NYX5 std::terminate: " + detail.toUtf8() + " ===\n"),
             result.err.constData());
    QCOMPARE(countOf(result.err, "DIALOG "), 1);
    // The box is shown on the GUI thread although the exception was thrown on a worker. "||"
    // stands for an empty line in the text.
    QVERIFY(result.err.contains("DIALOG gui=1 title=[NYX5 - Fatal Error] text=[An uncaught error occurred. "
                                "NYX5 will now close:||" +
                                detail.toUtf8() + "]"));
}

void TestCrashCapture::fatalErrorFromWorkerShowsBoxOnGuiThread()
{
    const ChildResult result = runChild(u"fatal-from-worker"_s);
    QCOMPARE(result.status, QProcess::CrashExit);
    // The text goes to stderr ahead of the box, so it is on record even if the box cannot be
    // shown.
    QVERIFY2(result.err.startsWith(">>> FATAL: Title\nline one\nline two\n"), result.err.constData());
    QCOMPARE(countOf(result.err, "DIALOG "), 1);
    QVERIFY(result.err.contains("DIALOG gui=1 title=[Title] text=[line one|line two]\n"));
    // It ends through Qt's fatal message, on one line; the handler shows no second box.
    QVERIFY2(result.err.contains("Title: line one line two\n"), result.err.constData());
}

void TestCrashCapture::secondFatalErrorShowsNoSecondBox()
{
    const ChildResult result = runChild(u"fatal-twice"_s);
    QCOMPARE(result.status, QProcess::CrashExit);
    QCOMPARE(countOf(result.err, "DIALOG "), 1);
    QVERIFY(result.err.contains("DIALOG gui=1 title=[first] text=[earlier]"));
    // The second failure loses its box but not its text: it is written in full, then noted as
    // suppressed.
    QVERIFY(result.err.contains(">>> FATAL: second\nlater\n"));
    QVERIFY2(result.err.contains(">>> FATAL (suppressed second dialog; first one still showing): second\n"),
             result.err.constData());
}

void TestCrashCapture::qtFatalMessageShowsBox_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("dialog");
    QTest::newRow("with main window")
        << u"qt-fatal"_s << QByteArray("Fatal: broken 7\n")
        << QByteArray("text=[Qt reported a fatal error. NYX5 will now close:||broken 7]");
    QTest::newRow("during start-up") << u"qt-fatal-early"_s << QByteArray("Fatal (early): too early\n")
                                     << QByteArray(
                                            "text=[Qt reported a fatal error during startup. NYX5 will "
                                            "now close:||too early]");
}

void TestCrashCapture::qtFatalMessageShowsBox()
{
    QFETCH(QString, scenario);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, dialog);
    const ChildResult result = runChild(scenario);
    QCOMPARE(result.status, QProcess::CrashExit);
    QVERIFY2(result.err.contains(line), result.err.constData());
    QCOMPARE(countOf(result.err, "DIALOG "), 1);
    QVERIFY(result.err.contains("title=[NYX5 - Fatal Error] " + dialog));
}

// Claiming does not end the process, so this can run without a child.
void TestCrashCapture::onlyOneThreadClaimsTheFatalPath()
{
    constexpr int kThreads = 16;
    std::atomic<bool> go{false};
    std::atomic<int> claims{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            // Threads start one after the other. Holding them all at this gate makes them reach
            // the claim at nearly the same time.
            while (!go.load()) {
            }
            if (NYX::claimFatalError())
                ++claims;
        });
    }
    // Checked before the gate opens. It holds because the other tests raise their failures in
    // child processes.
    QVERIFY(!NYX::fatalErrorRaised());
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(claims.load(), 1);
    QVERIFY(NYX::fatalErrorRaised());
    // The claim is never given back, so a later caller is refused as well.
    QVERIFY(!NYX::claimFatalError());
}

int main(int argc, char **argv)
{
    // Decided before an application object is created, since runScenario() makes its own and only
    // one may exist at a time.
    const QByteArray scenario = qgetenv(kScenarioVariable);
    if (!scenario.isEmpty())
        return runScenario(scenario, argc, argv);
    QCoreApplication app(argc, argv);
    TestCrashCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashcapture.moc"
