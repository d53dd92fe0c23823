#pragma once

class QWindow;

namespace NYX {

// Brings a native window to the foreground: on Windows it is made topmost and at once not topmost again
// (without moving or resizing it) and then made the foreground window; elsewhere the window is raised and
// asked to take the activation. Null is ignored. GUI thread.
void bringToForeground(QWindow *window);

} // namespace NYX
