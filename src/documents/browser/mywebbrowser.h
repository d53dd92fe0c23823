#pragma once

#include <QWebEngineView>

// The web view of the browser window; its context menu offers Reload, Select All and Copy. A local page
// loads the pictures and style sheets it names, but its scripts cannot read other local files.
class MyWebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    explicit MyWebBrowser(QWidget *parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
