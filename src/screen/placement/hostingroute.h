#pragma once

class FglForm;
class HostingWindow;
class ScreenHandler;

// Which hosting window a program's window becomes a tab of while module containers are off: the window
// of the program's newest other window, else of its nearest RUN ancestor's newest window; the master
// menu's windows, and programs started from the menu window, get a window of their own. GUI thread.
namespace NYX::HostingRoute {

// Among the handler's windows from the newest to the oldest, the hosting window of the first one that is
// not exclude and not the placeholder; null when none is a tab.
HostingWindow *newestHostingWindow(ScreenHandler *handler, FglForm *exclude);

// Places the form as a tab and shows its hosting window (restored, raised and activated). Writes the
// "TAB route" line to "mdi.log".
void routeToHostingWindow(FglForm *form, ScreenHandler *handler);

} // namespace NYX::HostingRoute
