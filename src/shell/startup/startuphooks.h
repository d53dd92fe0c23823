#pragma once

#include <QString>

// Start-up steps that belong to subsystems built on their own (dashboards, help chat, window model): the
// start-up sequence calls exactly these functions and each one hands its step to its subsystem.
namespace NYX::StartupHooks {

// Moves the dashboard groups of settings.ini into their own file, once.
void migrateDashboardSettings();

// Starts a status query of the help chat (nothing waits for its answer) and tells the browser where the
// help service's pages are.
void checkHelpChatStatus();

// Keeps a stored MDI mode, or switches MDI mode on (and stores it) on the first run.
void applyMdiFirstRunDefault();

} // namespace NYX::StartupHooks
