#pragma once

#include "dashboard/chart/chartseriesbuilder.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QTimer;
class QWebEngineView;
class TableView;

// A screen array shown as a chart in the chart page (qrc:/web/nyx_chart.html): the hidden table's rows
// become bar and line series that follow every model change. Whichever comes second, the page load or
// the first rows, sends the chart; removing rows keeps the last chart. GUI thread only.
class KpiGraphWidget : public QWidget
{
    Q_OBJECT

public:
    KpiGraphWidget(TableView *table, const QString &kind, QWidget *parent = nullptr);

    QString kind() const { return m_builder.kind(); }
    QWebEngineView *webView() const { return m_webView; }
    bool isPageLoaded() const { return m_pageLoaded; }
    QString lastScript() const { return m_lastScript; }

public Q_SLOTS:
    void scheduleRebuild();
    void rebuildFromModel();
    void onLoadFinished(bool ok);

Q_SIGNALS:
    // A script went into the loaded page.
    void scriptSent(const QString &script);

private:
    void runScript(const QString &script);

    QPointer<TableView> m_tableView;
    QPointer<QAbstractItemModel> m_model;
    QWebEngineView *m_webView = nullptr;
    QTimer *m_rebuildTimer = nullptr;
    bool m_pageLoaded = false;
    QString m_lastScript;
    ChartSeriesBuilder m_builder;
};
