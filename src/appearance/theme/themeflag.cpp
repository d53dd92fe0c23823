/*
 * Keeps the dark flag and empties the attribute colour caches whenever it is set.
 */
#include "appearance/theme/themeflag.h"

#include "appearance/theme/attributecolors.h"

namespace {

bool s_themeIsDark = false;

} // namespace

bool themeIsDark()
{
    return s_themeIsDark;
}

void setThemeDarkFlag(bool dark)
{
    s_themeIsDark = dark;
    clearAttributeColorCaches();
}
