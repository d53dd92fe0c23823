#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QString>

// Icons drawn from the client's single-colour SVG glyphs.

// The glyph in white on a square of the kind's accent colour, with the edge of buttonIconSize. A path
// without a file gives the icon of ":pics/blank.png".
QIcon tintedButtonIcon(const QString &svgPath, int kind);

// The same on a square of the given colour; an invalid colour keeps the kind's accent colour.
QIcon tintedButtonIconWithColor(const QString &svgPath, int kind, const QColor &color);

// The glyph in the glyph colour on the fill colour (transparent when that is invalid or transparent),
// drawn at 40 x 40 and scaled smoothly to the target size when it is valid and differs.
QIcon renderTintedSvgIcon(const QString &svgPath, const QColor &glyphColor, const QColor &fillColor,
                          const QSize &targetSize);

// The 24 x 24 tool-bar icon of the editor windows: the SVG glyph in white on the kind's colour (Gold
// for kind 3), else the untinted PNG, else an empty icon.
QIcon editorIcon(const QString &iconName, int kind);

// The name without folder and without a ".svg" or ".png" ending.
QString iconBaseName(const QString &iconName);

// ":pics/svg/<base>.svg", else ":pics/svg/editor-<base>.svg", whichever resource exists; else empty.
QString editorSvgPath(const QString &iconName);

// ":pics/<base>.png", else ":pics/editor-<base>.png", whichever resource exists; else empty.
QString editorPngPath(const QString &iconName);
