#include "documents/browser/mywebbrowser.h"

#include "documents/browser/localfilerequestguard.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

MyWebBrowser::MyWebBrowser(QWidget *parent)
    : QWebEngineView(parent)
{
    // Pages the server placed in the exchange folder are local files too: they reach their own files only.
    page()->setUrlRequestInterceptor(new LocalFileRequestGuard(page()));
}

void MyWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *reload = pageAction(QWebEnginePage::Reload);
    reload->setToolTip(QStringLiteral("Reload"));
    menu->addAction(reload);
    menu->addSeparator();
    menu->addAction(pageAction(QWebEnginePage::SelectAll));
    menu->addAction(pageAction(QWebEnginePage::Copy));
    menu->popup(event->globalPos());
}
