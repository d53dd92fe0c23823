/*
 * Lets the content widget decide first whether its sub-window may close; a refusal ends the close
 * there, and agreement passes it on to QMdiSubWindow.
 */
#include "windows/containers/fglmdisubwindow.h"

#include "core/log/functiontrace.h"

#include <QCloseEvent>
#include <QCoreApplication>

FglMdiSubWindow::FglMdiSubWindow(QWidget *parent)
    : ActiveBorderMdiSubWindow(parent)
{
}

void FglMdiSubWindow::closeEvent(QCloseEvent *event)
{
    if (QWidget *content = widget()) {
        // A new QCloseEvent starts out accepted, so only an explicit refusal stops the close.
        QCloseEvent forwarded;
        QCoreApplication::sendEvent(content, &forwarded);
        if (!forwarded.isAccepted()) {
            NYX::traceFunction("FglMdiSubWindow", "closeEvent", "Child widget rejected close");
            event->ignore();
            return;
        }
    }
    // The base class's after-close callback belongs to the other widgets' sub-windows.
    QMdiSubWindow::closeEvent(event);
}
