#pragma once

namespace NYX {

// The program start of the desktop client, in its fixed order: environment, stderr log and crash
// handlers, application object, update lock, previous-session scan, resources, settings repair,
// installation check, main window and listener, timers; then the event loop. In the normal mode it never
// returns: the process ends at once with the event loop's code. With "--verify" it checks the
// installation, prints the report and returns 0 (intact) or 1.
int runClient(int argc, char **argv);

} // namespace NYX
