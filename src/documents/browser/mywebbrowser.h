#pragma once

#include <QWebEngineView>

// The web view of the browser window; its context menu offers Reload, Select All and Copy.
class MyWebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
