#pragma once

namespace NYX {

// Installs the desktop services this client has (hosting windows, toast anchor, field help, recent
// records, the VPN agent's set-up with its question to the user) for the frontcalls of the protocol layer.
// Called once by the main window on the GUI thread.
void installDesktopServices();

} // namespace NYX
