// Dashboard tiles put on open programs: 500 frontcalls "ui.dashboard.additem" with ten parameters, each
// searched across 30 screen controllers on the GUI thread (two of them show the company's dashboard), from
// the receipt of the first frontcall on the protocol worker to the last addDashboardItem call, against
// 500 four-parameter ones that go to the current program directly. The frontcalls' diagnostic lines go
// to a log file, as in the client. Target: the search costs at most twice the direct call.
// Run: build/bench/bench_dashboard_tiles

#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/commands/elementhandlerhost.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcalldispatcher.h"
#include "protocol/dispatch/windowformfrontcalls.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/xml/xmltree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Together with the matches per call this fixes how many tiles run waits for: 500 * 2 = 1000 for
// the searched calls, 500 for the direct ones.
constexpr int kFrontcalls = 500;
constexpr int kControllers = 30;
constexpr int kRuns = 7;

// Raised by addDashboardItem and read by the wait loop in run. Being atomic, it stays correct
// whichever thread the slot is called in.
std::atomic<int> s_tiles{0};

// Plays the screen controller for the frontcalls. Its two functions are known to Qt's meta-object
// system, so code that holds only a QObject pointer can call them by name; a changed name or
// parameter list would break such calls without a compile error.
class TileController : public QObject
{
    Q_OBJECT

public:
    TileController(const QString &firma, const QString &db)
        : m_firma(firma)
        , m_db(db)
    {
    }
    Q_INVOKABLE bool dashboardMatches(const QString &firma, const QString &db) const
    {
        return m_firma == firma && m_db == db;
    }

public Q_SLOTS:
    // Counts the delivery and ignores the tile's data, so no work of a real dashboard enters the
    // time.
    void addDashboardItem(const QString &, const QString &, const QString &, const QString &, bool,
                          const QString &, const QString &, const QString &)
    {
        ++s_tiles;
    }

private:
    QString m_firma;
    QString m_db;
};

// Gives the dispatcher and the element handlers the surroundings they ask for, with fixed answers
// and empty actions. Both members receive *this while the host is still being constructed, and
// both are destroyed before its base classes.
class BenchHost : public DispatchHost, public ElementHandlerHost
{
public:
    BenchHost()
        : m_handlers(*this)
        , m_frontcalls(*this)
    {
        m_frontcalls.addFamily(std::make_unique<WindowFormFrontcalls>());
    }
    FrontcallDispatcher &frontcalls() { return m_frontcalls; }
    // The pointer is not guarded by a lock. Set it only while no worker runs; main does so once,
    // before the first run.
    void setController(QObject *controller) { m_controller = controller; }

    QObject *currentController() const override { return m_controller; }
    int currentEnvelopeId() const override { return 1; }
    int currentProcessId() const override { return 100; }
    void sendReplyNow(const QString &) override {}
    QString serverCodeSet() const override { return QStringLiteral("UTF-8"); }
    bool stopRequested() const override { return false; }
    DialogElementHandlers &elementHandlers() override { return m_handlers; }
    void requestMessageBox(const QString &, const QString &, const QString &, const QString &,
                           const QString &, int) override
    {
    }
    void setServerCodeSet(const QString &) override {}
    void setStartupEnvironmentValue(const QString &, const QString &) override {}
    void refreshPicsSearchPaths() override {}
    void abandonCurrentProgram() override {}

private:
    QObject *m_controller = nullptr;
    DialogElementHandlers m_handlers;
    FrontcallDispatcher m_frontcalls;
};

// Builds and parses all elements in advance, so the XML work is not timed. Each parameter has its
// %1 replaced by the call's number: "kpi%1" becomes "kpi7" in call 7. The elements are used after
// their document variable has gone out of scope.
QList<XmlElement> frontcalls(const QStringList &parameters)
{
    QList<XmlElement> elements;
    for (int n = 0; n < kFrontcalls; ++n) {
        QString params;
        for (const QString &parameter : parameters)
            params += QStringLiteral("<P>%1</P>").arg(parameter.arg(n));
        XmlTree document;
        document.setContent(
            QStringLiteral("<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.dashboard.additem\" EXPECT=\"0\">"
                           "<PARAMS>%1</PARAMS></FRONTCALL>")
                .arg(params));
        elements.append(document.documentElement());
    }
    return elements;
}

// Milliseconds from the first frontcall to the last tile delivered.
double run(BenchHost &host, const QList<XmlElement> &elements, int tilesPerCall)
{
    // Cleared before the worker starts; a count left from the previous run would end the wait loop
    // too early.
    s_tiles = 0;
    // The loop below has no timeout, so tilesPerCall must match the controllers really reached.
    // Too high a figure would wait forever; too low a one would stop the clock early and leave
    // late tiles to be counted in the next run.
    const int expected = kFrontcalls * tilesPerCall;
    QElapsedTimer clock;
    clock.start();
    // The lambda holds references to the caller's objects, which is sound because run waits for
    // the thread before it returns.
    QThread *worker = QThread::create([&host, &elements] {
        for (const XmlElement &element : elements)
            host.frontcalls().dispatch(element);
    });
    worker->start();
    // This thread has to keep processing events, since calls queued to the controllers living in
    // it are carried out only here. Just waiting for the worker would leave them undelivered.
    while (s_tiles.load() < expected)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Read before the wait below, so the end of the thread is not counted.
    const double ms = clock.nsecsElapsed() / 1e6;
    // A QThread must have finished before it is deleted.
    worker->wait();
    delete worker;
    return ms;
}

// Of 7 values this is index 3 after sorting. An empty vector makes at() throw.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryFile log;
    log.open();
    std::fflush(stderr);
    // Duplicates the descriptor before freopen closes the original, so the results can still reach
    // the console while everything else written to stderr goes to the log file.
    FILE *console = fdopen(dup(fileno(stderr)), "w");
    std::freopen(QFile::encodeName(log.fileName()).constData(), "w", stderr);
    // Buffered as the client's stderr log is.
    static char buffer[64 * 1024];
    // Has to follow freopen directly, before anything is written to the reopened stream. The
    // buffer is static because stderr is flushed at exit, when main's local variables are gone.
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);

    std::vector<std::unique_ptr<TileController>> controllers;
    for (int n = 0; n < kControllers; ++n) {
        // Two controllers get company "01"; the others get "10" to "39" without 17 and 33, so none
        // of them matches by accident. This is where the 2 tiles per searched call come from.
        const bool shows = n == 7 || n == 23;
        controllers.push_back(std::make_unique<TileController>(
            shows ? QStringLiteral("01") : QStringLiteral("%1").arg(n + 10), QStringLiteral("demo")));
        // The list is given a plain pointer while the vector keeps ownership, so the controllers
        // have to live through all the runs.
        ScreenHandlerList::add(controllers.back().get(), 1, 1000 + n);
    }
    BenchHost host;
    // The current controller is the last one, company "39", which is not one of the two matches.
    host.setController(controllers.back().get());

    // The fifth and sixth parameters are the company and database that dashboardMatches compares;
    // the %1 inside the list gives each call its own last value.
    const QList<XmlElement> searched = frontcalls(
        {QStringLiteral("kpi%1"), QStringLiteral("chart.svg"), QStringLiteral("Umsatz %1"),
         QStringLiteral("run kpi"), QStringLiteral("01"), QStringLiteral("demo"), QStringLiteral("1"),
         QStringLiteral("[1,2,3,%1]"), QStringLiteral("sparkline"), QStringLiteral("EUR")});
    const QList<XmlElement> direct = frontcalls({QStringLiteral("kpi%1"), QStringLiteral("chart.svg"),
                                                 QStringLiteral("Umsatz %1"), QStringLiteral("run kpi")});
    std::vector<double> searchedMs;
    std::vector<double> directMs;
    for (int n = 0; n < kRuns; ++n) {
        // The two kinds take turns within each round, so a change in the machine's load touches
        // both medians alike.
        searchedMs.push_back(run(host, searched, 2));
        directMs.push_back(run(host, direct, 1));
    }
    const double searchedMedian = median(searchedMs);
    const double directMedian = median(directMs);
    // Goes to the saved console stream, as stderr now leads to the log.
    std::fprintf(console,
                 "dashboard tiles, %d frontcalls, median of %d runs:\n"
                 "  ten parameters, searched over %d controllers (2 matches): %.2f ms\n"
                 "  four parameters, current controller:                     %.2f ms\n"
                 "  ratio %.2f (target at most 2)\n",
                 kFrontcalls, kRuns, kControllers, searchedMedian, directMedian,
                 searchedMedian / directMedian);
    std::fclose(console);
    return 0;
}

#include "bench_dashboard_tiles.moc"
