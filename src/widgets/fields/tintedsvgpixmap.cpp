/*
 * Answers from a hash and renders only on a miss, drawing the SVG at a fixed size before scaling
 * it to the requested one.
 */
#include "widgets/fields/tintedsvgpixmap.h"

#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/thememanager.h"

#include <QHash>

namespace {

constexpr int kSvgRenderEdge = 40;

QHash<QString, QPixmap> &tintCache()
{
    static QHash<QString, QPixmap> cache;
    // The initializer of a static runs once, so the cache is connected to the theme signal a
    // single time, on first use.
    static const bool dropsOnThemeChange = [] {
        QObject::connect(ThemeManager::instance(), &ThemeManager::themeChanged, [] { tintCache().clear(); });
        return true;
    }();
    Q_UNUSED(dropsOnThemeChange)
    return cache;
}

} // namespace

QPixmap tintedSvgPixmap(const QString &file, const QString &color, const QSize &size)
{
    // The colour goes in as spelled: "red" and "#ff0000" make two entries.
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(file, color).arg(size.width()).arg(size.height());
    QHash<QString, QPixmap> &cache = tintCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();

    SVGRenderer renderer(file, QSize(kSvgRenderEdge, kSvgRenderEdge));
    renderer.fillBackground(QStringLiteral("transparent"));
    renderer.setColor(color);
    const QPixmap pixmap =
        renderer.renderPixmap().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, pixmap);
    return pixmap;
}
