/*
 * Checks the theme colour functions against fixed expected values in both themes. The tests share
 * one piece of global state, the dark flag: a test sets it, calls the colour functions and
 * compares, and cleanup() puts it back to light after each data row. Table slots supply rows of a
 * name or callable with its dark and light result, and the matching test slot runs once per row.
 * One further test switches the flag between two lookups of the same name to show that remembered
 * colours follow it.
 */
#include "appearance/theme/attributecolors.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QTest>

#include <functional>

namespace {

using Role = std::function<QColor()>;

} // namespace

// The alias must be a known metatype before addColumn<Role> and QFETCH can carry it inside a
// QVariant. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Role)

class TestColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void roles_data();
    void roles();
    void attributeColours_data();
    void attributeColours();
    void attributeCachesFollowTheTheme();
    void selectionTextColour_data();
    void selectionTextColour();
};

// Qt Test runs this slot before the others, so the flag still has its start value here. A call to
// setThemeDarkFlag() further up would make these checks prove nothing about the untouched state.
void TestColours::initTestCase()
{
    // No theme applied yet: every role answers with its light value.
    QCOMPARE(textColor(), QColor(QStringLiteral("#2d2d2d")));
    QCOMPARE(windowBackgroundColor(), QColor(QStringLiteral("#f9f9f9")));
    QCOMPARE(attributeForegroundColor(QStringLiteral("red")), QColor(Qt::red));
}

// Runs after each test function and each data row, also when a QCOMPARE has returned early with
// the dark flag still on. attributeCachesFollowTheTheme() relies on it, because it begins with
// light values without setting the flag.
void TestColours::cleanup()
{
    setThemeDarkFlag(false);
}

void TestColours::roles_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");

    // QColor(const char *) is not used directly; the Latin-1 wrapper keeps the rows short and
    // spells the colours as they appear in a style sheet.
    const auto hex = [](const char *name) { return QColor(QLatin1String(name)); };
    QTest::newRow("windowBackground") << Role(windowBackgroundColor) << hex("#333333") << hex("#f9f9f9");
    QTest::newRow("headerBackground") << Role(headerBackgroundColor) << hex("#2e2f2f") << hex("#f4f4f4");
    QTest::newRow("text") << Role(textColor) << hex("#f1f1f1") << hex("#2d2d2d");
    QTest::newRow("inputBackground") << Role(inputBackgroundColor) << hex("#292828") << hex("#ffffff");
    QTest::newRow("selectionBackground")
        << Role(selectionBackgroundColor) << hex("#c8a862") << hex("#e8d4a0");
    QTest::newRow("textSelectionBackground")
        << Role(textSelectionBackgroundColor) << hex("#264f78") << hex("#005a9f");
    QTest::newRow("brandAccent") << Role(brandAccentColor) << hex("#c8a862") << hex("#c8a862");
    QTest::newRow("cancelButtonFocus") << Role(cancelButtonFocusColor) << hex("#663c2b") << hex("#c99f8e");
    QTest::newRow("tabBorder") << Role(tabBorderColor) << hex("#005a9f") << hex("#c8c8c8");
    QTest::newRow("errorText") << Role(errorTextColor) << QColor(Qt::red) << QColor(Qt::red);
    // Derived shades are written with the same Qt operations instead of worked-out hex values. In
    // the title bar row, darker(130) divides the HSV value by 1.3, so the 200 of #c8a862 falls to
    // about 154; its light value is a colour of its own.
    QTest::newRow("confirmAccentLight")
        << Role(confirmAccentLightColor) << hex("#7aa186").lighter(125) << hex("#7aa186").lighter(125);
    QTest::newRow("titleBar") << Role(titleBarColor) << hex("#c8a862").darker(130) << hex("#a67c45");
    QTest::newRow("inactiveTitleBar")
        << Role(inactiveTitleBarColor) << hex("#c8a862").darker(145) << hex("#9c8b76");
    QTest::newRow("attributeBlue") << Role(attributeBlueColor) << hex("#6bb3ff") << QColor(Qt::blue);
    QTest::newRow("attributeCyan") << Role(attributeCyanColor) << QColor(Qt::cyan) << hex("#00b3b3");
    QTest::newRow("salesModule") << Role(salesModuleColor) << hex("#a26935") << hex("#a26935");
}

void TestColours::roles()
{
    QFETCH(Role, role);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);

    // The same callable is asked twice with only the flag changed in between, so a role that kept
    // its first answer would fail on the light comparison.
    setThemeDarkFlag(true);
    QCOMPARE(role(), dark);
    setThemeDarkFlag(false);
    QCOMPARE(role(), light);
}

void TestColours::attributeColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("darkText");
    QTest::addColumn<QColor>("darkBackground");
    QTest::addColumn<QColor>("lightText");
    QTest::addColumn<QColor>("lightBackground");

    const auto hex = [](const char *name) { return QColor(QLatin1String(name)); };
    // These two are different results: a default QColor is invalid, while Qt::transparent is a
    // valid colour with alpha 0. QCOMPARE tells them apart, so a row can demand no text colour
    // together with a see-through background.
    const QColor none;
    const QColor transparent(Qt::transparent);
    // The background columns fit 22 percent of the text colour laid over 51 per channel in dark
    // and 255 in light, with the fraction dropped. For this row in dark, 241 * 0.22 + 51 * 0.78 =
    // 92.8 gives 92; in light, 45 * 0.22 + 255 * 0.78 = 208.8 gives 208. A changed text colour
    // therefore needs a new background value as well.
    QTest::newRow("black") << "black" << hex("#f1f1f1") << QColor(92, 92, 92) << hex("#2d2d2d")
                           << QColor(208, 208, 208);
    QTest::newRow("red") << "red" << hex("#ff6b6b") << QColor(95, 63, 63) << QColor(Qt::red)
                         << QColor(255, 198, 198);
    QTest::newRow("green") << "green" << hex("#2ec4b6") << QColor(49, 82, 79) << hex("#008000")
                           << QColor(198, 227, 198);
    QTest::newRow("yellow") << "yellow" << hex("#ffff00") << QColor(95, 95, 39) << hex("#b8860b")
                            << QColor(239, 228, 201);
    QTest::newRow("blue") << "blue" << hex("#6bb3ff") << QColor(63, 79, 95) << QColor(Qt::blue)
                          << QColor(198, 198, 255);
    QTest::newRow("magenta") << "magenta" << hex("#ff77ff") << QColor(95, 65, 95) << QColor(Qt::magenta)
                             << QColor(255, 198, 255);
    QTest::newRow("cyan") << "cyan" << QColor(Qt::cyan) << QColor(39, 95, 95) << hex("#00b3b3")
                          << QColor(198, 238, 238);
    QTest::newRow("white") << "white" << hex("#f1f1f1") << QColor(92, 92, 92) << hex("#a0a0a0")
                           << QColor(234, 234, 234);
    // Expects exactly the values of the "red" row, so blanks at the ends and letter case must not
    // matter to the lookup.
    QTest::newRow("case and blanks") << " Red " << hex("#ff6b6b") << QColor(95, 63, 63) << QColor(Qt::red)
                                     << QColor(255, 198, 198);
    // The text colour is the same in both themes, but the background still depends on the theme:
    // the first channel, 18, becomes 43 over dark and 202 over light.
    QTest::newRow("hex is used as is")
        << "#123456" << hex("#123456") << QColor(43, 51, 58) << hex("#123456") << QColor(202, 210, 217);
    QTest::newRow("qt colour name") << "orange" << hex("#ffa500") << QColor(95, 76, 39) << hex("#ffa500")
                                    << QColor(255, 235, 198);
    // A name that gives no colour yields an invalid text colour, which a caller can test with
    // isValid(), and a background that paints nothing. The "transparent" row ends the same way
    // although Qt knows that name.
    QTest::newRow("no colour") << "nonsense" << none << transparent << none << transparent;
    QTest::newRow("empty") << "" << none << transparent << none << transparent;
    QTest::newRow("transparent") << "transparent" << none << transparent << none << transparent;
}

void TestColours::attributeColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, darkText);
    QFETCH(QColor, darkBackground);
    QFETCH(QColor, lightText);
    QFETCH(QColor, lightBackground);

    // In dark, attributeColorForName() and blendAttributeBackground() are held to the same columns
    // as the two main functions, so each pair must agree for every row, including those without a
    // colour.
    setThemeDarkFlag(true);
    QCOMPARE(attributeForegroundColor(name), darkText);
    QCOMPARE(attributeColorForName(name), darkText);
    QCOMPARE(attributeBackgroundColor(name), darkBackground);
    QCOMPARE(blendAttributeBackground(name), darkBackground);
    setThemeDarkFlag(false);
    QCOMPARE(attributeForegroundColor(name), lightText);
    QCOMPARE(attributeBackgroundColor(name), lightBackground);
}

// Cached colours never outlive a theme change.
void TestColours::attributeCachesFollowTheTheme()
{
    // These light lookups come first so that there is something to remember. If results were kept
    // by name alone, the dark lookups below would return #008000 and its pale background again.
    QCOMPARE(attributeForegroundColor(QStringLiteral("Green")), QColor(QStringLiteral("#008000")));
    QCOMPARE(attributeBackgroundColor(QStringLiteral("Green")), QColor(198, 227, 198));
    setThemeDarkFlag(true);
    QCOMPARE(attributeForegroundColor(QStringLiteral("Green")), QColor(QStringLiteral("#2ec4b6")));
    QCOMPARE(attributeBackgroundColor(QStringLiteral("Green")), QColor(49, 82, 79));
}

void TestColours::selectionTextColour_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("expected");

    // Pure blue has an HSL lightness of about 127, too dark on a selection, and is raised to 200;
    // red starts equally low but needs just 170. The expected colours are built with fromHsl
    // because QColor equality also compares the colour spec, so an RGB colour of the same look
    // would not match.
    QTest::newRow("blue light is lifted to 200") << false << "blue" << QColor::fromHsl(240, 255, 200);
    QTest::newRow("red light is lifted to 170") << false << "red" << QColor::fromHsl(0, 255, 170);
    // The dark theme's red #ff6b6b has lightness (255 + 107) / 2 = 181, which is already above
    // 170, so it comes back unchanged.
    QTest::newRow("red dark is light enough") << true << "red" << QColor(QStringLiteral("#ff6b6b"));
    // Greys have no hue that could be kept while lifting the lightness, so they turn white, as
    // does a name without a colour. Here "black" stands for the grey #2d2d2d, and in the next row
    // "white" stands for #f1f1f1.
    QTest::newRow("black has no hue") << false << "black" << QColor(Qt::white);
    QTest::newRow("white has no hue") << true << "white" << QColor(Qt::white);
    QTest::newRow("no colour") << false << "nonsense" << QColor(Qt::white);
}

void TestColours::selectionTextColour()
{
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(QColor, expected);

    setThemeDarkFlag(dark);
    const QColor colour = attributeSelectionTextColor(name);
    QCOMPARE(colour, expected);
    if (name == QLatin1String("blue"))
        QCOMPARE(colour.lightness(), 200);
}

// Supplies main() with an application object. The moc include below has to follow the class, since
// Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestColours)

#include "tst_colours.moc"
