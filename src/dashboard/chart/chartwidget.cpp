/*
 * Loads the chart page into a web view and sends it charts built from data files. Each show method
 * goes through showChart, which turns the file's lines into a setChart call and stores it in
 * m_pendingScript. The script runs at once when the page is loaded; otherwise onLoadFinished runs
 * it. Of several charts requested before that, the last one is drawn.
 */
#include "dashboard/chart/chartwidget.h"

#include "dashboard/chart/chartdatafile.h"
#include "dashboard/chart/chartsurface.h"

#include <QDebug>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 300;

} // namespace

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new QWebEngineView(this);
    m_layout->addWidget(m_webView);
    connect(m_webView, &QWebEngineView::loadFinished, this, &ChartWidget::onLoadFinished);
    m_webView->load(QUrl(QStringLiteral("qrc:/web/nyx_chart.html")));
    applyMinimumSize();
}

void ChartWidget::applyMinimumSize()
{
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

int ChartWidget::showBarChart(const QString &fileName)
{
    return showChart(QStringLiteral("bar"), fileName, "No values for barChart");
}

int ChartWidget::showLineChart(const QString &fileName)
{
    return showChart(QStringLiteral("line"), fileName, "No values for Line Chart");
}

int ChartWidget::showPieChart(const QString &fileName)
{
    return showChart(QStringLiteral("pie"), fileName, "No values for Pie Chart");
}

int ChartWidget::showChart(const QString &kind, const QString &fileName, const char *noValuesMessage)
{
    const QStringList lines = ChartDataFile::readLines(fileName);
    // The stored script is left alone here, so a chart already shown or waiting survives a failed
    // request.
    if (lines.isEmpty()) {
        qDebug() << noValuesMessage;
        return 1;
    }
    // The script stays stored after it was sent, so a further successful load of the page draws
    // the same chart again.
    m_pendingScript = QStringLiteral("setChart(%1)").arg(ChartDataFile::description(kind, lines));
    if (m_pageLoaded)
        m_webView->page()->runJavaScript(m_pendingScript);
    return 0;
}

void ChartWidget::onLoadFinished(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, ">>> ChartWidget: chart.html failed to load\n");
        std::fflush(stderr);
        return;
    }
    m_pageLoaded = true;
    // The background is set before the chart is sent, and it is read at load time, so later theme
    // changes do not reach the page from here.
    m_webView->page()->runJavaScript(QStringLiteral("setSurface('%1')").arg(chartSurfaceColour().name()));
    if (!m_pendingScript.isEmpty())
        m_webView->page()->runJavaScript(m_pendingScript);
}
