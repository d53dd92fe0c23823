/*
 * Drives the VPN agent through its command line and judges its state from the text that its status
 * command prints. ensureAgent checks its input, leaves a registered agent alone and otherwise asks
 * and installs at most once per process. reconnectIfOffline runs a keyless "up" at limited
 * intervals and polls status until the agent is connected. Both paths share the process-wide state
 * below, and setConfirmation has to be called before ensureAgent, because a call without one uses
 * up the single attempt.
 */
#include "shell/vpn/netbirdinstaller.h"

#include "core/incident/deploymentsettings.h"
#include "core/platform/vpnagent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>

using NYX::Platform::VpnAgent;

namespace {

// The markers are searched anywhere in the output. This one contains markerManagement, so it has
// to be tested first: "Management: Connected" matches both.
const QLatin1String markerConnected("Management: Connected");
const QLatin1String markerNeedsLogin("NeedsLogin");
const QLatin1String markerManagement("Management:");
const QLatin1String markerDaemon("Daemon version");

// The shared address space of RFC 6598, where the VPN hands out its peer addresses.
constexpr char sharedAddressSpace[] = "100.64.0.0";
constexpr int sharedAddressSpacePrefix = 10;

std::atomic<bool> setupAttempted{false};
std::atomic<bool> reconnectAttempted{false};
// Means something only once reconnectAttempted is set. The steady clock may itself be near 0 after
// a system start, so a 0 here could otherwise pass for a recent attempt.
std::atomic<qint64> reconnectClockMs{0};

QMutex confirmationMutex;
NetBirdInstaller::Confirmation confirmation;

// A steady clock, so that setting the system time neither shortens nor stretches the pause between
// reconnects.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the agent's status command; its output (standard output, then standard error), or false when
// there is no agent or it did not answer in time (then killed). The reconnect's polls start it hidden.
bool statusOutput(bool hidden, QString *output)
{
    const QString agent = NetBirdInstaller::findExecutable();
    if (agent.isEmpty())
        return false;
    QProcess process;
    if (hidden)
        NetBirdInstaller::startNetbirdHidden(process, agent, {QStringLiteral("status")});
    else
        process.start(agent, {QStringLiteral("status")}, QIODevice::ReadOnly);
    // The second wait lets the killed process end before the local QProcess is destroyed. The
    // output parameter stays untouched on this path.
    if (!VpnAgent::waitForExit(process, NetBirdInstaller::statusTimeoutMs)) {
        process.kill();
        process.waitForFinished(NetBirdInstaller::killWaitMs);
        return false;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // True means that the agent finished, not that it succeeded: the exit code is not looked at,
    // and callers judge by the text alone.
    return true;
}

bool contains(const QString &output, QLatin1String marker)
{
    return output.contains(marker, Qt::CaseInsensitive);
}

bool inVpnRanges(const QHostAddress &address)
{
    if (address.isInSubnet(QHostAddress(QLatin1String(sharedAddressSpace)), sharedAddressSpacePrefix))
        return true;
    const QString network = NYX::DeploymentSettings::load().vpnOperatorNetwork().trimmed();
    if (network.isEmpty())
        return false;
    const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(network);
    // Text that cannot be parsed gives a null address, which has no IPv4 protocol either, so bad
    // input and IPv6 networks both end here.
    if (subnet.first.protocol() != QAbstractSocket::IPv4Protocol) {
        std::fprintf(stderr, ">>> NetBird: vpnOperatorNetwork '%s' is no IPv4 network - ignored\n",
                     network.toUtf8().constData());
        return false;
    }
    return address.isInSubnet(subnet);
}

// Waits up to one slice, processing the thread's events (user input excluded).
void waitOneSlice()
{
    QElapsedTimer clock;
    clock.start();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, VpnAgent::waitSliceMs);
    // processEvents returns early when no events are left, so the rest is slept to keep a caller's
    // loop from spinning. With a slice of 50 ms and 5 ms of events, 45 ms would remain.
    const qint64 left = VpnAgent::waitSliceMs - clock.elapsed();
    if (left > 0)
        QThread::msleep(left);
}

} // namespace

void NetBirdInstaller::setConfirmation(Confirmation value)
{
    QMutexLocker locker(&confirmationMutex);
    confirmation = std::move(value);
}

QString NetBirdInstaller::ensureAgent(const QString &managementUrl, const QString &setupKey)
{
    const QString url = managementUrl.trimmed();
    const QString key = setupKey.trimmed();
    if (url.isEmpty() || key.isEmpty()) {
        std::fprintf(stderr, ">>> NetBird: empty url/key -> error\n");
        return QStringLiteral("error");
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()) {
        std::fprintf(stderr, ">>> NetBird: management url is no https address -> error\n");
        return QStringLiteral("error");
    }
    // Tested before the once-per-process flag, so that calls after a successful set-up answer
    // "already" instead of "skipped".
    if (isRegistered()) {
        std::fprintf(stderr, ">>> NetBird: agent already installed and registered -> nothing to do\n");
        return QStringLiteral("already");
    }
    // exchange sets the flag and returns the old value in one step, so of two simultaneous callers
    // only one goes on. It is set before the question, so a refusal also counts as the attempt.
    if (setupAttempted.exchange(true)) {
        std::fprintf(stderr, ">>> NetBird: already attempted this session -> skip\n");
        return QStringLiteral("skipped");
    }

    // Copied under the lock but called outside it, as the question may wait long for the user and
    // would block setConfirmation meanwhile.
    Confirmation confirm;
    {
        QMutexLocker locker(&confirmationMutex);
        confirm = confirmation;
    }
    // This name serves only the question; installAndRegister takes the program from the settings
    // again.
    QString program = findExecutable();
    if (program.isEmpty()) {
        const QString configured = NYX::DeploymentSettings::load().vpnAgentProgram().trimmed();
        program = configured.isEmpty() ? QString::fromLatin1(VpnAgent::defaultProgramName) : configured;
    }
    if (!confirm || !confirm(program, parsed.host())) {
        std::fprintf(stderr, ">>> NetBird: set-up not confirmed by the user -> skipped\n");
        return QStringLiteral("skipped");
    }
    std::fprintf(stderr, ">>> NetBird: not installed/registered -> launching install + up\n");
    return installAndRegister(url, key) ? QStringLiteral("started") : QStringLiteral("skipped");
}

QString NetBirdInstaller::findExecutable()
{
    return VpnAgent::locate(NYX::DeploymentSettings::load().vpnAgentProgram());
}

bool NetBirdInstaller::isRegistered()
{
    QString output;
    if (!statusOutput(false, &output))
        return false;
    if (contains(output, markerConnected))
        return true;
    // An agent that is offline still counts as registered: "Management: Disconnected" gives true,
    // but the same output with "NeedsLogin" gives false.
    return (contains(output, markerDaemon) || contains(output, markerManagement)) &&
           !contains(output, markerNeedsLogin);
}

int NetBirdInstaller::status()
{
    // Looked up first because statusOutput returns false both for a missing agent and for one that
    // does not answer.
    if (findExecutable().isEmpty())
        return AgentMissing;
    QString output;
    if (!statusOutput(true, &output))
        return NoAnswer;
    if (contains(output, markerConnected))
        return Connected;
    if (contains(output, markerNeedsLogin))
        return NeedsLogin;
    if (contains(output, markerManagement) || contains(output, markerDaemon))
        return Disconnected;
    return NoAnswer;
}

int NetBirdInstaller::reconnectIfOffline(const QString &serverHost)
{
    const QString agent = findExecutable();
    if (agent.isEmpty())
        return NotVpn;
    // Only an IPv4 literal can be ruled out by its range. A host name gives a null address and is
    // not resolved, so it goes on to the status check, as does an IPv6 address.
    const QHostAddress address(serverHost.trimmed());
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !inVpnRanges(address))
        return NotVpn;

    // NoAnswer and Disconnected fall through to the reconnect.
    switch (status()) {
    case AgentMissing:
        return NotVpn;
    case NeedsLogin:
        return LoginNeeded;
    case Connected:
        return VpnConnected;
    default:
        break;
    }
    // The pause counts from the start of the last attempt: after one at 100000 ms, a call at
    // 120000 returns at once and one at 130000 tries again.
    if (reconnectAttempted.load() && monotonicMs() - reconnectClockMs.load() < reconnectIntervalMs)
        return ReconnectFailed;
    // The time is stored before the flag, so a thread that sees the flag also sees a valid time.
    reconnectClockMs.store(monotonicMs());
    reconnectAttempted.store(true);
    std::fprintf(stderr, ">>> NetBird: registered but offline -> keyless 'netbird up' reconnect\n");

    QProcess up;
    up.setStandardInputFile(QProcess::nullDevice());
    up.setStandardOutputFile(QProcess::nullDevice());
    up.setStandardErrorFile(QProcess::nullDevice());
    startNetbirdHidden(up, agent, {QStringLiteral("up")});
    if (!up.waitForStarted(upStartTimeoutMs)) {
        std::fprintf(stderr, ">>> NetBird: could not start 'netbird up' -> failed\n");
        return ReconnectFailed;
    }
    // Neither a timeout nor the exit code decides the result; the status polls below do.
    if (!VpnAgent::waitForExit(up, upTimeoutMs)) {
        up.kill();
        up.waitForFinished(upKillWaitMs);
    }

    QElapsedTimer poll;
    poll.start();
    // The limit is checked only between polls, so a status call begun just before it can still run
    // to its own timeout.
    while (poll.elapsed() < connectedPollMs) {
        if (status() == Connected) {
            std::fprintf(stderr, ">>> NetBird: reconnected (Management: Connected)\n");
            return Reconnected;
        }
        waitOneSlice();
    }
    std::fprintf(stderr, ">>> NetBird: 'netbird up' ran but peer still not Connected -> failed\n");
    return ReconnectFailed;
}

bool NetBirdInstaller::installAndRegister(const QString &managementUrl, const QString &setupKey)
{
    const NYX::DeploymentSettings settings = NYX::DeploymentSettings::load();
    const VpnAgent::SetupResult result =
        VpnAgent::installAndRegister(settings.vpnAgentInstallCommand(), settings.vpnAgentProgram(),
                                     managementUrl, setupKey, setupTimeoutMs);
    if (result.timedOut) {
        std::fprintf(stderr, ">>> NetBird: install timed out after 10 min -> aborted\n");
        return false;
    }
    if (!result.started)
        return false;
    std::fprintf(stderr, ">>> NetBird install finished exit=%d\n", result.exitCode);
    // Any other exit code makes ensureAgent answer "skipped".
    return result.exitCode == 0;
}

void NetBirdInstaller::startNetbirdHidden(QProcess &process, const QString &program,
                                          const QStringList &arguments)
{
    VpnAgent::startHidden(process, program, arguments);
}

// The confirmation stays set; only the flags and the clock are reset.
void NetBirdInstaller::resetForTesting()
{
    setupAttempted.store(false);
    reconnectAttempted.store(false);
    reconnectClockMs.store(0);
}
