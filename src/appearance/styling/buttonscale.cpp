/*
 * Caches the button scale together with the change count it was read at, and derives pixel sizes
 * from it.
 */
#include "appearance/styling/buttonscale.h"

#include "core/settings/displaysettings.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace {

const QLatin1String buttonScaleKey("Display/buttonScale");
constexpr double defaultButtonScale = 1.0;
constexpr double baseIconEdge = 40.0;

struct CachedScale
{
    double value = defaultButtonScale;
    // Differs from any count of zero or more, so such a count makes the first call read the
    // setting.
    int changeCount = -1;
};

CachedScale &cachedScale()
{
    static CachedScale cache;
    return cache;
}

} // namespace

double buttonScale()
{
    CachedScale &cache = cachedScale();
    const int changeCount = NYX::displayIniChangeCount();
    if (changeCount != cache.changeCount) {
        bool ok = false;
        const double value = NYX::readDisplaySetting(buttonScaleKey, defaultButtonScale).toDouble(&ok);
        // Text that is no number yields 1.0. The count is stored even then, so later calls do not
        // retry until the settings change.
        cache.value = ok ? value : defaultButtonScale;
        cache.changeCount = changeCount;
    }
    return cache.value;
}

int scaledByButtonScale(double value)
{
    // At scale 1.5 a radius of 5 becomes 7.5 and rounds to 8.
    return static_cast<int>(std::lround(value * buttonScale()));
}

int buttonIconSize()
{
    return scaledByButtonScale(baseIconEdge);
}
