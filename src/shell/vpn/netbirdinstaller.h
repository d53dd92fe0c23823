#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The maintenance VPN's agent (NetBird), an outside program driven only through its command line: set up
// on a server's request (the frontcall action "NETBIRD_SETUP") and reconnected, keyless, after a failed
// login to a server inside the VPN. Static operations only; the process-wide flags are atomics, since
// the set-up runs on a protocol worker and the reconnect on the GUI thread.
//
// The agent program and its installation come from the deployment settings (core/platform/vpnagent.h);
// the VPN's address ranges are 100.64.0.0/10 and the deployment's "vpnOperatorNetwork" (empty: none).
class NetBirdInstaller
{
public:
    // status()
    enum Status { AgentMissing = 0, NoAnswer = 1, NeedsLogin = 2, Disconnected = 3, Connected = 4 };
    // reconnectIfOffline()
    enum Reconnect { NotVpn = 0, VpnConnected = 1, LoginNeeded = 2, Reconnected = 3, ReconnectFailed = 4 };

    static constexpr int statusTimeoutMs = 6000;
    static constexpr int killWaitMs = 1000;
    static constexpr int upStartTimeoutMs = 4000;
    static constexpr int upTimeoutMs = 30000;
    static constexpr int upKillWaitMs = 2000;
    static constexpr int connectedPollMs = 10000;
    static constexpr int reconnectIntervalMs = 30000;
    static constexpr int setupTimeoutMs = 600000;

    // Asks the user whether to run the set-up: the agent program (or the install command when there is
    // no agent yet) and the management server's host name. Called on the protocol worker; true is yes.
    using Confirmation = std::function<bool(const QString &program, const QString &managementHost)>;
    // Without a confirmation nothing is set up ("skipped").
    static void setConfirmation(Confirmation confirmation);

    // Protocol worker: installs and registers the agent once per process when it is not registered yet.
    // "error" (no https URL, or no key), "already" (registered), "skipped" (tried before in this process,
    // declined, or the registration did not exit with 0) or "started" (registered). The key is handed to
    // the agent as one argument and is neither logged nor stored.
    static QString ensureAgent(const QString &managementUrl, const QString &setupKey);

    static QString findExecutable();
    static bool isRegistered();
    static int status();
    // GUI thread: one keyless "up" per 30 s when the server lies in the VPN and the agent is offline.
    static int reconnectIfOffline(const QString &serverHost);
    // True when a registration exited with 0.
    static bool installAndRegister(const QString &managementUrl, const QString &setupKey);
    static void startNetbirdHidden(QProcess &process, const QString &program, const QStringList &arguments);

    // Forgets the process-wide set-up and reconnect state (tests).
    static void resetForTesting();

    NetBirdInstaller() = delete;
};
