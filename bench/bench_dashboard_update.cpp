// nyx-bench: gui
// One dashboard update naming 200 tiles, applied by five dashboards of 200 tiles each (the update reaches
// every view, each applies it to its own tiles and lays them out again), against parsing the same
// update and setting 1,000 plain QLabel texts. Targets: under 16 ms, at most ten times the labels.
// The tiles' debug lines go to the log as in the client (stderr redirected and buffered, the client's
// message handler).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_dashboard_update [--runs N]

#include "core/startup/qtmessagehandler.h"
#include "core/startup/stderrlog.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/view/dashboardview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kViews = 5;
constexpr int kTiles = 200;
constexpr int kLabels = 1000;
constexpr int kDefaultRuns = 9;

QByteArray updateText(int round)
{
    QJsonArray widgets;
    for (int n = 0; n < kTiles; ++n)
        widgets.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("T%1").arg(n)},
                                   {QStringLiteral("title"), QStringLiteral("Umsatz %1").arg(n)},
                                   {QStringLiteral("value"), 1000 * n + round},
                                   {QStringLiteral("unit"), QStringLiteral("EUR")},
                                   {QStringLiteral("trend"), round % 7}});
    return QJsonDocument(QJsonObject{{QStringLiteral("widgets"), widgets}}).toJson(QJsonDocument::Compact);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int kRuns = runsAt > 0 && runsAt + 1 < args.size() ? qMax(1, args.at(runsAt + 1).toInt()) : kDefaultRuns;
    // The log as the client writes it: stderr redirected to a file with the client's buffer, messages
    // through the client's handler.
    QTemporaryFile log;
    log.open();
    std::fflush(stderr);
    FILE *console = fdopen(dup(fileno(stderr)), "w");
    NYX::redirectStderr(QFile::encodeName(log.fileName()));
    qInstallMessageHandler(NYX::qtMessageHandler);

    std::vector<std::unique_ptr<DashboardView>> views;
    for (int v = 0; v < kViews; ++v) {
        views.push_back(std::make_unique<DashboardView>(QStringLiteral("01"), QStringLiteral("demo"),
                                                        QStringLiteral("MASTER")));
        DashboardView *view = views.back().get();
        view->resize(1600, 900);
        for (int n = 0; n < kTiles; ++n) {
            auto *tile = new DashboardItem(QStringLiteral("T%1").arg(n), QStringLiteral("verkaufs_modul"),
                                           QStringLiteral("Umsatz"), QStringLiteral("fglgo p"));
            tile->setWidgetType(QStringLiteral("kpi"));
            view->addWidgetToScene(tile, view->nextTilePosition(tile->size()), QStringLiteral("fglgo p"));
        }
    }
    std::vector<QLabel *> labels;
    QWidget holder;
    for (int n = 0; n < kLabels; ++n)
        labels.push_back(new QLabel(&holder));

    std::vector<double> dashboardMs;
    std::vector<double> labelMs;
    for (int round = 0; round < kRuns; ++round) {
        const QByteArray text = updateText(round);
        QElapsedTimer clock;
        clock.start();
        const QJsonObject update = QJsonDocument::fromJson(text).object();
        for (auto &view : views) {
            view->onDashboardDataReceived(update);
            view->updateItems();
        }
        dashboardMs.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        const QJsonArray widgets = QJsonDocument::fromJson(text).object().value(QStringLiteral("widgets")).toArray();
        for (int n = 0; n < kLabels; ++n)
            labels[n]->setText(widgets.at(n % kTiles).toObject().value(QStringLiteral("title")).toString() +
                               QString::number(round));
        labelMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double dashboard = median(dashboardMs);
    const double plain = median(labelMs);
    std::fprintf(console,
                 "dashboard update of %d tiles in %d views, median of %d runs:\n"
                 "  apply and re-layout:            %.2f ms (target under 16)\n"
                 "  parse and %d QLabel texts:    %.2f ms\n"
                 "  ratio %.1f (target at most 10)\n",
                 kTiles, kViews, kRuns, dashboard, kLabels, plain, dashboard / plain);
    std::fclose(console);
    return 0;
}
