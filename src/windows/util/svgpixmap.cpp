/*
 * Renders an SVG file scaled to a requested height, giving up before painting when no usable size
 * is known.
 */
#include "windows/util/svgpixmap.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace NYX {

QPixmap renderSvgAtHeight(const QString &path, int height)
{
    if (!QFile::exists(path))
        return QPixmap();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QPixmap();
    const QSize natural = renderer.defaultSize();
    if (natural.height() <= 0)
        return QPixmap();
    // Floating point keeps the fraction until rounding: a 30x20 picture at height 25 gives 37.5,
    // so 38.
    const int width = qRound(double(natural.width()) * height / natural.height());
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

} // namespace NYX
