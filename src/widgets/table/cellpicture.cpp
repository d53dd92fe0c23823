/*
 * Recognises picture names by plain text search and loads the pictures from the resources through
 * a cache that is never emptied.
 */
#include "widgets/table/cellpicture.h"

#include <QHash>

namespace {

const QLatin1String kPicturePrefix(":pics/");

} // namespace

bool isImageName(const QString &text)
{
    // The ending may stand anywhere: "a.png.txt" matches too.
    return text.contains(QLatin1String(".png")) || text.contains(QLatin1String(".jpg")) ||
           text.contains(QLatin1String(".jpeg")) || text.contains(QLatin1String(".gif"));
}

QPixmap cellPixmap(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(kPicturePrefix + name));
    return it.value();
}
