#include "core/platform/vpnagent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace NYX::Platform {

namespace {

std::atomic<int> retryDelayMs{VpnAgent::registrationRetryDelayMs};

void processEventsSlice()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, VpnAgent::waitSliceMs);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Runs the started process to its end within the deadline; kills it when the deadline passes first.
bool runToEnd(QProcess &process, const QDeadlineTimer &deadline)
{
    if (VpnAgent::waitForExit(process, remainingMs(deadline)))
        return true;
    process.kill();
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
        QThread::msleep(qBound(qint64(1), delayMs - clock.elapsed(), qint64(VpnAgent::waitSliceMs)));
    }
    return !deadline.hasExpired();
}

int exitCodeOf(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The set-up steps' output is not kept: the agent may echo what it was given.
void startQuiet(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    VpnAgent::startHidden(process, program, arguments);
}

} // namespace

QString VpnAgent::locate(const QString &configuredProgram)
{
    const QString configured = configuredProgram.trimmed();
    if (configured.isEmpty())
        return QStandardPaths::findExecutable(QLatin1String(defaultProgramName));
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
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        processEventsSlice();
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

    QStringList install = QProcess::splitCommand(installCommand);
    if (!install.isEmpty()) {
        const QString program = install.takeFirst();
        QProcess process;
        startQuiet(process, program, install);
        if (!process.waitForStarted(startTimeoutMs)) {
            std::fprintf(stderr, ">>> NetBird: could not start '%s' -> skipped\n", program.toUtf8().constData());
            return result;
        }
        result.started = true;
        std::fprintf(stderr, ">>> NetBird: install running (synchronous) -- waiting for completion...\n");
        if (!runToEnd(process, deadline)) {
            result.timedOut = true;
            return result;
        }
        std::fprintf(stderr, ">>> NetBird: install command finished exit=%d\n", exitCodeOf(process));
    }

    const QString agent = locate(configuredProgram);
    if (agent.isEmpty()) {
        std::fprintf(stderr, ">>> NetBird: no agent program to register -> skipped\n");
        return result;
    }
    const QStringList arguments{QStringLiteral("up"), QStringLiteral("--management-url"), managementUrl,
                                QStringLiteral("--setup-key"), setupKey};
    for (int attempt = 0; attempt < registrationTries; ++attempt) {
        if (attempt > 0 && !pause(retryDelayMs.load(), deadline)) {
            result.timedOut = true;
            return result;
        }
        QProcess process;
        startQuiet(process, agent, arguments);
        if (!process.waitForStarted(startTimeoutMs)) {
            std::fprintf(stderr, ">>> NetBird: could not start '%s' -> skipped\n", agent.toUtf8().constData());
            return result;
        }
        result.started = true;
        if (!runToEnd(process, deadline)) {
            result.timedOut = true;
            return result;
        }
        result.exitCode = exitCodeOf(process);
        std::fprintf(stderr, ">>> NetBird: registration %d of %d exit=%d\n", attempt + 1, registrationTries,
                     result.exitCode);
        if (result.exitCode == 0)
            break;
    }
    return result;
}

void VpnAgent::setRetryDelayMs(int delayMs)
{
    retryDelayMs.store(delayMs < 0 ? registrationRetryDelayMs : delayMs);
}

} // namespace NYX::Platform
