/*
 * Turns a status word into a small icon: a fixed table names the word's SVG resource, which is
 * drawn once into a pixmap and kept in a process-wide cache. isTableStatusName asks the table
 * alone, so it can be true for a word whose picture fails to load. tableStatusIcon looks in the
 * cache first, then in the table, and draws last.
 */
#include "widgets/table/tablestatusicons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

constexpr int kIconSize = 16;
const QLatin1String kIconPath(":pics/svg/%1");

// Status word to picture file; filled on first use.
const QHash<QString, QString> &statusFiles()
{
    static const QHash<QString, QString> files = {
        {QStringLiteral("mark"), QStringLiteral("array_mark.svg")},
        {QStringLiteral("overdue"), QStringLiteral("array_overdue.svg")},
        {QStringLiteral("ok"), QStringLiteral("array_ok.svg")},
        {QStringLiteral("pending"), QStringLiteral("array_pending.svg")},
        {QStringLiteral("blocked"), QStringLiteral("array_blocked.svg")},
        {QStringLiteral("high"), QStringLiteral("array_high.svg")},
        {QStringLiteral("low"), QStringLiteral("array_low.svg")},
        {QStringLiteral("warning"), QStringLiteral("array_warning.svg")},
        {QStringLiteral("error"), QStringLiteral("array_error.svg")},
        {QStringLiteral("info"), QStringLiteral("array_info.svg")},
        {QStringLiteral("new"), QStringLiteral("array_new.svg")},
        {QStringLiteral("edit"), QStringLiteral("array_edit.svg")},
        {QStringLiteral("x"), QStringLiteral("array_mark.svg")},
    };
    return files;
}

QHash<QString, QIcon> &iconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

QIcon drawIcon(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QIcon();
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting has to end before the pixmap is handed to the icon below.
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // Without a pixmap of its own for Selected, Qt would derive a tinted one for selected rows.
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

bool isTableStatusName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('.')) && statusFiles().contains(name);
}

QIcon tableStatusIcon(const QString &name)
{
    if (name.isEmpty())
        return QIcon();
    QHash<QString, QIcon> &cache = iconCache();
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return cached.value();
    const auto file = statusFiles().constFind(name);
    // Unknown names are not cached, so the cache never holds more than the table's 13 words.
    if (file == statusFiles().constEnd())
        return QIcon();
    // For "x" this gives ":pics/svg/array_mark.svg"; "x" and "mark" still have separate cache
    // entries.
    const QString path = QString(kIconPath).arg(file.value());
    const QIcon icon = QFile::exists(path) ? drawIcon(path) : QIcon();
    cache.insert(name, icon);
    return icon;
}
