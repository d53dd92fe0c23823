#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace NYX::Platform {

// What the maintenance VPN's agent needs of this platform: where the agent program is, how it starts
// without a console window, and the set-up that installs and registers it.
//
// Here the agent is the deployment's program ("vpnAgentProgram": a path, or a name looked up on the
// search path), else "netbird" on the search path. The set-up runs the deployment's package command
// ("vpnAgentInstallCommand"; none when empty) split into program and arguments at blanks (double quotes
// group words, as QProcess::splitCommand reads them), never through a shell,
// and then the registration "<agent> up --management-url <url>", each value one argument of its own,
// with the setup key in the agent's environment (NB_SETUP_KEY), never on its command line, which every
// local user can read; up to registrationTries times, registrationRetryDelayMs apart, until one exits
// with 0. Nothing logs the key: it is a secret.
//
// Every wait processes the calling thread's events (user input excluded) in slices of waitSliceMs, so
// it may run on the GUI thread or on a protocol worker.
class VpnAgent
{
public:
    static constexpr char defaultProgramName[] = "netbird";
    static constexpr char setupKeyVariable[] = "NB_SETUP_KEY";
    static constexpr int registrationTries = 8;
    static constexpr int registrationRetryDelayMs = 3000;
    static constexpr int startTimeoutMs = 5000;
    static constexpr int killWaitMs = 2000;
    static constexpr int waitSliceMs = 100;

    struct SetupResult
    {
        bool started = false;  // the install command or the agent could be started
        bool timedOut = false; // the whole set-up ran out of time and was ended
        int exitCode = -1;     // of the last registration; -1 when none ran to its end
    };

    // The agent program's full path, or "" when there is none.
    static QString locate(const QString &configuredProgram);

    // Starts the process the way agent commands start here (no console window to suppress).
    static void startHidden(QProcess &process, const QString &program, const QStringList &arguments);

    // Waits for the process to end, at most timeoutMs, processing events meanwhile. True when it ended.
    static bool waitForExit(QProcess &process, int timeoutMs);

    // Installs (when installCommand is given) and registers the agent; the whole set-up takes at most
    // timeoutMs, after which the running step is killed.
    static SetupResult installAndRegister(const QString &installCommand, const QString &configuredProgram,
                                          const QString &managementUrl, const QString &setupKey,
                                          int timeoutMs);

    // The pause between two registration tries (tests shorten it); below 0 restores the default.
    static void setRetryDelayMs(int delayMs);

    VpnAgent() = delete;
};

} // namespace NYX::Platform
