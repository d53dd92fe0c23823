#pragma once

#include <QString>

#include <functional>

class QWidget;

// What forms ask of the application around them: the main window's toasts and the end of the login's
// splash. The toasts go to the main window registered with MainFrameLink (its slots showToast and
// setToastAnchor), queued or direct; without one they do nothing. GUI thread unless said otherwise.
namespace NYX::FormApplication {

// A toast of the main window (type 0 success, 1 error, 2 warning, 3 info), queued. Any thread.
void postToast(const QString &text, int type, int durationMs);
// Toasts are stacked over this form from now on.
void setToastAnchor(QWidget *form);

// A program window is up: the login's splash has done its job. Runs what the splash installed.
void programWindowShown();
void setProgramWindowShownHandler(std::function<void()> handler);

} // namespace NYX::FormApplication
