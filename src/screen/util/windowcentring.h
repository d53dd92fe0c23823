#pragma once

class QWidget;

namespace NYX {

// Moves the widget so that its centre lies on the centre of the parent's frame, kept inside the available
// geometry of the parent's screen; a widget larger than that keeps its left and top edges on the screen.
// Nothing happens without widget or parent.
void centreOverParent(QWidget *widget, const QWidget *parent);

} // namespace NYX
