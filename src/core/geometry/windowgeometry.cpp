/*
 * Stores window geometry in settings groups and fits rectangles onto the screens. A window's group
 * name comes from windowSettingsKey; the same object name and context must be used for reading and
 * writing, or the stored values are not found. Reading does not check the rectangle against the
 * current screens, so fitting it is a separate step for the caller.
 */
#include "core/geometry/windowgeometry.h"

#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <algorithm>

namespace NYX {

namespace {

const QLatin1String kWidthKey("width");
const QLatin1String kHeightKey("height");
const QLatin1String kPosXKey("posX");
const QLatin1String kPosYKey("posY");
const QLatin1String kMaximizedKey("windowIsMaximized");
constexpr int kMinStoredSize = 50;

// An empty text counts as all digits, because all_of is true for an empty range.
bool isAllDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString plainClassName(const QObject *object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace

QRect clampRectInto(const QRect &rect, const QRect &bounds)
{
    if (!bounds.isValid() || bounds.isEmpty())
        return rect;
    // The size is shrunk first, so the upper limit of each clamp below cannot fall under its lower
    // limit. With bounds from 0 to 1919 and a width of 800 the largest x is 1919 + 1 - 800 = 1120,
    // so a window at 1800 moves to 1120.
    const int width = std::min(rect.width(), bounds.width());
    const int height = std::min(rect.height(), bounds.height());
    const int x = std::clamp(rect.x(), bounds.left(), bounds.right() + 1 - width);
    const int y = std::clamp(rect.y(), bounds.top(), bounds.bottom() + 1 - height);
    return QRect(x, y, width, height);
}

QRect clampRectOntoScreens(const QRect &rect, const QList<QRect> &availableGeometries)
{
    if (availableGeometries.isEmpty())
        return rect;
    // The centre picks the screen, so a window lying across two screens goes to the one holding
    // its middle.
    const QPoint centre = rect.center();
    const auto under = std::find_if(availableGeometries.cbegin(), availableGeometries.cend(),
                                    [&centre](const QRect &screen) { return screen.contains(centre); });
    const QRect bounds = under != availableGeometries.cend() ? *under : availableGeometries.first();
    return clampRectInto(rect, bounds);
}

WindowGeometryRecord captureWindowGeometry(const QObject *widget, bool maximized, const QRect &rect)
{
    WindowGeometryRecord record;
    if (!widget)
        return record;
    record.rect = rect;
    record.maximized = maximized;
    record.valid = true;
    return record;
}

QString windowSettingsKey(const QObject *object, const QString &context)
{
    if (!object)
        return QString();
    QString name = object->objectName();
    if (name.isEmpty() || isAllDigits(name))
        name = plainClassName(object);
    if (context.isEmpty() || isCorruptNumberText(context))
        return name;
    return QStringLiteral("%1--%2").arg(context, name);
}

WindowGeometryRecord readWindowGeometry(const QString &group)
{
    WindowGeometryRecord record;
    if (group.isEmpty())
        return record;
    const QHash<QString, QString> values = readSettingsGroup(group);
    // A missing or unreadable number becomes 0, which falls below the minimum size and so counts
    // as no stored size.
    const int width = values.value(kWidthKey).toInt();
    const int height = values.value(kHeightKey).toInt();
    record.maximized = values.value(kMaximizedKey) == QLatin1String("1");
    if (width < kMinStoredSize || height < kMinStoredSize) {
        // The maximised state is usable without a size; rect then stays invalid.
        record.valid = record.maximized;
        return record;
    }
    record.rect = QRect(values.value(kPosXKey).toInt(), values.value(kPosYKey).toInt(), width, height);
    record.valid = true;
    return record;
}

void writeWindowGeometry(const QString &group, const WindowGeometryRecord &record)
{
    if (group.isEmpty())
        return;
    // Returning here keeps the size and position stored earlier, to which the window can go back
    // when it is no longer maximised.
    if (record.maximized) {
        writeSettingToIni(group, kMaximizedKey, QStringLiteral("1"));
        return;
    }
    const QRect &rect = record.rect;
    QVariantHash values;
    if (!record.skipSize && rect.width() >= kMinStoredSize && rect.height() >= kMinStoredSize) {
        values.insert(kWidthKey, QString::number(rect.width()));
        values.insert(kHeightKey, QString::number(rect.height()));
    }
    // Size and position are judged separately: a window at x = -200 with a valid size still stores
    // its new size, while posX and posY are not written.
    if (!record.skipPosition && rect.isValid() && rect.x() >= 0 && rect.y() >= 0) {
        values.insert(kPosXKey, QString::number(rect.x()));
        values.insert(kPosYKey, QString::number(rect.y()));
    }
    // The flag is reset only where it exists, so a window that was never maximised gets no such
    // key.
    if (readSettingsGroup(group).contains(kMaximizedKey))
        values.insert(kMaximizedKey, QStringLiteral("0"));
    writeSettingsGroup(group, values);
}

} // namespace NYX
