/*
 * Builds both INI paths from one folder function, so the files stay together; the functions only
 * compose text and do not create the folder.
 */
#include "core/settings/settingsdir.h"

#include <QStandardPaths>

namespace NYX {

QString settingsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/.nyx/");
}

QString settingsIniPath()
{
    return settingsDir() + QLatin1String("settings.ini");
}

QString localSettingsPath()
{
    return settingsDir() + QLatin1String("settings-local.ini");
}

} // namespace NYX
