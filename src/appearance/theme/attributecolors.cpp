/*
 * Turns colour names into text, background and selection colours of the current theme. A name is
 * trimmed and lower-cased, looked up among the eight themed names and otherwise parsed by Qt; the
 * background is mixed from that text colour, and the selection colour is a lightened form of it.
 * Results sit in two static caches that hold colours of one theme, so clearAttributeColorCaches()
 * has to run after the dark flag changes and before the next lookup.
 */
#include "appearance/theme/attributecolors.h"

#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QHash>

namespace {

// Share of the text colour in a blended background; the rest comes from the window grey.
constexpr double kBackgroundShare = 0.78;
constexpr double kForegroundShare = 1.0 - kBackgroundShare;
constexpr int kBlueLightnessFloor = 200;
constexpr int kLightnessFloor = 170;
constexpr int kOpaque = 255;

QHash<QString, QColor> &foregroundCache()
{
    static QHash<QString, QColor> cache;
    return cache;
}

QHash<QString, QColor> &backgroundCache()
{
    static QHash<QString, QColor> cache;
    return cache;
}

QString normalizedName(const QString &name)
{
    return name.trimmed().toLower();
}

bool isNoColorName(const QString &normalized)
{
    return normalized.isEmpty() || normalized == QLatin1String("transparent");
}

// For a component of 255 on the dark grey 51: 255 * 0.22 + 51 * 0.78 = 95.88, which gives 95.
int blendComponent(int foreground, int background)
{
    // Truncated toward zero, as the server-side colour tables expect.
    return static_cast<int>(foreground * kForegroundShare + background * kBackgroundShare);
}

} // namespace

QColor attributeColorForName(const QString &name)
{
    const QString n = normalizedName(name);
    if (isNoColorName(n))
        return QColor();
    if (n == QLatin1String("black"))
        return textColor();
    if (n == QLatin1String("red"))
        return attributeRedColor();
    if (n == QLatin1String("green"))
        return attributeGreenColor();
    if (n == QLatin1String("yellow"))
        return attributeYellowColor();
    if (n == QLatin1String("blue"))
        return attributeBlueColor();
    if (n == QLatin1String("magenta"))
        return attributeMagentaColor();
    if (n == QLatin1String("cyan"))
        return attributeCyanColor();
    if (n == QLatin1String("white"))
        return attributeWhiteColor();
    const QColor parsed = QColor::fromString(n);
    return parsed.isValid() ? parsed : QColor();
}

// An invalid result is cached as well, so a name that is no colour is not parsed again until the
// caches are cleared.
QColor attributeForegroundColor(const QString &name)
{
    QHash<QString, QColor> &cache = foregroundCache();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const QColor color = attributeColorForName(name);
    cache.insert(name, color);
    return color;
}

QColor blendAttributeBackground(const QString &name)
{
    const QString n = normalizedName(name);
    if (isNoColorName(n))
        return QColor(Qt::transparent);
    const QColor fg = attributeForegroundColor(n);
    // A parsed name can be valid yet fully transparent, such as #00ff0000; it gets no background
    // instead of a visible tint.
    if (!fg.isValid() || fg.alpha() == 0)
        return QColor(Qt::transparent);
    const QColor bg = themeIsDark() ? QColor(51, 51, 51) : QColor(Qt::white);
    return QColor(blendComponent(fg.red(), bg.red()), blendComponent(fg.green(), bg.green()),
                  blendComponent(fg.blue(), bg.blue()), kOpaque);
}

QColor attributeBackgroundColor(const QString &name)
{
    QHash<QString, QColor> &cache = backgroundCache();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const QColor color = blendAttributeBackground(name);
    cache.insert(name, color);
    return color;
}

// Hue, saturation and alpha stay while the lightness rises to the floor: light-theme green #008000
// has lightness 64 and goes to 170. Greys report hue -1 and become white.
QColor attributeSelectionTextColor(const QString &name)
{
    const QColor c = attributeForegroundColor(name);
    if (!c.isValid() || c.hslHue() < 0)
        return QColor(Qt::white);
    // The name is compared in normalized form, so "Blue" gets the floor of 200, but "#0000ff" gets
    // 170.
    const int floor = normalizedName(name) == QLatin1String("blue") ? kBlueLightnessFloor : kLightnessFloor;
    if (c.lightness() < floor)
        return QColor::fromHsl(c.hslHue(), c.hslSaturation(), floor, c.alpha());
    return c;
}

void clearAttributeColorCaches()
{
    foregroundCache().clear();
    backgroundCache().clear();
}
