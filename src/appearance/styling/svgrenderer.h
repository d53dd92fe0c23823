#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QSvgRenderer>

// Draws one single-colour SVG icon into a pixmap of a fixed size. Use one renderer per icon: construct,
// optionally fill the background, optionally repaint the drawing in one colour, render, discard.
class SVGRenderer : public QSvgRenderer
{
public:
    // Reads the file (a resource or a file path); the pixmap starts transparent. A file that cannot be
    // opened leaves a null pixmap and no text.
    SVGRenderer(const QString &fileName, const QSize &size);
    ~SVGRenderer() override;

    // Fills the whole pixmap with the named colour ("transparent" clears it).
    void fillBackground(const QString &colorName);

    // Repaints the drawing: the fill (and the stroke where present) of every "svg" element becomes the
    // colour, and so do the children that take the current colour or have no colour of their own.
    void setColor(const QString &color);

    // Renders the current text centred into the pixmap at the largest size that keeps the aspect ratio
    // and returns a copy; the pixmap unchanged when the text is no valid SVG.
    QPixmap renderPixmap();

private:
    QPixmap m_pixmap;
    QString m_svgText;
};
