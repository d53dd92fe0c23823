#pragma once

#include <QString>

class QObject;

namespace NYX {

// The fatal once-flag shared by every path that ends the program over an error it cannot continue
// from (fatalError, the Qt message handler's fatal branch, the terminate handler): only the first one
// shows a dialog. claimFatalError sets the flag and is true for the first caller only.
bool claimFatalError();
bool fatalErrorRaised();

// Shows the critical box of a fatal path. The widget layer installs it at start; without one (or
// without an application object) fatal paths show nothing and only write their stderr lines.
using FatalDialogPresenter = void (*)(const QString &title, const QString &text, QObject *parent);
void setFatalDialogPresenter(FatalDialogPresenter presenter);

// How long a fatal path on another thread waits for the GUI thread to take its box.
inline constexpr int fatalDialogPickupTimeoutMs = 10000;

// Runs the presenter on the GUI thread; a caller on another thread waits until the box is closed, or
// goes on without a box when the GUI thread does not take it within fatalDialogPickupTimeoutMs.
void showFatalDialog(const QString &title, const QString &text, QObject *parent = nullptr);

// Ends the program over an error: writes ">>> FATAL: title\nmessage" to stderr, shows the critical
// box once per process (over parent, a widget or null) and then ends through Qt's fatal message. A
// second fatal error while the first box is showing aborts at once without a second box.
[[noreturn]] void fatalError(const QString &title, const QString &message, QObject *parent = nullptr);

} // namespace NYX
