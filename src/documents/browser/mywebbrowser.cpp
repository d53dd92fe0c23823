#include "documents/browser/mywebbrowser.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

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
