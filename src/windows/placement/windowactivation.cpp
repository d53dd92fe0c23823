/*
 * Brings a window to the front in order: show, leave the minimised state, raise, activate.
 */
#include "windows/placement/windowactivation.h"

#include <QWidget>
#include <QWindow>

namespace NYX {

void showAndActivate(QWidget *window, bool maximised)
{
    if (!window)
        return;
    if (maximised)
        window->showMaximized();
    else
        window->show();
    // Clears only the minimised bit, so a window that is also maximised comes back maximised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
}

} // namespace NYX
