#pragma once

#include "dashboard/olap/olapslice.h"

#include <QPointer>
#include <QWidget>

class FglForm;
class QAbstractItemModel;
class QTimer;
class QWebEngineView;
class TableView;

// The OLAP slice of a screen array (s_olap_result) as a drillable pivot in the OLAP page
// (qrc:/web/nyx_olap.html). The axes come from the form fields os_akt_zeilen, os_akt_spalten and
// os_total1 and the dimension table s_olap_meta; a click in the page comes back as a title "nyxolap:..."
// and becomes the fields od_dim, od_ebene, od_member and an ON ACTION olap_drill, olap_drillup or
// olap_reset. GUI thread only.
class OlapWidget : public QWidget
{
    Q_OBJECT

public:
    OlapWidget(TableView *table, QWidget *parent = nullptr);

    QWebEngineView *webView() const { return m_webView; }
    bool isPageLoaded() const { return m_pageLoaded; }
    QString lastScript() const { return m_lastScript; }
    const OlapAxes &axes() const { return m_axes; }

public Q_SLOTS:
    void scheduleRebuild();
    void rebuildFromModel();
    void onLoadFinished(bool ok);
    void onTitleChanged(const QString &title);

private:
    FglForm *form() const;
    QString fieldValue(const QString &name) const;
    void setFieldValue(const QString &name, const QString &value);
    void readMeta();

    QPointer<TableView> m_tableView;
    QPointer<QAbstractItemModel> m_model;
    QWebEngineView *m_webView = nullptr;
    QTimer *m_rebuildTimer = nullptr;
    bool m_pageLoaded = false;
    QString m_lastScript;
    OlapColumns m_columns;
    bool m_columnsDetected = false;
    OlapAxes m_axes;
};
