/*
 * Builds the dark and the light application palette. Each function fills a PaletteColors with
 * named values and passes it to makePalette(), which maps the fields to palette roles, first for
 * all colour groups and then again for the four roles that look different when disabled. The
 * values are literals and do not depend on the dark flag; the caller picks the palette.
 */
#include "appearance/theme/themepalettes.h"

#include <QColor>

namespace {

// One field per colour that makePalette() sets, in the order the designated initializers below
// must follow. A field left out of an initializer stays an invalid QColor and is still written to
// the palette.
struct PaletteColors
{
    QColor window;
    QColor windowText;
    QColor base;
    QColor alternateBase;
    QColor toolTipBase;
    QColor toolTipText;
    QColor text;
    QColor brightText;
    QColor button;
    QColor buttonText;
    QColor highlight;
    QColor highlightedText;
    QColor link;
    QColor linkVisited;
    // The four disabled fields replace the general colour in the Disabled group; the other roles
    // set here keep one colour in every state.
    QColor disabledWindowText;
    QColor disabledText;
    QColor disabledButtonText;
    QColor disabledBase;
};

// setColor() without a group writes Active, Inactive and Disabled alike.
QPalette makePalette(const PaletteColors &c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.windowText);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::ToolTipBase, c.toolTipBase);
    palette.setColor(QPalette::ToolTipText, c.toolTipText);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::BrightText, c.brightText);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.linkVisited);
    // Must come after the general calls, which would otherwise overwrite the Disabled group: dark
    // window text is grey 241 when enabled and 140 when disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.disabledWindowText);
    palette.setColor(QPalette::Disabled, QPalette::Text, c.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabledButtonText);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.disabledBase);
    return palette;
}

} // namespace

QPalette darkPalette()
{
    const QColor lightGrey(241, 241, 241);
    const QColor disabledGrey(140, 140, 140);
    // Base at 60 and alternate base at 70 are lighter than the window's 51, so input areas and
    // striped rows stand out; the disabled base at 50 sinks back to almost the window shade.
    return makePalette({.window = QColor(51, 51, 51),
                        .windowText = lightGrey,
                        .base = QColor(60, 60, 60),
                        .alternateBase = QColor(70, 70, 70),
                        .toolTipBase = QColor(60, 60, 60),
                        .toolTipText = lightGrey,
                        .text = QColor(255, 255, 255),
                        .brightText = Qt::white,
                        .button = QColor(85, 85, 85),
                        .buttonText = lightGrey,
                        .highlight = QColor(253, 184, 19),
                        .highlightedText = Qt::black,
                        .link = QColor(100, 160, 220),
                        .linkVisited = QColor(160, 120, 200),
                        .disabledWindowText = disabledGrey,
                        .disabledText = disabledGrey,
                        .disabledButtonText = QColor(160, 160, 160),
                        .disabledBase = QColor(50, 50, 50)});
}

QPalette lightPalette()
{
    // The same value as highlightBlueColor(), used for both selection and links.
    const QColor brandBlue(0, 90, 159);
    const QColor disabledGrey(120, 120, 120);
    return makePalette({.window = Qt::white,
                        .windowText = Qt::black,
                        .base = Qt::white,
                        .alternateBase = QColor(245, 245, 245),
                        .toolTipBase = QColor(255, 255, 220),
                        .toolTipText = Qt::black,
                        .text = Qt::black,
                        .brightText = Qt::white,
                        .button = QColor(240, 240, 240),
                        .buttonText = Qt::black,
                        .highlight = brandBlue,
                        .highlightedText = Qt::white,
                        .link = brandBlue,
                        .linkVisited = QColor(100, 60, 130),
                        .disabledWindowText = disabledGrey,
                        .disabledText = disabledGrey,
                        .disabledButtonText = disabledGrey,
                        .disabledBase = QColor(245, 245, 245)});
}
