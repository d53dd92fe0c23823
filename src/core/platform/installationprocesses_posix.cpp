/*
 * Ends the processes that run one given program file, comparing fully resolved paths so that links
 * to it match too.
 */
#include "core/platform/installationprocesses.h"

#include "core/platform/ownprocesses.h"

#include <QFileInfo>

namespace NYX::Platform {

int endInstallationProcesses(const QString &programPath, int graceMs)
{
    const QString program = QFileInfo(programPath).canonicalFilePath();
    // A missing file resolves to an empty path, and so does the program of an unreadable process;
    // without this return the two would match.
    if (program.isEmpty())
        return 0;
    return endOwnProcesses([&program](qint64 pid) { return processProgramPath(pid) == program; }, graceMs);
}

} // namespace NYX::Platform
