#include "core/platform/processalive.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace NYX::Platform {

namespace {

// Reads the state letter of /proc/<pid>/stat; '\0' when it cannot be read.
char procState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '\0';
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may itself hold blanks or parentheses.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return '\0';
    return line.at(close + 2);
}

} // namespace

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == EPERM;
    const char state = procState(pid);
    return state != 'Z' && state != 'X';
}

} // namespace NYX::Platform
