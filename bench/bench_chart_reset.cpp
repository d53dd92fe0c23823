// nyx-bench: gui
//
// The chart of a screen array (s_umsatz_graph: jahr, monat, umsatz) in the real chart page: a model reset
// of 20,000 rows until ECharts reports "finished" for the new chart, against the same setSeries script
// run straight in the page until "finished". Qt WebEngine offscreen with the vendored ECharts.
// Run: QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu build/bench/bench_chart_reset
// 2>/dev/null

#include "benchsupport.h"
#include "dashboard/chart/kpigraphwidget.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 20000;
constexpr int kRuns = 9;
// Limits each wait separately: the page load, a single script answer and the wait for "finished".
constexpr int kWaitMs = 60000;

// Turns the asynchronous runJavaScript into a blocking call: a local event loop runs until the
// callback has stored the value. If no answer comes in time, the timer ends the loop and the
// result is an invalid QVariant, which toBool reads as false.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    QEventLoop loop;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    // The loop is the timer's context object, so a timer still pending when the answer arrives is
    // dropped together with the loop.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Arms a flag that the chart's next "finished" sets.
void armFinished(QWebEngineView *view)
{
    // The old handler is removed before the new one is added, so repeated calls leave one handler
    // and not a growing pile. Because evaluate waits for the script's return value, the flag is
    // down before the caller goes on to change the chart.
    evaluate(view, QStringLiteral(
                       "(function () { window.nyxBenchDone = false;"
                       " var c = echarts.getInstanceByDom(document.getElementById('chart'));"
                       " c.off('finished'); c.on('finished', function () { window.nyxBenchDone = true; });"
                       " return true; })()"));
}

// Polls the flag that armFinished cleared. Each evaluate runs an event loop, so the application's
// own events are handled between the questions too. The time measured around it therefore includes
// the script round trip that sees the flag.
bool waitFinished(QWebEngineView *view)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        if (evaluate(view, QStringLiteral("window.nyxBenchDone === true")).toBool())
            return true;
    }
    return false;
}

// Sorts its own copy; of 9 times it returns index 4. The vector must not be empty.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Makes year, month and revenue for each row. With offset 1, row 13 is 2001, 2, 482, from (13 * 37
// + 1) % 1000. The years wrap after 26, so the pair of year and month repeats every 312 rows. The
// offset changes the revenue only.
QList<QStringList> revenueRows(int offset)
{
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int n = 0; n < kRows; ++n)
        rows.append({QString::number(2000 + (n / 12) % 26), QString::number(1 + n % 12),
                     QString::number((n * 37 + offset) % 1000)});
    return rows;
}

// Takes the form fixture and cuts two columns, each with its TableColumn and its Link element, so
// that the form fits the three values revenueRows supplies.
QString chartForm()
{
    QString text = Bench::screenFixture("umsatz_form.xml");
    for (const char *column : {"u_presets", "marge"}) {
        // A column element may span several lines, hence the option that lets the dot match line
        // ends. The lazy ".*?" stops at the first closing tag; a greedy one would also delete the
        // columns that follow.
        text.remove(
            QRegularExpression(QStringLiteral("\\s*<TableColumn name=\"s_umsatz_graph.%1\".*?</TableColumn>")
                                   .arg(QLatin1String(column)),
                               QRegularExpression::DotMatchesEverythingOption));
        text.remove(
            QRegularExpression(QStringLiteral("\\s*<Link colName=\"%1\"[^>]*/>").arg(QLatin1String(column))));
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt WebEngine needs this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium does not start as root with its sandbox on. A value already in the environment is
    // left alone.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
    QApplication app(argc, argv);
    ScreenHandler handler;
    FglForm *form =
        Bench::openProgramForm(handler, QStringLiteral("w_umsatz"), QStringLiteral("f_umsatz"), chartForm());
    auto *table = form ? form->findChild<TableView *>(QStringLiteral("s_umsatz_graph")) : nullptr;
    auto *chart = form ? form->findChild<KpiGraphWidget *>(QStringLiteral("KpiGraphWidget")) : nullptr;
    if (!table || !chart) {
        std::fprintf(stderr, "the chart form did not build\n");
        return 1;
    }
    form->resize(1000, 600);
    form->show();
    QElapsedTimer loadClock;
    loadClock.start();
    // The page loads through events of this thread, so the wait has to process them; a plain sleep
    // would never see it loaded.
    while (!chart->isPageLoaded() && loadClock.elapsed() < kWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!chart->isPageLoaded()) {
        std::fprintf(stderr, "the chart page did not load\n");
        return 1;
    }
    QWebEngineView *view = chart->webView();
    // A first fill outside the measurement, so the timed resets replace existing data.
    table->tableModel()->setRows(revenueRows(0));
    QApplication::processEvents();
    armFinished(view);

    std::vector<double> reset;
    std::vector<double> straight;
    for (int run = 0; run < kRuns; ++run) {
        // Offsets 1 to 9 differ from the first fill and from each other, so every reset brings new
        // revenue values. The rows are made before the clock starts.
        const QList<QStringList> rows = revenueRows(run + 1);
        // Must precede the reset: the flag is still true from the previous measurement, and
        // waitFinished would return at once.
        armFinished(view);
        QElapsedTimer clock;
        clock.start();
        table->tableModel()->setRows(rows);
        if (!waitFinished(view)) {
            std::fprintf(stderr, "no finished after the model reset\n");
            return 1;
        }
        reset.push_back(double(clock.nsecsElapsed()) / 1e6);

        // Fetched after the reset has finished, so it is the script of this run's rows.
        const QString script = chart->lastScript();
        armFinished(view);
        clock.restart();
        // Sent without a callback; waitFinished notices the end. Both measurements use the same
        // polling, so its cost falls on each side of the ratio.
        view->page()->runJavaScript(script);
        if (!waitFinished(view)) {
            std::fprintf(stderr, "no finished after the page script\n");
            return 1;
        }
        straight.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double viaModel = median(reset);
    const double inPage = median(straight);
    std::printf(
        "chart %d rows x 3 columns: model reset to finished %8.1f ms   setSeries in the page %8.1f ms   "
        "ratio %.2f  (target 1.3x)\n",
        kRows, viaModel, inPage, viaModel / inPage);
    delete form; // the page goes before the web profile
    return 0;
}
