/*
 * Finds icon files and renders SVG drawings in one colour on a filled square. Button icons are
 * drawn white at the scaled button size, editor icons at a fixed size that ignores the button
 * scale. Both paths use a fresh SVGRenderer per icon and call it in the order background, glyph
 * colour, render.
 */
#include "appearance/styling/tintedicons.h"

#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"

#include <QFile>
#include <QPixmap>

namespace {

const QLatin1String blankIconPath(":pics/blank.png");
const QLatin1String glyphWhite("white");
const QLatin1String fillTransparent("transparent");
const QLatin1String goldFill("#C9A227");
constexpr int renderEdge = 40;
constexpr int editorIconEdge = 24;

QIcon squareIcon(const QString &svgPath, const QString &squareColor)
{
    // A missing file gives the blank picture here, whereas renderTintedSvgIcon has no such
    // substitute and returns an icon without a picture.
    if (!QFile::exists(svgPath))
        return QIcon(blankIconPath);
    const int edge = buttonIconSize();
    SVGRenderer renderer(svgPath, QSize(edge, edge));
    renderer.fillBackground(squareColor);
    renderer.setColor(glyphWhite);
    return QIcon(renderer.renderPixmap());
}

// The first path is preferred; an empty string tells the caller that neither exists.
QString firstExisting(const QString &first, const QString &second)
{
    if (QFile::exists(first))
        return first;
    if (QFile::exists(second))
        return second;
    return QString();
}

} // namespace

QIcon tintedButtonIcon(const QString &svgPath, int kind)
{
    return squareIcon(svgPath, buttonKindColorName(kind));
}

QIcon tintedButtonIconWithColor(const QString &svgPath, int kind, const QColor &color)
{
    return squareIcon(svgPath, buttonColorName(kind, color));
}

QIcon renderTintedSvgIcon(const QString &svgPath, const QColor &glyphColor, const QColor &fillColor,
                          const QSize &targetSize)
{
    SVGRenderer renderer(svgPath, QSize(renderEdge, renderEdge));
    // Both cases need the word "transparent", because name() leaves out the alpha value and would
    // return "#000000", a black square. A partly transparent colour is painted opaque for the same
    // reason.
    const bool transparent = !fillColor.isValid() || fillColor == QColor(Qt::transparent);
    renderer.fillBackground(transparent ? QString(fillTransparent) : fillColor.name());
    renderer.setColor(glyphColor.name());
    QPixmap pixmap = renderer.renderPixmap();
    // The drawing is rendered at 40 pixels and then scaled, keeping its ratio: a 24 x 16 target
    // yields a 16 x 16 picture. A null pixmap is passed on unscaled.
    if (targetSize.isValid() && !pixmap.isNull() && pixmap.size() != targetSize)
        pixmap = pixmap.scaled(targetSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(pixmap);
}

QIcon editorIcon(const QString &iconName, int kind)
{
    // An SVG is preferred even if the name ends in ".png", since the lookup drops the extension.
    const QString svgPath = editorSvgPath(iconName);
    if (!svgPath.isEmpty()) {
        QColor fill;
        // Gold is known only here; buttonKindColorName would return the neutral accent for it.
        switch (kind) {
        case ConfirmButton:
            fill = confirmAccentColor();
            break;
        case CancelButton:
            fill = cancelAccentColor();
            break;
        case GoldButton:
            fill = QColor(goldFill);
            break;
        default:
            fill = neutralAccentColor();
            break;
        }
        return renderTintedSvgIcon(svgPath, QColor(Qt::white), fill, QSize(editorIconEdge, editorIconEdge));
    }
    const QString pngPath = editorPngPath(iconName);
    // A PNG is used as it is, so the kind has no influence on its colours.
    if (!pngPath.isEmpty())
        return QIcon(pngPath);
    return QIcon();
}

QString iconBaseName(const QString &iconName)
{
    // Without a slash lastIndexOf returns -1, and the added 1 makes the name start at 0.
    // ":pics/svg/bold.svg" becomes "bold".
    QString base = iconName.mid(iconName.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
        base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // Both extensions are four characters long with the dot. Only one is removed:
        // "bold.svg.png" becomes "bold.svg".
        base.chop(4);
    }
    return base;
}

QString editorSvgPath(const QString &iconName)
{
    const QString base = iconBaseName(iconName);
    // For "bold" the plain "bold.svg" is tried before "editor-bold.svg", so a general icon takes
    // precedence over an editor icon of the same name.
    return firstExisting(QStringLiteral(":pics/svg/%1.svg").arg(base),
                         QStringLiteral(":pics/svg/editor-%1.svg").arg(base));
}

QString editorPngPath(const QString &iconName)
{
    const QString base = iconBaseName(iconName);
    return firstExisting(QStringLiteral(":pics/%1.png").arg(base),
                         QStringLiteral(":pics/editor-%1.png").arg(base));
}
