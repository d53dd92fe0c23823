#pragma once

class QWidget;

namespace NYX {

// Takes a maximised window out of the maximised state while keeping the rectangle it covered, instead of
// letting it jump back to its older normal geometry; any other window is only shown normal. Null is
// ignored. GUI thread.
void showNormalKeepingGeometry(QWidget *widget);

// Undoes one level of the application's override cursor (the busy cursor of a login). Callable from any
// thread: the work is queued to the GUI thread.
void restoreCursor();

} // namespace NYX
