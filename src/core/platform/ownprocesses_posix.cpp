/*
 * Finds this user's processes through /proc and ends those that a caller's predicate accepts. Each
 * search is a fresh scan: numeric folder names are the candidates, and the status file of each
 * decides whether it is alive and owned by this user. Ending processes repeats that search while
 * it waits, so the predicate runs many times and should keep giving the same answer for the same
 * process.
 */
#include "core/platform/ownprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace NYX::Platform {

namespace {

constexpr int kPollMs = 50;

QString procDir(qint64 pid)
{
    return QStringLiteral("/proc/") + QString::number(pid);
}

// Files of /proc report no size, so they are read whole rather than line by line.
QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(procDir(pid) + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A live process of this user; a zombie (ended, not yet reaped) does not count.
bool liveAndOwnedByThisUser(qint64 pid)
{
    // Both stay false when the status file cannot be read, so a process that ended after the
    // folder was listed is left out.
    bool live = false;
    bool owned = false;
    const QList<QByteArray> lines = procFile(pid, "status").split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("State:")) {
            const QByteArray state = line.mid(6).trimmed();
            live = !state.startsWith('Z') && !state.startsWith('X');
        } else if (line.startsWith("Uid:")) {
            // The real uid is the first number of the line.
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            owned = !fields.isEmpty() && fields.first().toUInt() == getuid();
        }
    }
    return live && owned;
}

} // namespace

QList<qint64> ownProcessIds()
{
    QList<qint64> pids;
    const qint64 self = getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        // Entries such as "self" or "sys" are no numbers and drop out here.
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && pid != self && liveAndOwnedByThisUser(pid))
            pids << pid;
    }
    return pids;
}

QString processProgramPath(qint64 pid)
{
    return QFileInfo(procDir(pid) + QStringLiteral("/exe")).canonicalFilePath();
}

QString processName(qint64 pid)
{
    // The system ends the name with a line break, which would spoil a comparison.
    return QString::fromLocal8Bit(procFile(pid, "comm").trimmed());
}

int endOwnProcesses(const std::function<bool(qint64 pid)> &matches, int graceMs)
{
    const auto find = [&matches] {
        QList<qint64> found;
        for (qint64 pid : ownProcessIds()) {
            if (matches(pid))
                found << pid;
        }
        return found;
    };
    const QList<qint64> pids = find();
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGTERM);
    // With a graceMs of 0 the deadline has passed at the first check, and the forced end follows
    // at once.
    const QDeadlineTimer deadline(graceMs);
    // Searching again ends the wait as soon as nothing matches. A matching process started
    // meanwhile is waited for as well, though the returned count covers only the first search.
    while (!find().isEmpty() && !deadline.hasExpired())
        QThread::msleep(kPollMs);
    // A new search rather than the first list, whose ids may by now belong to other processes.
    for (qint64 pid : find())
        ::kill(pid_t(pid), SIGKILL);
    return int(pids.size());
}

int endOwnProcessesNamed(const QString &name, int graceMs)
{
    return endOwnProcesses([&name](qint64 pid) { return processName(pid) == name; }, graceMs);
}

} // namespace NYX::Platform
