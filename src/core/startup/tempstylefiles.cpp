/*
 * Deletes a fixed set of file names from the system's temporary folder. One further name is
 * handled apart: a notice with its full path is posted before the file is deleted. Missing files
 * are skipped, so the step can be repeated.
 */
#include "core/startup/tempstylefiles.h"

#include "core/incident/incidentreporter.h"

#include <QDir>
#include <QFile>

namespace NYX {

void cleanupTempStyleFiles()
{
    const QDir temp(QDir::tempPath());
    for (const char *name : {"default.4st", "nyx_de.4sc", "nyx_en.4sc", "nyx.4sc", "nyx4.4id", "nyx4_de.4id",
                             "nyx4_en.4id", "nyx4_fr.4id", "nyx4_es.4id"}) {
        const QString path = temp.filePath(QLatin1String(name));
        if (QFile::exists(path))
            QFile::remove(path);
    }
    const QString stray = temp.filePath(QStringLiteral("default_nyx4.4st"));
    // Without the check a notice would go out even when there is no stray file.
    if (QFile::exists(stray)) {
        postContactNotice(QStringLiteral("NYX: default_nyx4 - in TEMP Verzeichnis gefunden"),
                          QStringLiteral("Datei wurde Temp verzeichnis gefunden gefunden %1").arg(stray));
        QFile::remove(stray);
    }
}

} // namespace NYX
