/*
 * Supplies the colours painted outside the Qt palette, one function per role. Roles that differ
 * between themes read the dark flag at the moment of the call; the others return one fixed colour.
 * Nothing is stored here, so a theme switch needs no reset. Several values recur as separate
 * literals in attributecolors.cpp and themepalettes.cpp and have to be changed there too if they
 * are to stay equal.
 */
#include "appearance/theme/colorroles.h"

#include "appearance/theme/themeflag.h"

namespace {

// Takes whatever text QColor parses, so "#rrggbb" and names such as "cyan" both work; a misspelt
// one gives an invalid colour at run time, not a build error.
QColor themed(const char *dark, const char *light)
{
    return QColor(QLatin1String(themeIsDark() ? dark : light));
}

// Qt's darker() and lighter() factors of the derived roles.
constexpr int kConfirmAccentLightFactor = 125;
// darker(130) divides the HSV value by 1.3: the brand accent's 200 becomes about 153.
constexpr int kTitleBarDarkFactor = 130;
// Dividing 200 by 1.45 gives about 137, so the inactive bar is darker than the active one.
constexpr int kInactiveTitleBarDarkFactor = 145;

} // namespace

// The dark value equals the window colour of darkPalette() and the grey under blended attribute
// backgrounds; in the light theme both of those are pure white instead of #f9f9f9.
QColor windowBackgroundColor()
{
    return themed("#333333", "#f9f9f9");
}

QColor headerBackgroundColor()
{
    return themed("#2E2F2F", "#f4f4f4");
}

QColor borderColor()
{
    return themed("#afafaf", "#d0d0d0");
}

QColor focusColor()
{
    return themed("#005a9f", "#4a7c9b");
}

QColor brandAccentColor()
{
    return QColor(QLatin1String("#c8a862"));
}

// The accent is the same in both themes; the background, focus and hover shades of this button
// kind follow the theme.
QColor cancelAccentColor()
{
    return QColor(QLatin1String("#984423"));
}

QColor cancelButtonBackgroundColor()
{
    return themed("#3d3635", "#efe7e4");
}

QColor cancelButtonFocusColor()
{
    return themed("#663c2b", "#c99f8e");
}

QColor cancelButtonHoverColor()
{
    return themed("#4d3b36", "#e1ccc4");
}

QColor neutralAccentColor()
{
    return QColor(QLatin1String("#647684"));
}

QColor neutralButtonBackgroundColor()
{
    return themed("#384041", "#eaeced");
}

QColor neutralButtonFocusColor()
{
    return themed("#4c555c", "#afb8bf");
}

QColor neutralButtonHoverColor()
{
    return themed("#3f4447", "#d4d8dc");
}

QColor confirmAccentColor()
{
    return QColor(QLatin1String("#7aa186"));
}

QColor confirmButtonBackgroundColor()
{
    return themed("#3b433d", "#ecf0ee");
}

QColor confirmButtonFocusColor()
{
    return themed("#576a5c", "#bacdc0");
}

QColor confirmButtonHoverColor()
{
    return themed("#445046", "#d9e3dc");
}

// lighter(125) multiplies the HSV value by 1.25, from 161 to about 201.
QColor confirmAccentLightColor()
{
    return confirmAccentColor().lighter(kConfirmAccentLightFactor);
}

QColor textColor()
{
    return themed("#f1f1f1", "#2d2d2d");
}

QColor mutedTextColor()
{
    return QColor(QLatin1String("#808080"));
}

QColor linkColor()
{
    return QColor(QLatin1String("#006699"));
}

QColor warningColor()
{
    return QColor(QLatin1String("#f0a030"));
}

QColor inputBackgroundColor()
{
    return themed("#292828", "#ffffff");
}

// In the dark theme this is the brand accent; both shades are light enough for the fixed black of
// selectionTextColor().
QColor selectionBackgroundColor()
{
    return themed("#c8a862", "#e8d4a0");
}

QColor selectionTextColor()
{
    return QColor(QLatin1String("#000000"));
}

QColor textSelectionBackgroundColor()
{
    return themed("#264f78", "#005a9f");
}

QColor hoverBackgroundColor()
{
    return themed("#444444", "#f5f7f9");
}

QColor alternateRowBackgroundColor()
{
    return themed("#3a3a3a", "#f5f7f9");
}

QColor highlightBlueColor()
{
    return QColor(QLatin1String("#005a9f"));
}

QColor mdiAreaBackgroundColor()
{
    return themed("#3a3a3a", "#ececec");
}

// The light theme has its own literal, so a new brand accent changes the dark title bar but not
// the light one.
QColor titleBarColor()
{
    return themeIsDark() ? brandAccentColor().darker(kTitleBarDarkFactor) : QColor(QLatin1String("#a67c45"));
}

QColor inactiveTitleBarColor()
{
    return themeIsDark() ? brandAccentColor().darker(kInactiveTitleBarDarkFactor)
                         : QColor(QLatin1String("#9c8b76"));
}

QColor titleBarTextColor()
{
    return QColor(QLatin1String("#ffffff"));
}

QColor inactiveTitleBarTextColor()
{
    return QColor(QLatin1String("#cccccc"));
}

QColor tabSelectedBackgroundColor()
{
    return themed("#808080", "#4a7c9b");
}

QColor tabHoverBackgroundColor()
{
    return themed("#595958", "#eef3f6");
}

QColor tabBackgroundColor()
{
    return themed("#2e2f2f", "#f9f9f9");
}

QColor tabBorderColor()
{
    return themed("#005a9f", "#c8c8c8");
}

QColor tabTextColor()
{
    return themed("#f7f7f7", "#4a7c9b");
}

QColor ganttBackgroundColor()
{
    return themed("#2b2b2b", "#ffffff");
}

QColor progressBorderColor()
{
    return QColor(QLatin1String("#b9b9b9"));
}

QColor progressColor()
{
    return QColor(QLatin1String("#fcb10e"));
}

// Equals the highlight colour of darkPalette().
QColor errorHighlightColor()
{
    return QColor(QLatin1String("#fdb813"));
}

QColor errorTextColor()
{
    return QColor(QLatin1String("red"));
}

QColor attributeBlueColor()
{
    return themed("#6bb3ff", "blue");
}

QColor attributeCyanColor()
{
    return themed("cyan", "#00b3b3");
}

QColor attributeGreenColor()
{
    return themed("#2ec4b6", "#008000");
}

QColor attributeMagentaColor()
{
    return themed("#ff77ff", "magenta");
}

QColor attributeRedColor()
{
    return themed("#ff6b6b", "red");
}

// In the dark theme this is the same #f1f1f1 as textColor(), so the names black and white look
// alike there; in the light theme it is a mid grey that stays visible on white.
QColor attributeWhiteColor()
{
    return themed("#f1f1f1", "#a0a0a0");
}

QColor attributeYellowColor()
{
    return themed("#ffff00", "#b8860b");
}

QColor agencyModuleColor()
{
    return QColor(QLatin1String("#544c47"));
}

QColor purchaseModuleColor()
{
    return QColor(QLatin1String("#557563"));
}

QColor financeModuleColor()
{
    return QColor(QLatin1String("#6a3332"));
}

QColor productionModuleColor()
{
    return QColor(QLatin1String("#dfc79d"));
}

QColor personnelModuleColor()
{
    return QColor(QLatin1String("#8d4b42"));
}

QColor reportModuleColor()
{
    return QColor(QLatin1String("#414e61"));
}

QColor interfaceModuleColor()
{
    return QColor(QLatin1String("#407778"));
}

QColor masterDataModuleColor()
{
    return QColor(QLatin1String("#7f6276"));
}

QColor systemModuleColor()
{
    return QColor(QLatin1String("#a9687c"));
}

QColor salesModuleColor()
{
    return QColor(QLatin1String("#a26935"));
}
