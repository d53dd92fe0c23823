/*
 * Asks the theme manager at each call, so a caller has to fetch the colour again after a theme
 * change.
 */
#include "dashboard/chart/chartsurface.h"

#include "appearance/theme/colorroles.h"
#include "appearance/theme/thememanager.h"

QColor chartSurfaceColour()
{
    static const QColor darkSurface(0x26, 0x26, 0x24);
    return ThemeManager::instance()->effectiveTheme() == ThemeManager::Dark ? darkSurface
                                                                            : windowBackgroundColor();
}
