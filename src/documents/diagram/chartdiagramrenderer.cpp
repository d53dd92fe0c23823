#include "documents/diagram/chartdiagramrenderer.h"

#include "documents/diagram/chart.h"
#include "protocol/seams/guithreadcall.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

// Shared by the waiting job and the drawing on the GUI thread: the drawing holds the mutex while it runs,
// so once the job has given up, nothing more is written into its folder.
struct DrawState
{
    QMutex mutex;
    bool abandoned = false;
    bool saved = false;
};

bool draw(const ReportDiagram &diagram, const QString &documentFolder, const QString &pictureName)
{
    Chart chart;
    chart.rows = diagram.rows;
    chart.categories = diagram.categories;
    chart.seriesNames = diagram.seriesNames;
    chart.sliceLabels = diagram.sliceLabels;
    chart.sliceValues = diagram.sliceValues;
    if (diagram.kind == ReportDiagram::Kind::Bar)
        chart.buildBarChart();
    else if (diagram.kind == ReportDiagram::Kind::Pie)
        chart.buildPieChart();
    return chart.saveImage(documentFolder, pictureName);
}

} // namespace

bool ChartDiagramRenderer::render(const ReportDiagram &diagram, const QString &documentFolder,
                                  const QString &pictureName)
{
    auto state = std::make_shared<DrawState>();
    const bool ran = NYX::runOnObjectThread(
        QCoreApplication::instance(),
        [state, diagram, documentFolder, pictureName] {
            QMutexLocker locker(&state->mutex);
            if (!state->abandoned)
                state->saved = draw(diagram, documentFolder, pictureName);
        },
        m_waitMs);
    QMutexLocker locker(&state->mutex);
    if (!ran) {
        state->abandoned = true;
        if (!state->saved)
            qWarning("Report diagram: the GUI thread did not draw within %d ms", m_waitMs);
    }
    return state->saved;
}
