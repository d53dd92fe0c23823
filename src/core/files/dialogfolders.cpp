/*
 * Chooses the folder and file name a file dialog opens with, and stores the folder that was used.
 * dialogStartPath() turns to lastUsedDirectory() only when neither the start directory nor the
 * preset gives a folder; rememberDirectory() writes the keys that lastUsedDirectory() reads later.
 */
#include "core/files/dialogfolders.h"

#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace NYX {

namespace {

const QLatin1String kDialogGroup("FileDialogs");
const QLatin1String kLastDirKey("lastDir");

bool isExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString lastUsedDirectory(const QString &purposeKey, const QString &fallbackDirectory)
{
    QStringList candidates;
    if (!purposeKey.isEmpty())
        candidates.append(readSettingsFromIni(kDialogGroup, purposeKey));
    candidates.append(readSettingsFromIni(kDialogGroup, kLastDirKey));
    candidates.append(fallbackDirectory);
    candidates.append(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The order of the list is the priority; a remembered folder that has since been deleted is
    // passed over.
    for (const QString &candidate : std::as_const(candidates)) {
        if (isExistingFolder(candidate))
            return candidate;
    }
    return QDir::homePath();
}

DialogStartPath dialogStartPath(const QString &purposeKey, const QString &presetFile,
                                const QString &startDirectory, const QString &fallbackDirectory)
{
    DialogStartPath start{startDirectory, presetFile};
    // With no start directory, "/data/out/a.csv" gives the folder "/data/out" and the name
    // "a.csv"; with one, only the name is taken from it.
    if (presetFile.contains(QLatin1Char('/'))) {
        const QFileInfo preset(presetFile);
        start.fileName = preset.fileName();
        if (startDirectory.isEmpty())
            start.folder = preset.path();
    }
    if (start.folder.isEmpty())
        start.folder = lastUsedDirectory(purposeKey, fallbackDirectory);
    return start;
}

void rememberDirectory(const QString &purposeKey, const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A path that is not an existing folder counts as a file, even if it does not exist yet, and
    // its parent is remembered.
    const QString folder = info.isDir() ? path : info.absolutePath();
    if (folder.isEmpty())
        return;
    QVariantHash values{{kLastDirKey, folder}};
    // A rejected key loses only its own entry; "lastDir" is still written.
    if (!purposeKey.isEmpty() && !isCorruptNumberText(purposeKey))
        values.insert(purposeKey, folder);
    writeSettingsGroup(kDialogGroup, values);
}

} // namespace NYX
