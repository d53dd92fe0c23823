#pragma once

#include <QList>

class ScreenHandler;

// The programs' part of a client quit. GUI thread.
namespace NYX::ProgramQuit {

// Tells every program, newest first, to stop (its one stop reply, TRIGGERED with ID "-999") and then
// closes its current window on its behalf: the close is approved, so it raises no INTERRUPT and clicks
// no menu option. A controller that goes away meanwhile is skipped. The number of controllers told.
int stopAll(const QList<ScreenHandler *> &handlers);

} // namespace NYX::ProgramQuit
