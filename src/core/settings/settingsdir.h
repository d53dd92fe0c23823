#pragma once

#include <QString>

namespace NYX {

// The per-user settings folder: the application-data location followed by "/.nyx/" (with the trailing
// slash). It holds settings.ini, settings-local.ini, dashboard_settings.ini and graphic.json. Follows the
// organisation and application names, so it is only meaningful after they have been set.
QString settingsDir();

// settingsDir() + "settings.ini".
QString settingsIniPath();

// settingsDir() + "settings-local.ini".
QString localSettingsPath();

} // namespace NYX
