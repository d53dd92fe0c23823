/*
 * Raises a window above its siblings, then requests activation, which the window system may
 * refuse.
 */
#include "core/platform/foregroundwindow.h"

#include <QWindow>

namespace NYX {

void bringToForeground(QWindow *window)
{
    if (!window)
        return;
    window->raise();
    window->requestActivate();
}

} // namespace NYX
