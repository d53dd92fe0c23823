#pragma once

class FglForm;
class QKeyEvent;
class QWidget;

// How the type-ahead replay hands keys to widgets. GUI thread.
namespace NYX::FormNavigation {

// Delivers a copy of the key to the widget through the event system (and, on X11, repaints the widget's
// area of its window).
void deliverKey(QWidget *target, const QKeyEvent &key);
// The same straight to the widget's own key handling, past every event filter: the form drops keys
// while the program works, but a key typed ahead and echoed then is the user's own input.
void echoKey(QWidget *target, const QKeyEvent &key);

} // namespace NYX::FormNavigation
