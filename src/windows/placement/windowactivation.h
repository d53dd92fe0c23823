#pragma once

class QWidget;

namespace NYX {

// Shows the window maximised or normally, restores it when minimised, raises it, activates it and asks
// its native window to request the activation. Null is ignored. GUI thread.
void showAndActivate(QWidget *window, bool maximised);

} // namespace NYX
