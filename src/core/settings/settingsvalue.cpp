/*
 * Turns stored variants into text and tests them for emptiness and equality, handling byte arrays
 * as bytes rather than by way of text.
 */
#include "core/settings/settingsvalue.h"

#include <QStringList>

namespace NYX {

QString settingsValueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

bool isEmptySettingsValue(const QVariant &value)
{
    if (!value.isValid())
        return true;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return settingsValueText(value).isEmpty();
}

bool sameSettingsValue(const QVariant &stored, const QVariant &value)
{
    if (!stored.isValid())
        return false;
    // Bytes equal only bytes: a stored text "abc" and a new byte array "abc" count as different
    // although the characters match.
    if (value.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QByteArray)
        return stored.typeId() == value.typeId() && stored.toByteArray() == value.toByteArray();
    if (stored == value)
        return true;
    // A stored number reads back as text; compare a new number or text by its text.
    if (stored.typeId() == QMetaType::QString &&
        QMetaType::canConvert(value.metaType(), QMetaType::fromType<QString>()))
        return stored.toString() == value.toString();
    // A stored list ends here unless it equals the new value itself, because the text comparison
    // above takes only stored strings.
    return false;
}

} // namespace NYX
