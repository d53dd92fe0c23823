/*
 * Installs and registers the VPN agent as a chain of child processes that share one deadline. The
 * optional install command runs first; the agent is located only after it, since the install may
 * be what puts it there; then the registration is repeated until it exits with 0. One SetupResult
 * is passed through the steps and returned however far they got. Waiting for a step's end and
 * pausing between tries both process events, so other code of the application can run in the
 * middle of a set-up.
 */
#include "core/platform/vpnagent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace NYX::Platform {

namespace {

// Atomic, so one thread may change the pause while a set-up on another thread reads it.
std::atomic<int> retryDelayMs{VpnAgent::registrationRetryDelayMs};

void processEventsSlice()
{
    // This returns early when no events are pending, so callers must also sleep or wait
    // themselves, or their loops would spin.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, VpnAgent::waitSliceMs);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    // A deadline without end reports -1, which becomes 0 here: the set-up needs a real time limit,
    // and -1 does not mean unlimited.
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Runs the started process to its end within the deadline; kills it when the deadline passes first.
bool runToEnd(QProcess &process, const QDeadlineTimer &deadline)
{
    if (VpnAgent::waitForExit(process, remainingMs(deadline)))
        return true;
    process.kill();
    // Gives the killed process time to be reaped; the set-up can thus end up to killWaitMs after
    // its deadline.
    process.waitForFinished(VpnAgent::killWaitMs);
    return false;
}

// Pauses for delayMs, processing events; false when the deadline passes first.
bool pause(int delayMs, const QDeadlineTimer &deadline)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < delayMs) {
        if (deadline.hasExpired())
            return false;
        processEventsSlice();
        // Sleeps for what is left of the pause, but between 1 ms and one slice: with a delay of
        // 3000 and 2960 elapsed it sleeps 40 ms.
        QThread::msleep(qBound(qint64(1), delayMs - clock.elapsed(), qint64(VpnAgent::waitSliceMs)));
    }
    // The deadline may have passed during the last sleep; no further try may start then.
    return !deadline.hasExpired();
}

int exitCodeOf(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The set-up steps' output is not kept: the agent may echo what it was given.
void startQuiet(QProcess &process, const QString &program, const QStringList &arguments)
{
    // A step that asks for input reads end of file at once instead of waiting for an answer nobody
    // can give.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    VpnAgent::startHidden(process, program, arguments);
}

// One step of the set-up, run to its end within the deadline. False when it could not start or ran out
// of time (noted in result); else its exit code is set.
bool runStep(const QString &program, const QStringList &arguments, const QDeadlineTimer &deadline,
             VpnAgent::SetupResult &result, int *exitCode,
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    startQuiet(process, program, arguments);
    // The start has a limit of its own, which is not cut to the time left until the deadline.
    if (!process.waitForStarted(VpnAgent::startTimeoutMs)) {
        std::fprintf(stderr, ">>> NetBird: could not start '%s' -> skipped\n", program.toUtf8().constData());
        return false;
    }
    result.started = true;
    // On a timeout *exitCode is left alone, so the result keeps the code of the last registration
    // that ran to its end.
    if (!runToEnd(process, deadline)) {
        result.timedOut = true;
        return false;
    }
    *exitCode = exitCodeOf(process);
    return true;
}

} // namespace

QString VpnAgent::locate(const QString &configuredProgram)
{
    const QString configured = configuredProgram.trimmed();
    if (configured.isEmpty())
        return QStandardPaths::findExecutable(QLatin1String(defaultProgramName));
    // Only a bare name is searched for; anything with a "/" is taken as a path, a relative one
    // from the current folder.
    if (!configured.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(configured);
    const QFileInfo file(configured);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

void VpnAgent::startHidden(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments, QIODevice::ReadOnly);
}

bool VpnAgent::waitForExit(QProcess &process, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // A process that has already ended, or never started, gives true whatever the timeout.
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        processEventsSlice();
        // The lower bound matters: processing events may have used up the time, and QProcess takes
        // -1 as a wait without limit. With timeoutMs 250 and 200 elapsed, it waits at most 50 ms.
        process.waitForFinished(int(qBound(qint64(1), timeoutMs - clock.elapsed(), qint64(waitSliceMs))));
    }
    return true;
}

VpnAgent::SetupResult VpnAgent::installAndRegister(const QString &installCommand,
                                                   const QString &configuredProgram,
                                                   const QString &managementUrl, const QString &setupKey,
                                                   int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    SetupResult result;

    // An empty command splits into an empty list, which skips the install step.
    QStringList install = QProcess::splitCommand(installCommand);
    if (!install.isEmpty()) {
        const QString program = install.takeFirst();
        std::fprintf(stderr, ">>> NetBird: install running (synchronous) -- waiting for completion...\n");
        // The install's exit code is only logged: a non-zero one does not stop the registration,
        // and it never reaches the result.
        int exitCode = -1;
        if (!runStep(program, install, deadline, result, &exitCode))
            return result;
        std::fprintf(stderr, ">>> NetBird: install command finished exit=%d\n", exitCode);
    }

    const QString agent = locate(configuredProgram);
    if (agent.isEmpty()) {
        std::fprintf(stderr, ">>> NetBird: no agent program to register -> skipped\n");
        return result;
    }
    // The key goes by the agent's environment: a command line is visible to every local user.
    const QStringList arguments{QStringLiteral("up"), QStringLiteral("--management-url"), managementUrl};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes only this copy, which is handed to the agent; the client's own environment and the
    // install step do not get the key.
    environment.insert(QLatin1String(setupKeyVariable), setupKey);
    for (int attempt = 0; attempt < registrationTries; ++attempt) {
        // There is no pause before the first try, so eight tries at the default delay spend 7 x
        // 3000 ms = 21 s of the deadline on pauses alone.
        if (attempt > 0 && !pause(retryDelayMs.load(), deadline)) {
            result.timedOut = true;
            return result;
        }
        // Only a non-zero exit is tried again; an agent that cannot start or runs out of time ends
        // the set-up.
        if (!runStep(agent, arguments, deadline, result, &result.exitCode, environment))
            return result;
        std::fprintf(stderr, ">>> NetBird: registration %d of %d exit=%d\n", attempt + 1, registrationTries,
                     result.exitCode);
        if (result.exitCode == 0)
            break;
    }
    return result;
}

void VpnAgent::setRetryDelayMs(int delayMs)
{
    // 0 is a valid value and means no pause.
    retryDelayMs.store(delayMs < 0 ? registrationRetryDelayMs : delayMs);
}

} // namespace NYX::Platform
