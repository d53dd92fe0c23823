#include "core/startup/settingsrepair.h"

#include "core/settings/inisanitizer.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <cstdio>

namespace NYX {

void repairSettingsIni()
{
    const QMutexLocker locker(&settingsIniMutex());
    const QString path = settingsIniPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    const QString clean = sanitizeIniContent(text);
    if (clean == text)
        return;
    std::fprintf(stderr, ">>> STARTUP: Corruption detected in settings.ini, rewriting clean version\n");
    std::fflush(stderr);
    // Written aside and renamed over the old file, so that a failed write leaves the file as it was.
    QSaveFile rewrite(path);
    if (!rewrite.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    rewrite.write(clean.toUtf8());
    rewrite.commit();
}

} // namespace NYX
