/*
 * Keeps a chart page in step with a table's model. Model signals start a timer, the timer runs
 * rebuildFromModel, and the builder's script is stored in m_lastScript and sent if the page is
 * loaded. Otherwise onLoadFinished sends the stored script. Rows already present at construction
 * are not drawn until a model change or an outside call starts a rebuild.
 */
#include "dashboard/chart/kpigraphwidget.h"

#include "dashboard/chart/arraymodel.h"
#include "dashboard/chart/chartsurface.h"
#include "widgets/table/tableview.h"

#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

const QUrl kChartPage(QStringLiteral("qrc:/web/nyx_chart.html"));

} // namespace

KpiGraphWidget::KpiGraphWidget(TableView *table, const QString &kind, QWidget *parent)
    : QWidget(parent)
    , m_tableView(table)
    , m_builder(kind)
{
    m_model = arraySourceModel(table);
    setObjectName(QStringLiteral("KpiGraphWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(360, 220);
    setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new QWebEngineView(this);
    m_webView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_webView);
    connect(m_webView, &QWebEngineView::loadFinished, this, &KpiGraphWidget::onLoadFinished);
    m_webView->load(kChartPage);

    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    // With interval 0 the rebuild runs from the event loop. A burst of model signals restarts the
    // same timer and so costs one rebuild, made after the changes are done.
    m_rebuildTimer->setInterval(0);
    connect(m_rebuildTimer, &QTimer::timeout, this, &KpiGraphWidget::rebuildFromModel);
    connectArrayChanges(m_model.data(), this, &KpiGraphWidget::scheduleRebuild);
}

void KpiGraphWidget::scheduleRebuild()
{
    m_rebuildTimer->start();
}

void KpiGraphWidget::rebuildFromModel()
{
    // Table and model are guarded pointers, so a timeout after either was destroyed ends here.
    if (!m_tableView || !m_model)
        return;
    QStringList names;
    for (int column = 0; column < m_model->columnCount(); ++column)
        names.append(m_tableView->getColumnName(column));
    // Column names are fixed by the first rebuild that gets here; the detection line is therefore
    // printed once per widget.
    if (m_builder.detectColumns(names)) {
        std::fprintf(stderr, "%s\n", qPrintable(m_builder.detectionLine()));
        std::fflush(stderr);
    }
    if (m_builder.valueColumnCount() == 0)
        return;
    const QString script = m_builder.buildSeriesScript(m_model);
    // An empty script is not stored, so the last chart also survives a model without chartable
    // rows.
    if (script.isEmpty())
        return;
    m_lastScript = script;
    if (m_pageLoaded)
        runScript(script);
}

void KpiGraphWidget::onLoadFinished(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, ">>> KpiGraph: nyx_chart.html failed to load\n");
        std::fflush(stderr);
        return;
    }
    m_pageLoaded = true;
    runScript(QStringLiteral("setSurface('%1')").arg(chartSurfaceColour().name()));
    if (!m_lastScript.isEmpty())
        runScript(m_lastScript);
}

void KpiGraphWidget::runScript(const QString &script)
{
    // runJavaScript does not wait for the page, so scriptSent reports the hand-over and not a
    // finished drawing.
    m_webView->page()->runJavaScript(script);
    Q_EMIT scriptSent(script);
}
