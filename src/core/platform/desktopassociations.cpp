/*
 * Finds the program for a MIME type in three steps: xdg-mime names the default desktop entry, the
 * XDG data folders are searched for its file, and the Exec line found there becomes a program with
 * its arguments. An empty string or list stands for failure at each step and is passed on to the
 * caller. The only process started here is the xdg-mime query, and it blocks the calling thread.
 */
#include "core/platform/desktopassociations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace NYX::Platform {

namespace {

QStringList dataFolders()
{
    // The order is the search order: the user's own folder comes first, so an entry there wins
    // over a system one of the same name.
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders << home;
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    folders << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

QString execLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    bool inEntry = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        // Each group header switches the flag, so the Exec line of a later group such as [Desktop
        // Action new-window] is not taken for that of the entry itself.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

} // namespace

QString DesktopAssociations::defaultHandler(const QString &mimeType)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return QString();
    QProcess process;
    process.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // False also comes back when the tool did not start. After a timeout the tool is killed, and
    // the second wait collects it before the QProcess is destroyed.
    if (!process.waitForFinished(queryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString DesktopAssociations::desktopEntryPath(const QString &desktopId)
{
    // An id with ".." could lead out of the applications folders, so it counts as not found.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1String("..")))
        return QString();
    for (const QString &folder : dataFolders()) {
        // "vendor-app.desktop" may also live in "applications/vendor/app.desktop".
        const QStringList candidates{folder + QStringLiteral("/applications/") + desktopId,
                                     folder + QStringLiteral("/applications/") +
                                         QString(desktopId).replace(QLatin1Char('-'), QLatin1Char('/'))};
        for (const QString &candidate : candidates) {
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return QString();
}

QStringList DesktopAssociations::handlerCommand(const QString &desktopEntryPath, const QString &argument)
{
    const QString exec = execLine(desktopEntryPath);
    if (exec.isEmpty())
        return {};
    // Split first, then put the argument in as one argument: its text never becomes several.
    QStringList parts = QProcess::splitCommand(exec);
    if (parts.isEmpty())
        return {};
    QStringList command;
    bool placed = false;
    for (const QString &part : std::as_const(parts)) {
        // Only a part that is exactly one of these codes is replaced. "viewer --open %u" with the
        // argument "a b.pdf" gives the three elements viewer, --open and "a b.pdf".
        if (part == QLatin1String("%u") || part == QLatin1String("%U") || part == QLatin1String("%f") ||
            part == QLatin1String("%F")) {
            command << argument;
            placed = true;
        } else if (part.size() == 2 && part.startsWith(QLatin1Char('%'))) {
            continue; // field codes without a value here (%i, %c, %k, ...)
        } else {
            // A doubled percent sign stands for a literal one: "50%%" becomes "50%".
            command << QString(part).replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    if (!placed)
        command << argument;
    return command;
}

QStringList DesktopAssociations::commandForType(const QString &mimeType, const QString &argument)
{
    // Without a default handler the id is empty, which desktopEntryPath answers with an empty
    // path.
    const QString entry = desktopEntryPath(defaultHandler(mimeType));
    return entry.isEmpty() ? QStringList() : handlerCommand(entry, argument);
}

} // namespace NYX::Platform
