#pragma once

#include <QString>
#include <QStringList>

// Start-up steps that belong to subsystems built on their own (installation check, dashboards, help
// chat, window model). The start-up sequence calls exactly these functions; each one holds the least
// the step needs until its subsystem takes it over.
namespace NYX::StartupHooks {

// The outcome of the installation check against "manifest.sha256" in the program's folder.
struct InstallationCheck
{
    int filesChecked = 0;
    QStringList missing;
    QStringList mismatched;
    QString error; // empty when the manifest could be used

    bool intact() const { return error.isEmpty() && missing.isEmpty() && mismatched.isEmpty(); }
};

// Checks the installation against its manifest (the start-up check when the manifest changed).
InstallationCheck verifyInstallation();

// verifyInstallation, with its report printed on standard output (the option --verify).
InstallationCheck printVerifyReport();

// Moves the dashboard groups of settings.ini into their own file, once.
void migrateDashboardSettings();

// Starts a status query of the help chat; nothing waits for its answer.
void checkHelpChatStatus();

// Keeps a stored MDI mode, or switches MDI mode on (and stores it) on the first run.
void applyMdiFirstRunDefault();

} // namespace NYX::StartupHooks
