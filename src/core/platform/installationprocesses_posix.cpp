#include "core/platform/installationprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace NYX::Platform {

namespace {

constexpr int kPollMs = 50;

bool sameUser(const QString &procDir)
{
    // The real uid is the first number of the "Uid:" line of status.
    QFile status(procDir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files of /proc report no size, so they are read whole rather than line by line.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            return !fields.isEmpty() && fields.first().toUInt() == getuid();
        }
    }
    return false;
}

QList<pid_t> matchingProcesses(const QString &program)
{
    QList<pid_t> pids;
    const pid_t self = getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid == self)
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        if (QFileInfo(procDir + QStringLiteral("/exe")).canonicalFilePath() != program)
            continue;
        if (sameUser(procDir))
            pids << pid;
    }
    return pids;
}

} // namespace

int endInstallationProcesses(const QString &programPath, int graceMs)
{
    const QString program = QFileInfo(programPath).canonicalFilePath();
    if (program.isEmpty())
        return 0;
    const QList<pid_t> pids = matchingProcesses(program);
    for (pid_t pid : pids)
        ::kill(pid, SIGTERM);
    const QDeadlineTimer deadline(graceMs);
    while (!matchingProcesses(program).isEmpty() && !deadline.hasExpired())
        QThread::msleep(kPollMs);
    for (pid_t pid : matchingProcesses(program))
        ::kill(pid, SIGKILL);
    return int(pids.size());
}

} // namespace NYX::Platform
