#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace NYX {

// The visible desktop: the primary screen's virtual geometry united with the geometry of every screen;
// an empty rectangle when no screen is known (no GUI application).
QRect virtualDesktopRect();

// The available geometries of all screens (without task bars and docks), the primary screen first.
QList<QRect> availableScreenGeometries();

// Keeps a stored window position on the desktop: a coordinate outside the rectangle (left of it, or at
// or beyond its last pixel column or row) becomes 0, with a debug message for each corrected coordinate.
// An empty desktop leaves the position unchanged.
QPoint clampPointToDesktop(int x, int y, const QRect &desktop);

// clampPointToDesktop against virtualDesktopRect(); used for the main window's stored position.
QPoint clampToVirtualDesktop(int x, int y);

} // namespace NYX
