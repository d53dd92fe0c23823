#pragma once

#include <QWidget>

class QVBoxLayout;
class QWebEngineView;

// The chart window a 4GL program opens from a data file in the temporary folder: a bar, line or pie
// chart drawn by the chart page (qrc:/web/nyx_chart.html). A chart built before the page has loaded is
// sent when it has. GUI thread only.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget *parent = nullptr);

    // 0 when a chart went to the page, 1 when the file gave no lines.
    int showBarChart(const QString &fileName);
    int showLineChart(const QString &fileName);
    int showPieChart(const QString &fileName);
    void applyMinimumSize();

    QWebEngineView *webView() const { return m_webView; }
    bool isPageLoaded() const { return m_pageLoaded; }
    QString pendingScript() const { return m_pendingScript; }

public Q_SLOTS:
    void onLoadFinished(bool ok);

private:
    int showChart(const QString &kind, const QString &fileName, const char *noValuesMessage);

    QVBoxLayout *m_layout = nullptr;
    QWebEngineView *m_webView = nullptr;
    bool m_pageLoaded = false;
    QString m_pendingScript;
};
