/*
 * Runs one style declaration through a list of rules from top to bottom and returns the
 * replacement of the first rule that fits. Narrow rules therefore have to stand before the wider
 * ones that would also match. Selectors are searched for substrings, whereas property names must
 * match exactly. Without a match the value goes back in its original spelling, not in lower case.
 */
#include "appearance/styling/stylevalueadaptation.h"

#include "appearance/theme/themeflag.h"

#include <initializer_list>

namespace {

bool isOneOf(const QString &value, std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates) {
        if (value == QLatin1String(candidate))
            return true;
    }
    return false;
}

// The dark or the light colour, by the theme in force.
QString themed(const char *dark, const char *light)
{
    return QLatin1String(themeIsDark() ? dark : light);
}

// Has to stay in lower case, because it is compared with the lower-cased value.
const QLatin1String corporateBlue("#005a9f");

} // namespace

QString adaptStyleValueToTheme(const QString &selector, const QString &property, const QString &value)
{
    const QString sel = selector.toLower();
    const QString prop = property.toLower();
    const QString val = value.toLower();

    const bool focus = sel.contains(QLatin1String(":focus"));
    const bool textInput = sel.contains(QLatin1String("lineedit")) || sel.contains(QLatin1String("textedit"));
    const bool table = sel.contains(QLatin1String("table"));
    // A table view selector sets both flags, since "tableview" contains "table".
    const bool tableView = sel.contains(QLatin1String("tableview"));
    const bool color = prop == QLatin1String("color");
    const bool background = prop == QLatin1String("background-color");

    // Black in both themes, because the next rule turns the blue background of the focused input
    // into gold.
    if (focus && textInput && color && isOneOf(val, {"white", "#ffffff"}))
        return QStringLiteral("black");
    if (focus && textInput && background && val == corporateBlue)
        return themed("#c8a862", "#e8d4a0");
    if (focus && sel.contains(QLatin1String("combobox")) && background && val == corporateBlue)
        return themed("#808080", "#4a7c9b");
    // "tab" is also part of "table", so a selected table item with a blue background gets this
    // colour as well.
    if (sel.contains(QLatin1String("tab")) && sel.contains(QLatin1String("selected")) && background &&
        val == corporateBlue) {
        return themed("#808080", "#4a7c9b");
    }
    if (background && isOneOf(val, {"#ffffff", "white"}))
        return themed("#333333", "#f9f9f9");
    if (background && val == QLatin1String("#f7f7f7"))
        return themed("#424242", "#f5f5f5");
    // Focused selectors are left out, so the black text on a focused input stays black.
    if (!focus && color && isOneOf(val, {"#000000", "black"}))
        return themed("#f1f1f1", "#2d2d2d");
    if (!focus && color && val == corporateBlue)
        return themed("#f7f7f7", "#4a7c9b");
    if (prop == QLatin1String("selection-background-color") && isOneOf(val, {"#005a9f", "#fdb813"}))
        return table ? themed("#c8a862", "#e8d4a0") : themed("#264f78", "#005a9f");
    // Goes with the rule above: black text on the gold table selection, white on the blue one
    // elsewhere.
    if (prop == QLatin1String("selection-color") && isOneOf(val, {"white", "#ffffff", "#000000", "black"}))
        return table ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
    // Without focus the earlier rule for black text has already answered, so this one takes effect
    // for focused table views.
    if (tableView && color && val == QLatin1String("#000000"))
        return themed("#f1f1f1", "#2d2d2d");
    if (tableView && prop == QLatin1String("alternate-background-color") && val == QLatin1String("#f7f7f7"))
        return themed("#3a3a3a", "#f5f7f9");
    // The value also holds width and style, so only the colour inside it is exchanged: in the
    // light theme "1px solid #005a9f" becomes "1px solid #c8c8c8".
    if (isOneOf(prop, {"border", "border-bottom"}) && val.contains(corporateBlue)) {
        QString adapted = val;
        return adapted.replace(corporateBlue, themed("#005a9f", "#c8c8c8"));
    }
    if (prop == QLatin1String("background-image") &&
        (val.contains(QLatin1String("korvel_11_bg")) || val.contains(QLatin1String("korvel_12_bg")))) {
        return QString();
    }
    // Must come before the next rule, whose shorter name is contained in this one and would give
    // the white arrow's place to the ordinary arrow.
    if (prop == QLatin1String("image") && val.contains(QLatin1String("zoom_auswahl_weiss")))
        return QStringLiteral("url(:pics/svg/dropdown_arrow_weiss.svg)");
    if (prop == QLatin1String("image") && val.contains(QLatin1String("zoom_auswahl")))
        return QStringLiteral("url(:pics/svg/dropdown_arrow.svg)");
    return value;
}
