#pragma once

#include <QString>

namespace NYX {

// The folders the file dialogs start in, remembered in the settings.ini group "FileDialogs": one key per
// purpose (chosen by the calling code) and "lastDir" for the last folder of any dialog.

// The first existing folder of: the one remembered for the purpose (non-empty key only), "lastDir", the
// fallback, the documents folder; else the home folder.
QString lastUsedDirectory(const QString &purposeKey, const QString &fallbackDirectory);

struct DialogStartPath
{
    QString folder;
    QString fileName;
};

// Start folder and preselected file name of a dialog: the start directory and the preset file; a preset
// holding "/" gives only its last component as the name and, without a start directory, its folder as
// the start folder; a start folder still empty becomes lastUsedDirectory.
DialogStartPath dialogStartPath(const QString &purposeKey, const QString &presetFile,
                                const QString &startDirectory, const QString &fallbackDirectory);

// Remembers the folder of the path (the path itself when it is a folder) under the purpose key (unless
// the key is empty or a corrupt number text) and under "lastDir". Nothing for an empty path.
void rememberDirectory(const QString &purposeKey, const QString &path);

} // namespace NYX
