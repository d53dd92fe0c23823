#pragma once

#include <QString>

#include <functional>

namespace NYX {

// Whether the updater's window takes its dark look. Each source decides or passes on, in this order:
// GTK_THEME containing "dark"; the ColorScheme of ~/.config/kdeglobals ("dark" dark, "light" or "breeze"
// light); "gsettings get org.gnome.desktop.interface color-scheme" within 500 ms ("dark" dark, "light"
// or "default" light); the palette's window lightness below 128. Notes each source read to stderr.
bool detectDarkMode();

// The same decision from given inputs; gsettingsAnswer is asked only when the earlier sources pass on
// and gives a null text when gsettings answered nothing.
bool darkModeFrom(const QString &gtkTheme, const QString &kdeGlobals,
                  const std::function<QString()> &gsettingsAnswer, int paletteWindowLightness);

} // namespace NYX
