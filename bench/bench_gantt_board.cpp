// nyx-bench: gui
//
// The Gantt board over a screen array of 5,000 bars on 200 lines (s_plan_gantt, seven days from 6 o'clock,
// three bands):
//  1. Scene build: GanttWidget::rebuildFromModel after the rows were set, against a bare QGraphicsScene
//     of 5,000 plain QGraphicsRectItems at the same places.
//  2. 100 drag moves across the board: the drop place GanttWidget::dropTargetAt computes on every move of
//     a dragged bar, against QGraphicsScene::items(point) on the bare scene per move.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_gantt_board 2>/dev/null

#include "benchsupport.h"
#include "core/values/programenvironment.h"
#include "dashboard/gantt/ganttboard.h"
#include "dashboard/gantt/ganttdroptarget.h"
#include "dashboard/gantt/ganttwidget.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kBars = 5000;
constexpr int kMoves = 100;
constexpr int kDays = 7;
constexpr int kColumns = 15;
constexpr int kRuns = 15;
// The moves are quick: many more runs keep their median steady on a busy machine.
constexpr int kMoveRuns = 201;

QStringList cells(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList row(kColumns);
    for (const auto &[column, value] : values)
        row[column] = value;
    return row;
}

QString lineName(int line)
{
    return QStringLiteral("M%1").arg(line + 1);
}

// The board's head row, its lines, then the bars spread over lines, days and hours.
QList<QStringList> planRows()
{
    QList<QStringList> rows;
    for (int line = 0; line < kLines; ++line) {
        QStringList row = cells({{0, QStringLiteral("L")},
                                 {1, lineName(line)},
                                 {2, QStringLiteral("Maschine %1").arg(line + 1)}});
        if (line == 0) {
            row[10] = QStringLiteral("01.03.2025");
            row[11] = QString::number(kDays);
            row[12] = QStringLiteral("6");
            row[13] = QStringLiteral("Früh,Spät,Nacht");
            row[14] = QStringLiteral("8");
        }
        rows.append(row);
    }
    for (int bar = 0; bar < kBars; ++bar) {
        const int from = 6 + bar % 14;
        rows.append(cells({{0, QStringLiteral("B")},
                           {1, lineName(bar % kLines)},
                           {2, QStringLiteral("Auftrag %1").arg(bar)},
                           {3, QStringLiteral("0%1.03.2025").arg(1 + (bar / kLines) % kDays)},
                           {4, QString::number(from)},
                           {5, QString::number(from + 2)}}));
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
    ScreenHandler handler;
    Bench::openProgramForm(handler, QStringLiteral("w_plan"), QStringLiteral("f_plan"),
                           Bench::screenFixture("gantt_form.xml"));
    handler.setFormOpts(QStringLiteral("DISPLAYARRAY"), true, 0);
    handler.setEvent(QStringLiteral("ON_ACTION_EVENT"), QStringLiteral("dragdrop"), QStringLiteral("51"));
    handler.setScreenRecordEnabled(QStringLiteral("s_plan_gantt.*"), true, false);
    FglForm *form = handler.currentForm();
    auto *table = form ? form->findChild<TableView *>(QStringLiteral("s_plan_gantt")) : nullptr;
    auto *gantt = form ? form->findChild<GanttWidget *>(QStringLiteral("GanttWidget")) : nullptr;
    if (!table || !gantt) {
        std::fprintf(stderr, "the Gantt form did not build\n");
        return 1;
    }
    handler.waitForEvent();
    form->resize(1200, 800);
    form->show();
    QApplication::processEvents();
    table->tableModel()->setRows(planRows());
    QApplication::processEvents();

    const QList<QGraphicsItem *> built = gantt->scene()->items();
    const int bars = int(std::count_if(built.cbegin(), built.cend(), [](const QGraphicsItem *item) {
        return item->data(0).toString() == QLatin1String("bar");
    }));
    const double build = Bench::medianMs(kRuns, [&] { gantt->rebuildFromModel(); });

    // The same bars as plain rectangles at the board's places.
    std::vector<QRectF> places;
    for (QGraphicsItem *item : gantt->scene()->items()) {
        if (item->data(0).toString() == QLatin1String("bar"))
            places.push_back(item->sceneBoundingRect());
    }
    QGraphicsScene bare;
    const double bareBuild = Bench::medianMs(kRuns, [&] {
        bare.clear();
        for (const QRectF &place : places)
            bare.addRect(place);
    });

    // A bar dragged across the board, over a hundred bars spread over its lines and days.
    std::vector<QPoint> moves;
    for (int move = 0; move < kMoves; ++move)
        moves.push_back(gantt->mapFromScene(places[size_t(move) * places.size() / kMoves].center()));
    int found = 0;
    const double drag = Bench::medianMs(kMoveRuns, [&] {
        GanttDropTarget target;
        for (const QPoint &point : moves)
            found += gantt->dropTargetAt(point, kLines, &target) ? 1 : 0;
    });
    // The bare scene's index is built before the moves, as the board's is.
    bare.items(QPointF(0, 0));
    QApplication::processEvents();
    int hits = 0;
    const double bareDrag = Bench::medianMs(kMoveRuns, [&] {
        for (const QPoint &point : moves)
            hits += int(bare.items(gantt->mapToScene(point)).size());
    });

    std::printf("Gantt %d bars on %d lines (%d bars in the scene)\n", kBars, kLines, bars);
    std::printf(
        "scene build      %8.2f ms   bare scene of %zu rectangles %8.2f ms   ratio %.2f  (target 4x)\n",
        build, places.size(), bareBuild, build / bareBuild);
    std::printf("%d drag moves   %8.3f ms   bare items() per move        %8.3f ms   ratio %.2f  (target 3x)"
                "  (places %d, hits %d)\n",
                kMoves, drag, bareDrag, drag / bareDrag, found / kMoveRuns, hits / kMoveRuns);
    return 0;
}
