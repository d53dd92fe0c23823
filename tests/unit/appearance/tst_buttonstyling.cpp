/*
 * Pins down how buttons are classified, coloured, scaled and given icons, down to exact colour
 * names, style sheet text and single pixels of rendered icons. Slots ending in _data fill tables,
 * and the slot of the same name without that ending runs once per row. The dark flag and the
 * Display/buttonScale setting are global state that some tests change; cleanup() resets both, so
 * the expected numbers hold for the light theme and scale 1 unless a test sets something else.
 */
#include "core/settings/displaysettings.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

namespace {

// The pixel checks rely on its shape: the glyph covers the centre and leaves the corners bare, so
// a corner shows the fill and the middle shows the glyph colour.
const QString squareSvg = QStringLiteral(NYX_TEST_FIXTURES_DIR "/styles/square.svg");

// QIcon::pixmap may return a smaller picture than asked for, and pixelColor outside an image gives
// an invalid colour, so an icon that is too small fails the comparison.
QColor pixelAt(const QIcon &icon, const QSize &size, int x, int y)
{
    return icon.pixmap(size).toImage().pixelColor(x, y);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. It calls cleanup() and the _data slots around the tests instead of counting them as
// tests.
class TestButtonStyling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void buttonKinds_data();
    void buttonKinds();
    void moduleColours_data();
    void moduleColours();
    void colourNames();
    void scaleFollowsTheDisplaySettings();
    void styleSheetCarriesTheKindColours();
    void mnemonics_data();
    void mnemonics();
    void tintedIconIsWhiteGlyphOnAccentSquare();
    void missingSvgGivesTheBlankIcon();
    void renderTintedSvgIconScalesAndFills();
    void editorIcons();
    void iconNames_data();
    void iconNames();
};

// Runs after each test function and each data row, also when a failed check returned early, so a
// dark theme or a scale of 1.5 cannot leak into the next test.
void TestButtonStyling::cleanup()
{
    setThemeDarkFlag(false);
    NYX::writeDisplaySetting(QStringLiteral("Display/buttonScale"), 1.0);
}

// Each row pairs a caption and an icon name with the expected kind. The kind is held as an int,
// which a test column can store without declaring the enum as a metatype.
void TestButtonStyling::buttonKinds_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("kind");
    QTest::newRow("cancel icon") << "Schließen"
                                 << "abbrechen_rot" << int(CancelButton);
    // With an empty caption the icon name decides alone; neither the capital letter nor the file
    // ending may hinder the match.
    QTest::newRow("cancel icon file") << ""
                                      << "Escape.svg" << int(CancelButton);
    QTest::newRow("nein icon prefix") << ""
                                      << "nein_rot" << int(CancelButton);
    QTest::newRow("ende icon suffix") << ""
                                      << "modul_ende" << int(CancelButton);
    QTest::newRow("cancel caption") << "Beenden"
                                    << "" << int(CancelButton);
    // Caption and icon disagree here: "Nein" speaks for cancel and "ok" for confirm. Cancel has to
    // take precedence.
    QTest::newRow("cancel before confirm") << "Nein"
                                           << "ok" << int(CancelButton);
    QTest::newRow("confirm icon") << "Speichern"
                                  << "ok_gruen" << int(ConfirmButton);
    QTest::newRow("confirm icon suffix") << ""
                                         << "haken_ok" << int(ConfirmButton);
    QTest::newRow("play icon") << ""
                               << "media-play" << int(ConfirmButton);
    QTest::newRow("confirm caption") << "Ja"
                                     << "" << int(ConfirmButton);
    // The upper-case spelling has to match as well.
    QTest::newRow("oui") << "OUI"
                         << "" << int(ConfirmButton);
    QTest::newRow("neutral") << "Drucken"
                             << "drucker" << int(NeutralButton);
    // Captions are compared as a whole: "Nein" cancels, but "Nein danke" stays neutral. Icon names
    // follow looser rules, as the next rows show.
    QTest::newRow("caption must be whole") << "Nein danke"
                                           << "" << int(NeutralButton);
    // To contain is to hold as a substring, inside longer words too.
    QTest::newRow("exit inside a word") << ""
                                        << "exitus" << int(CancelButton);
    QTest::newRow("cancel inside a word") << ""
                                          << "cancelled" << int(CancelButton);
    QTest::newRow("play inside a word") << ""
                                        << "display" << int(ConfirmButton);
    QTest::newRow("gruen inside a word") << ""
                                         << "ok2_gruenlich" << int(ConfirmButton);
    // "ende" is no substring test: it must be the name or stand before or after a "_".
    QTest::newRow("ende without separator") << ""
                                            << "endergebnis" << int(NeutralButton);
}

void TestButtonStyling::buttonKinds()
{
    QFETCH(QString, caption);
    QFETCH(QString, icon);
    QFETCH(int, kind);
    QCOMPARE(buttonKindForName(caption, icon), kind);
}

// An invalid QColor() in the last column means that no module matched. Some rows hold keywords of
// two modules and so fix which one wins.
void TestButtonStyling::moduleColours_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("finance") << "Buchhaltung"
                             << "" << QColor(QStringLiteral("#6a3332"));
    QTest::newRow("sales") << "Auftrag erfassen"
                           << "" << QColor(QStringLiteral("#a26935"));
    // "Auftrag" and "Lager" belong to different modules. Sales is preferred, so the result is
    // #a26935 and not the #557563 that "lager" gives on its own further down.
    QTest::newRow("sales before purchase") << "Auftrag Lager"
                                           << "" << QColor(QStringLiteral("#a26935"));
    // "Freistellung" switches the sales match off: the caption still holds "Auftrag", yet it falls
    // through to "Lager" and gets #557563.
    QTest::newRow("freistellung skips sales") << "Auftrag Freistellung Lager"
                                              << "" << QColor(QStringLiteral("#557563"));
    QTest::newRow("freistellung inside a word skips sales") << "Auftragsfreistellung Lager"
                                                            << "" << QColor(QStringLiteral("#557563"));
    QTest::newRow("abbreviation") << "Auftr. drucken"
                                  << "" << QColor(QStringLiteral("#a26935"));
    // "job" counts only as the entire caption, after trimming and without regard to case: "  JOB "
    // is sales, while "Job starten" in the next row has no module.
    QTest::newRow("job alone") << "  JOB "
                               << "" << QColor(QStringLiteral("#a26935"));
    QTest::newRow("job in a caption") << "Job starten"
                                      << "" << QColor();
    // The caption holds no keyword, so the colour comes from the icon name alone.
    QTest::newRow("icon name counts") << "Starten"
                                      << "lager.svg" << QColor(QStringLiteral("#557563"));
    QTest::newRow("production") << "PPS-Planung"
                                << "" << QColor(QStringLiteral("#dfc79d"));
    QTest::newRow("personnel") << "HR Stammblatt"
                               << "" << QColor(QStringLiteral("#8d4b42"));
    QTest::newRow("communication") << "E-Mail"
                                   << "email" << QColor(QStringLiteral("#647684"));
    QTest::newRow("interface") << "EK-Export"
                               << "" << QColor(QStringLiteral("#407778"));
    QTest::newRow("system") << "System"
                            << "" << QColor(QStringLiteral("#a9687c"));
    QTest::newRow("agency") << "Agentur"
                            << "" << QColor(QStringLiteral("#544c47"));
    // Keywords are substrings: compound words keep their module's colour, and "hr" and "master" colour
    // "Jahresabschluss" and "Webmaster" as well.
    QTest::newRow("sales inside a compound") << "Kundenauftrag"
                                             << "" << QColor(QStringLiteral("#a26935"));
    QTest::newRow("purchase inside a compound") << "Lieferantenbestellung"
                                                << "" << QColor(QStringLiteral("#557563"));
    QTest::newRow("finance inside a compound") << "Sachkontenbuchhaltung"
                                               << "" << QColor(QStringLiteral("#6a3332"));
    QTest::newRow("stem begins a word") << "Aufträge"
                                        << "" << QColor(QStringLiteral("#a26935"));
    QTest::newRow("purchase stem") << "Bestellung anlegen"
                                   << "" << QColor(QStringLiteral("#557563"));
    QTest::newRow("hr inside a word") << "Jahresabschluss"
                                      << "" << QColor(QStringLiteral("#8d4b42"));
    QTest::newRow("master inside a word") << "Webmaster"
                                          << "" << QColor(QStringLiteral("#7f6276"));
    // Neither caption nor icon holds a keyword. The invalid colour is the signal that makes
    // buttonColorName use the colour of the kind.
    QTest::newRow("none") << "Weiter"
                          << "vor.svg" << QColor();
}

void TestButtonStyling::moduleColours()
{
    QFETCH(QString, caption);
    QFETCH(QString, icon);
    QFETCH(QColor, colour);
    QCOMPARE(moduleColorForText(caption, icon), colour);
}

// Covers both steps of choosing an accent: a valid module colour wins over the kind, and an
// invalid one falls back to the kind's colour.
void TestButtonStyling::colourNames()
{
    QCOMPARE(buttonKindColorName(ConfirmButton), QStringLiteral("#7aa186"));
    QCOMPARE(buttonKindColorName(CancelButton), QStringLiteral("#984423"));
    QCOMPARE(buttonKindColorName(NeutralButton), QStringLiteral("#647684"));
    // A number outside the known kinds gets the neutral colour, not an empty name.
    QCOMPARE(buttonKindColorName(7), QStringLiteral("#647684"));
    QCOMPARE(buttonColorName(CancelButton, QColor(QStringLiteral("#123456"))), QStringLiteral("#123456"));
    QCOMPARE(buttonColorName(CancelButton, QColor()), QStringLiteral("#984423"));
}

// Writes the setting between calls to show that the scale is read anew each time: the icon edge
// goes from 40 to 40 * 1.5 = 60 at once.
void TestButtonStyling::scaleFollowsTheDisplaySettings()
{
    QCOMPARE(buttonScale(), 1.0);
    QCOMPARE(buttonIconSize(), 40);
    NYX::writeDisplaySetting(QStringLiteral("Display/buttonScale"), 1.5);
    QCOMPARE(buttonScale(), 1.5);
    QCOMPARE(buttonIconSize(), 60);
    const QString sheet = buttonStyleSheet(ConfirmButton, 120);
    // The width becomes 120 * 1.5 = 180 and the height 36 * 1.5 = 54. The radius 5 * 1.5 = 7.5
    // comes out as 8, so it is rounded and not cut off.
    QVERIFY(sheet.contains(QStringLiteral("border-radius: 8px;")));
    QVERIFY(sheet.contains(QStringLiteral("min-width: 180px;")));
    QVERIFY(sheet.contains(QStringLiteral("min-height: 54px;")));
    // Text that is no number must read as scale 1; taken as 0 it would shrink every size to
    // nothing.
    NYX::writeDisplaySetting(QStringLiteral("Display/buttonScale"), QStringLiteral("kein"));
    QCOMPARE(buttonScale(), 1.0);
}

// Compares one sheet letter by letter, so a changed space or rule order fails too, and the others
// by fragments. The order matters to Qt: of two rules with equal weight, such as :hover and
// :focus, the later one wins.
void TestButtonStyling::styleSheetCarriesTheKindColours()
{
    // The cancel kind in the light theme: its background, hover and focus colours, its accent as border,
    // the light text colour; width 100 and the usual height at scale 1.
    QCOMPARE(
        buttonStyleSheet(CancelButton, 100),
        QStringLiteral("QPushButton { background-color: #efe7e4; color: #2d2d2d; border: 2px solid #984423; "
                       "border-image: none; border-radius: 5px; padding: 0px 8px 0px 0px; text-align: left; "
                       "min-width: 100px; min-height: 36px; }"
                       "QPushButton:hover { background-color: #e1ccc4; color: #2d2d2d; border-image: none; }"
                       "QPushButton:focus { background-color: #c99f8e; color: #2d2d2d; border-image: none; "
                       "outline: none; }"
                       "QPushButton:focus:hover { background-color: #c99f8e; color: #2d2d2d; "
                       "border-image: none; }"));

    QPushButton button;
    styleButton(&button, NeutralButton, squareSvg, 120);
    QCOMPARE(button.iconSize(), QSize(40, 40));
    const QString neutral = button.styleSheet();
    QVERIFY(neutral.startsWith(QStringLiteral("QPushButton { background-color: #eaeced; color: #2d2d2d; "
                                              "border: 2px solid #647684;")));
    QVERIFY(neutral.contains(QStringLiteral("min-width: 120px; min-height: 36px;")));
    QVERIFY(neutral.contains(QStringLiteral("QPushButton:hover { background-color: #d4d8dc;")));
    QVERIFY(neutral.contains(QStringLiteral("QPushButton:focus { background-color: #afb8bf;")));
    // The corner lies outside the glyph, so it shows that the icon's square has the same accent as
    // the border.
    QCOMPARE(pixelAt(button.icon(), QSize(40, 40), 1, 1), QColor(QStringLiteral("#647684")));

    // The colours are those of the theme at the call: dark backgrounds and light text.
    setThemeDarkFlag(true);
    // The accent #984423 is the same in both themes; the text colour and the normal, hover and
    // focus backgrounds differ.
    const QString dark = buttonStyleSheet(CancelButton, 100);
    QVERIFY(dark.startsWith(QStringLiteral("QPushButton { background-color: #3d3635; color: #f1f1f1; "
                                           "border: 2px solid #984423;")));
    QVERIFY(dark.contains(QStringLiteral("QPushButton:hover { background-color: #4d3b36; color: #f1f1f1;")));
    QVERIFY(dark.contains(QStringLiteral("QPushButton:focus { background-color: #663c2b; color: #f1f1f1;")));
    // The style built before the change keeps its colours.
    QCOMPARE(button.styleSheet(), neutral);
}

void TestButtonStyling::mnemonics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // A text without an ampersand is trimmed and gets one before its first letter. The expected
    // shortcut is the bare key D, not the Alt+D that Qt derives from an ampersand by itself.
    QTest::newRow("trimmed, first letter") << "  Drucken "
                                           << "&Drucken" << QKeySequence(Qt::Key_D);
    // A text with its own ampersand stays as it is, outer blanks included, and the letter after
    // the ampersand gives the key.
    QTest::newRow("own ampersand kept") << " Neu &anlegen "
                                        << " Neu &anlegen " << QKeySequence(Qt::Key_A);
    // No letter follows the ampersand, so there is nothing to make a shortcut from.
    QTest::newRow("ampersand at the end") << "Weiter&"
                                          << "Weiter&" << QKeySequence();
    // An empty text still gets the ampersand, which leaves the caption "&" and no shortcut.
    QTest::newRow("empty") << ""
                           << "&" << QKeySequence();
}

void TestButtonStyling::mnemonics()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QPushButton button;
    // The earlier shortcut proves that the call also clears: without that, the rows expecting an
    // empty sequence would still find X.
    button.setShortcut(QKeySequence(Qt::Key_X));
    setButtonTextWithMnemonic(&button, text);
    QCOMPARE(button.text(), caption);
    QCOMPARE(button.shortcut(), shortcut);
}

// Samples (2, 2) for the square and (20, 20) for the glyph in a 40 x 40 icon. The list of
// available sizes must hold exactly one entry, the current button icon size.
void TestButtonStyling::tintedIconIsWhiteGlyphOnAccentSquare()
{
    const QSize edge(40, 40);
    const QIcon confirm = tintedButtonIcon(squareSvg, ConfirmButton);
    QCOMPARE(confirm.availableSizes(), QList<QSize>({edge}));
    QCOMPARE(pixelAt(confirm, edge, 2, 2), QColor(QStringLiteral("#7aa186")));
    QCOMPARE(pixelAt(confirm, edge, 20, 20), QColor(Qt::white));

    const QIcon module =
        tintedButtonIconWithColor(squareSvg, NeutralButton, QColor(QStringLiteral("#6a3332")));
    QCOMPARE(pixelAt(module, edge, 2, 2), QColor(QStringLiteral("#6a3332")));
    // An invalid module colour falls back to the accent of the kind, the same rule as in
    // buttonColorName.
    const QIcon fallback = tintedButtonIconWithColor(squareSvg, CancelButton, QColor());
    QCOMPARE(pixelAt(fallback, edge, 2, 2), QColor(QStringLiteral("#984423")));

    NYX::writeDisplaySetting(QStringLiteral("Display/buttonScale"), 1.5);
    QCOMPARE(tintedButtonIcon(squareSvg, ConfirmButton).availableSizes(), QList<QSize>({QSize(60, 60)}));
}

// A missing file gives an icon that is not null but transparent, checked at the middle pixel (8,
// 8) of 16 x 16. editorIcon differs: it returns a null icon for an unknown name.
void TestButtonStyling::missingSvgGivesTheBlankIcon()
{
    const QIcon blank = tintedButtonIcon(QStringLiteral(":pics/svg/no-such-icon.svg"), ConfirmButton);
    QVERIFY(!blank.isNull());
    const QImage image = blank.pixmap(QSize(16, 16)).toImage();
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(8, 8).alpha(), 0);
}

// Here the caller picks glyph colour, fill and size, so no kind is involved. A transparent fill
// must leave the corner at alpha 0 while the glyph is still painted.
void TestButtonStyling::renderTintedSvgIconScalesAndFills()
{
    const QIcon transparent =
        renderTintedSvgIcon(squareSvg, QColor(Qt::red), QColor(Qt::transparent), QSize(20, 20));
    QCOMPARE(transparent.availableSizes(), QList<QSize>({QSize(20, 20)}));
    QCOMPARE(pixelAt(transparent, QSize(20, 20), 1, 1).alpha(), 0);
    QCOMPARE(pixelAt(transparent, QSize(20, 20), 10, 10), QColor(Qt::red));

    // QSize() is an invalid size and is replaced by 40 x 40, the button icon size at scale 1.
    const QIcon filled = renderTintedSvgIcon(squareSvg, QColor(Qt::white), QColor(Qt::blue), QSize());
    QCOMPARE(filled.availableSizes(), QList<QSize>({QSize(40, 40)}));
    QCOMPARE(pixelAt(filled, QSize(40, 40), 1, 1), QColor(Qt::blue));
    // An invalid QColor reads as opaque black when it is used unchecked. The corner must stay
    // transparent instead.
    const QIcon invalidFill = renderTintedSvgIcon(squareSvg, QColor(Qt::white), QColor(), QSize());
    QCOMPARE(pixelAt(invalidFill, QSize(40, 40), 1, 1).alpha(), 0);
}

// The spellings "pics/ja.png", "ja" and "ja.svg" all lead to a picture, and the kind picks the
// colour of the square. Pixel (0, 0) shows that the square reaches the very edge of the 24 x 24
// icon.
void TestButtonStyling::editorIcons()
{
    const QSize edge(24, 24);
    const QIcon gold = editorIcon(QStringLiteral("pics/ja.png"), GoldButton);
    QCOMPARE(gold.availableSizes(), QList<QSize>({edge}));
    QCOMPARE(pixelAt(gold, edge, 0, 0), QColor(QStringLiteral("#c9a227")));
    QCOMPARE(pixelAt(editorIcon(QStringLiteral("ja"), CancelButton), edge, 0, 0),
             QColor(QStringLiteral("#984423")));
    // 9 is no known kind and takes the neutral colour, as 7 does in colourNames().
    QCOMPARE(pixelAt(editorIcon(QStringLiteral("ja.svg"), 9), edge, 0, 0), QColor(QStringLiteral("#647684")));

    // A name without any picture gives the empty icon.
    QVERIFY(editorIcon(QStringLiteral("no-such-icon"), ConfirmButton).isNull());
}

// The base is the name without folder and known ending. The other two columns are resource paths,
// empty when there is no such picture.
void TestButtonStyling::iconNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QString>("png");
    QTest::newRow("folder and png") << "pics/ja.png"
                                    << "ja"
                                    << ":pics/svg/ja.svg"
                                    << ":pics/ja.png";
    // The ending is removed whatever its case, but the base keeps its capitals. "JA" then finds no
    // picture although "ja" does, because resource paths are case-sensitive.
    QTest::newRow("upper-case ending") << "/x/y/JA.SVG"
                                       << "JA"
                                       << ""
                                       << "";
    // ".gif" is not among the endings removed, so it stays part of the name and both lookups come
    // back empty.
    QTest::newRow("other ending kept") << "ja.gif"
                                       << "ja.gif"
                                       << ""
                                       << "";
    QTest::newRow("png only") << "blank"
                              << "blank"
                              << ":pics/svg/blank.svg"
                              << ":pics/blank.png";
    // The base name is derived from the text alone, so it is given even where no picture exists.
    QTest::newRow("unknown") << "no-such-icon.svg"
                             << "no-such-icon"
                             << ""
                             << "";
}

// All three functions receive the raw name, so the two path lookups must strip folder and ending
// themselves.
void TestButtonStyling::iconNames()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(QString, svg);
    QFETCH(QString, png);
    QCOMPARE(iconBaseName(name), base);
    QCOMPARE(editorSvgPath(name), svg);
    QCOMPARE(editorPngPath(name), png);
}

// Supplies a main with the application object that widgets and pixmaps need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestButtonStyling)

#include "tst_buttonstyling.moc"
