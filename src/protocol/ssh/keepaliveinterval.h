#pragma once

#include <QString>

namespace NYX {

// Bounds of the SSH keep-alive interval and the interval of an empty setting, in seconds.
inline constexpr int keepAliveMinSeconds = 10;
inline constexpr int keepAliveMaxSeconds = 600;
inline constexpr int keepAliveDefaultSeconds = 30;

// The keep-alive interval for the stored text of "keepalive_seconds" (group "ssh" of settings-local.ini;
// "-1" when absent): a positive number clamped to 10..600, the empty text 30, anything else (absent, 0,
// negative, not a number) 0 = no keep-alive.
int keepAliveSecondsFromSetting(const QString &storedText);

// The same, read from settings-local.ini.
int keepAliveSeconds();

} // namespace NYX
