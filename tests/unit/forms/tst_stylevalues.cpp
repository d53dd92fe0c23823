/*
 * Checks adaptStyleValueToTheme, which turns a selector, a property and a value into the value to
 * use under the current theme. Each data row holds one such triple and the two expected results,
 * and the test function runs it twice, first with the dark flag set and then with it cleared.
 * Neighbouring rows often differ in one part only, such as the focus state or the kind of widget,
 * and so mark where one case ends and the next begins. A value that no case covers comes back
 * exactly as it was given.
 */
#include "appearance/styling/stylevalueadaptation.h"
#include "appearance/theme/themeflag.h"

#include <QTest>

class TestStyleValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void adaptation_data();
    void adaptation();
};

// Needed when the dark comparison fails: QCOMPARE then returns before the test function clears the
// flag, and the next row would start dark.
void TestStyleValues::cleanup()
{
    setThemeDarkFlag(false);
}

// The column order follows the calls in adaptation(): the three arguments, then the dark result,
// then the light one.
void TestStyleValues::adaptation_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");

    // White text in a focused input turns black under both themes. The capitals in #FFFFFF show
    // that values are matched without regard to case.
    QTest::newRow("focused input text") << "FglForm LineEdit:focus"
                                        << "color"
                                        << "#FFFFFF"
                                        << "black"
                                        << "black";
    // The counterpart without :focus: no case applies, and the value returns in its own spelling,
    // WHITE, not in lower case.
    QTest::newRow("unfocused white text kept") << "FglForm LineEdit"
                                               << "color"
                                               << "WHITE"
                                               << "WHITE"
                                               << "WHITE";
    QTest::newRow("focused input background") << "FglForm TextEdit:focus"
                                              << "background-color"
                                              << "#005a9f"
                                              << "#c8a862"
                                              << "#e8d4a0";
    // A focused combo box does not share the colours of the focused text inputs. It gets the same
    // pair as the selected tab below, #808080 and #4a7c9b.
    QTest::newRow("focused combo box") << "QComboBox:focus"
                                       << "background-color"
                                       << "#005A9F"
                                       << "#808080"
                                       << "#4a7c9b";
    QTest::newRow("selected tab") << "QTabBar::tab:selected"
                                  << "background-color"
                                  << "#005a9f"
                                  << "#808080"
                                  << "#4a7c9b";
    // Property names are matched without regard to case too: the result is the same pair as for
    // the lower-case name above.
    QTest::newRow("property in capitals") << "FglForm LineEdit:focus"
                                          << "BACKGROUND-COLOR"
                                          << "#005a9f"
                                          << "#c8a862"
                                          << "#e8d4a0";
    // The light theme changes values as well: white becomes #f9f9f9, so light is not simply the
    // document's own colour. The keyword here and #ffffff in the next row lead to the same result.
    QTest::newRow("white background") << "FglForm"
                                      << "background-color"
                                      << "white"
                                      << "#333333"
                                      << "#f9f9f9";
    // Focus makes no difference for a white table background, which gets the general replacement
    // for white.
    QTest::newRow("table white background") << "TableView:focus"
                                            << "background-color"
                                            << "#ffffff"
                                            << "#333333"
                                            << "#f9f9f9";
    QTest::newRow("read-only background") << "FglForm LineEdit:disabled"
                                          << "background-color"
                                          << "#f7f7f7"
                                          << "#424242"
                                          << "#f5f5f5";
    QTest::newRow("black text") << "QLabel"
                                << "color"
                                << "#000000"
                                << "#f1f1f1"
                                << "#2d2d2d";
    QTest::newRow("blue text") << "QLabel"
                               << "color"
                               << "#005a9f"
                               << "#f7f7f7"
                               << "#4a7c9b";
    // Focus does not stop the change of black text for a table: the result equals that of the
    // unfocused label. The next row shows a focused label, where black stays.
    QTest::newRow("focused table text") << "TableView:focus"
                                        << "color"
                                        << "#000000"
                                        << "#f1f1f1"
                                        << "#2d2d2d";
    // For a focused widget other than a table, black text is kept under both themes. Without
    // :focus the same label would give #f1f1f1 and #2d2d2d.
    QTest::newRow("focused label black text kept") << "QLabel:focus"
                                                   << "color"
                                                   << "#000000"
                                                   << "#000000"
                                                   << "#000000";
    // Tables have their own selection colours, here the same pair as a focused text input. The
    // next row gives the pair for other widgets.
    QTest::newRow("table selection") << "FglForm TableView"
                                     << "selection-background-color"
                                     << "#005a9f"
                                     << "#c8a862"
                                     << "#e8d4a0";
    QTest::newRow("other selection") << "LineEdit"
                                     << "Selection-Background-Color"
                                     << "#FDB813"
                                     << "#264f78"
                                     << "#005a9f";
    // Selection text depends on the kind of widget and not on the theme: black for tables, and
    // white for the line edit in the next row.
    QTest::newRow("table selection text") << "QTableWidget"
                                          << "selection-color"
                                          << "white"
                                          << "#000000"
                                          << "#000000";
    QTest::newRow("other selection text") << "LineEdit"
                                          << "selection-color"
                                          << "black"
                                          << "#ffffff"
                                          << "#ffffff";
    QTest::newRow("alternate rows") << "TableView"
                                    << "alternate-background-color"
                                    << "#f7f7f7"
                                    << "#3a3a3a"
                                    << "#f5f7f9";
    // A border value comes back in lower case as a whole, even in the dark theme, where the colour
    // itself stays. In the light theme only the colour inside the shorthand is exchanged: 1px
    // solid stays and #005a9f becomes #c8c8c8.
    QTest::newRow("blue border") << "LineEdit"
                                 << "border"
                                 << "1PX SOLID #005A9F"
                                 << "1px solid #005a9f"
                                 << "1px solid #c8c8c8";
    // The picture is dropped under both themes, so the result is an empty value and not a
    // replacement path.
    QTest::newRow("background picture") << "FglForm"
                                        << "background-image"
                                        << "url(:pics/KORVEL_12_BG.png)"
                                        << ""
                                        << "";
    // Both arrow file names begin with zoom_auswahl, so a test on that beginning alone would
    // confuse them. The name ending in _weiss has to lead to the white arrow.
    QTest::newRow("white arrow") << "QComboBox::down-arrow"
                                 << "image"
                                 << "url(:pics/zoom_auswahl_weiss.png)"
                                 << "url(:pics/svg/dropdown_arrow_weiss.svg)"
                                 << "url(:pics/svg/dropdown_arrow_weiss.svg)";
    QTest::newRow("arrow") << "QComboBox::down-arrow"
                           << "image"
                           << "url(:pics/zoom_auswahl.png)"
                           << "url(:pics/svg/dropdown_arrow.svg)"
                           << "url(:pics/svg/dropdown_arrow.svg)";
    // Neither the property nor the value is normalised on the way out when no case applies: 2PX
    // keeps its capitals, unlike the border above.
    QTest::newRow("unknown kept") << "QLabel"
                                  << "Margin"
                                  << "2PX"
                                  << "2PX"
                                  << "2PX";
}

void TestStyleValues::adaptation()
{
    QFETCH(QString, selector);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(QString, dark);
    QFETCH(QString, light);
    // The flag is read at the time of the call, so it has to be set before each of the two calls
    // with the same arguments.
    setThemeDarkFlag(true);
    QCOMPARE(adaptStyleValueToTheme(selector, property, value), dark);
    setThemeDarkFlag(false);
    QCOMPARE(adaptStyleValueToTheme(selector, property, value), light);
}

QTEST_MAIN(TestStyleValues)

#include "tst_stylevalues.moc"
