#pragma once

class QWidget;

namespace NYX {

// Closes the MDI sub-window that holds the widget, or the widget itself when no sub-window holds it.
void closeSubWindowOrWidget(QWidget *widget);

// Whether an MDI sub-window holds the widget.
bool isInSubWindow(const QWidget *widget);

} // namespace NYX
