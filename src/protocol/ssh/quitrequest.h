#pragma once

namespace NYX {

// The process-wide quit flag: set once when the user quits the client (MainFrame::closeAction and
// MainFrame::closeNYX); SSH tunnels that still wait for a program end when they see it. Any thread.
void requestQuit();
bool quitRequested();

} // namespace NYX
