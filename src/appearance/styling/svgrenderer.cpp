/*
 * Holds the drawing as text and the picture as a pixmap, and brings them together only in
 * renderPixmap. Recolouring edits the text and the background fill paints the pixmap, so both must
 * happen before rendering; a later fill would cover the drawing. If the file could not be opened,
 * both stay empty, the later calls change nothing and the result is a null pixmap.
 */
#include "appearance/styling/svgrenderer.h"

#include <QDomDocument>
#include <QFile>
#include <QPainter>

namespace {

const QLatin1String kFill("fill");
const QLatin1String kStroke("stroke");
const QLatin1String kCurrentColor("currentColor");
constexpr int kSerialisationIndent = 1;

// The element is passed by value, but QDom objects are handles to shared nodes, so the changes
// reach the document.
void recolourChildren(QDomElement parent, const QString &color)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        const QString fill = element.attribute(kFill);
        // An explicit fill such as "none" or "#ff0000" is kept. An element with a stroke but no
        // fill gets no fill attribute of its own.
        if (fill == kCurrentColor || (fill.isEmpty() && !element.hasAttribute(kStroke)))
            element.setAttribute(kFill, color);
        if (element.attribute(kStroke) == kCurrentColor)
            element.setAttribute(kStroke, color);
        recolourChildren(element, color);
    }
}

} // namespace

SVGRenderer::SVGRenderer(const QString &fileName, const QSize &size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_svgText = QString::fromUtf8(file.readAll());
    m_pixmap = QPixmap(size);
    m_pixmap.fill(Qt::transparent);
}

SVGRenderer::~SVGRenderer() = default;

void SVGRenderer::fillBackground(const QString &colorName)
{
    if (!m_pixmap.isNull())
        m_pixmap.fill(QColor::fromString(colorName));
}

void SVGRenderer::setColor(const QString &color)
{
    QDomDocument document;
    // Text that does not parse is left as it was.
    if (!document.setContent(m_svgText, false))
        return;
    const QDomNodeList svgs = document.elementsByTagName(QStringLiteral("svg"));
    for (int i = 0; i < svgs.count(); ++i) {
        QDomElement svg = svgs.at(i).toElement();
        svg.setAttribute(kFill, color);
        if (svg.hasAttribute(kStroke))
            svg.setAttribute(kStroke, color);
        recolourChildren(svg, color);
    }
    m_svgText = document.toString(kSerialisationIndent);
}

QPixmap SVGRenderer::renderPixmap()
{
    // The base class sees the edited text only through this load. If it fails, the pixmap is
    // returned with just its background.
    if (!load(m_svgText.toUtf8()) || !isValid() || m_pixmap.isNull())
        return m_pixmap;
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = m_pixmap.rect();
    const QSize drawing = defaultSize();
    if (drawing.width() > 0 && drawing.height() > 0) {
        // A 20 x 10 drawing in a 40 x 40 pixmap is scaled to 40 x 20 and placed at (0, 10).
        const QSize scaled = drawing.scaled(target.size(), Qt::KeepAspectRatio);
        render(&painter, QRectF((target.width() - scaled.width()) / 2,
                                (target.height() - scaled.height()) / 2, scaled.width(), scaled.height()));
    } else {
        // Without a usable default size there is no ratio to keep, so the drawing fills the whole
        // pixmap.
        render(&painter, QRectF(target));
    }
    painter.end();
    return m_pixmap;
}
