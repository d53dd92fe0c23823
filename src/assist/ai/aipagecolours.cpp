/*
 * Builds the JSON object of colours for the assistant page. In the dark theme, background and
 * panel are the light style values run through the theme adaptation; in the light theme they are
 * fixed. Several other entries come from the colour roles in both themes.
 */
#include "assist/ai/aipagecolours.h"

#include "appearance/styling/stylevalueadaptation.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

namespace NYX::Ai {

namespace {

// QColor::darker divides the HSV value by factor/100: at 130, white with value 255 becomes 196,
// which is #c4c4c4.
constexpr int mutedDarkerFactor = 130;
constexpr int badgeTextDarkerFactor = 160;

// HexRgb leaves out the alpha channel, so a translucent colour comes out opaque; an invalid one
// gives #000000.
QString hex(const QColor &colour)
{
    return colour.name(QColor::HexRgb).toLower();
}

QString themedStyleValue(const char *selector, const char *lightValue)
{
    return hex(QColor(adaptStyleValueToTheme(QLatin1String(selector), QStringLiteral("background-color"),
                                             QLatin1String(lightValue))));
}

} // namespace

QJsonObject assistantPageColours()
{
    // Asked once, so that all entries chosen by it belong to the same theme.
    const bool dark = themeIsDark();
    const QString bg = dark ? themedStyleValue("FglForm", "#ffffff") : QStringLiteral("#ffffff");
    const QString panel =
        dark ? themedStyleValue("FglForm LineEdit:disabled", "#f7f7f7") : QStringLiteral("#f7f7f7");
    const QString text = dark ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
    return {
        {QStringLiteral("bg"), bg},
        {QStringLiteral("panel"), panel},
        {QStringLiteral("frage-bg"), panel},
        {QStringLiteral("frage-text"), text},
        {QStringLiteral("text"), text},
        {QStringLiteral("line"), QStringLiteral("#afafaf")},
        {QStringLiteral("input-bg"), dark ? hex(inputBackgroundColor()) : QStringLiteral("#ffffff")},
        {QStringLiteral("code-bg"), bg},
        {QStringLiteral("muted"),
         dark ? hex(textColor().darker(mutedDarkerFactor)) : QStringLiteral("#808080")},
        {QStringLiteral("accent"), dark ? QStringLiteral("#3794ff") : QStringLiteral("#005a9f")},
        {QStringLiteral("focus"), hex(focusColor())},
        {QStringLiteral("send-bg"), QStringLiteral("#647684")},
        {QStringLiteral("badge"), hex(confirmButtonBackgroundColor())},
        {QStringLiteral("badge-text"),
         dark ? QStringLiteral("#c9e3b0") : hex(confirmAccentColor().darker(badgeTextDarkerFactor))},
        {QStringLiteral("warn-bg"), hex(cancelButtonBackgroundColor())},
        {QStringLiteral("warn-text"), dark ? QStringLiteral("#e3c9a0") : hex(cancelAccentColor())},
    };
}

} // namespace NYX::Ai
