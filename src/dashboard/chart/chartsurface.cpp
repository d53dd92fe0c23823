#include "dashboard/chart/chartsurface.h"

#include "windows/theme/colorroles.h"
#include "windows/theme/thememanager.h"

QColor chartSurfaceColour()
{
    static const QColor darkSurface(0x26, 0x26, 0x24);
    return ThemeManager::instance()->effectiveTheme() == ThemeManager::Dark ? darkSurface
                                                                            : windowBackgroundColor();
}
