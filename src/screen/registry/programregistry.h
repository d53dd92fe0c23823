#pragma once

#include <QList>

class ScreenHandler;

// Searches of the program registry (ScreenHandlerList) by the main window, the key filter and the window
// routing. GUI thread.
namespace NYX::ProgramRegistry {

// The live screen controllers, oldest first.
QList<ScreenHandler *> screenHandlers();

// The controller whose current window holds the keyboard focus; without a focus widget the controller of
// the active window (the last visible one, else the last one). Null when there is none.
ScreenHandler *focusedScreenHandler();

// The controller the user's keys belong to: the focused controller; else, while the focus (or, without a
// focus widget, the active window) stands in another window of a program (the one it opened before its
// current window, say) or beside the program's window in the top-level window hosting it, that program.
// Null when there is none.
ScreenHandler *keyboardScreenHandler();

// The controller a new program is placed under when no RUN parent was captured: the focused controller
// when it was itself started by RUN and is no master menu. Each outcome is noted in "mdi.log".
ScreenHandler *activeOriginHandler();

// True for the controller of a master menu: its program name contains "master", or its current window's
// name starts with "w_master" (both in any case).
bool isMasterMenuHandler(const ScreenHandler *handler);

// The running master menu: the first controller, oldest first, whose current window is live and whose
// program name contains "master" (any case). Window names are not looked at. Null when there is none.
ScreenHandler *masterMenuProgram();

// Links every RUN child to the controller of the program that started it: the child's program-name-run
// followed by "." must occur in the parent's program name. The child notes the parent's process id, and
// the parent takes the focus back when the child goes away.
void linkRunChildren();

} // namespace NYX::ProgramRegistry
