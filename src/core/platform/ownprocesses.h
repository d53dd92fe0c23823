#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace NYX::Platform {

// The live processes of this user (the real user of this process), this process and zombies left out.
QList<qint64> ownProcessIds();

// The program file a process runs, with links resolved; empty when it cannot be read.
QString processProgramPath(qint64 pid);

// The name the system lists a process by (the program's file name, cut to the system's limit); for a
// script, the script's name.
QString processName(qint64 pid);

// Ends this user's processes that matches() accepts: a polite request to end, up to graceMs for them to
// go, then a forced end of those still running. Returns how many were asked to end.
int endOwnProcesses(const std::function<bool(qint64 pid)> &matches, int graceMs);

// Ends this user's processes listed by that name (see processName). Returns how many were asked to end.
int endOwnProcessesNamed(const QString &name, int graceMs);

} // namespace NYX::Platform
