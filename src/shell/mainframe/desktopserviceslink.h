#pragma once

namespace NYX {

// Installs the desktop services this client has (hosting windows, toast anchor) for the frontcalls of
// the protocol layer. Called once by the main window on the GUI thread.
void installDesktopServices();

} // namespace NYX
