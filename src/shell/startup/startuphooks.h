#pragma once

#include <QString>

// Start-up steps that belong to subsystems built on their own (dashboards, help chat, window model). The start-up sequence calls exactly these functions; each one holds the least
// the step needs until its subsystem takes it over.
namespace NYX::StartupHooks {

// Moves the dashboard groups of settings.ini into their own file, once.
void migrateDashboardSettings();

// Starts a status query of the help chat; nothing waits for its answer.
void checkHelpChatStatus();

// Keeps a stored MDI mode, or switches MDI mode on (and stores it) on the first run.
void applyMdiFirstRunDefault();

} // namespace NYX::StartupHooks
