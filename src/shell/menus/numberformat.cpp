/*
 * Lists the four number format choices as parallel labels and stored values, and maps a stored
 * pair back to the index of its choice.
 */
#include "shell/menus/numberformat.h"

namespace NYX::NumberFormat {

namespace {

// The numbers are positions in both lists below, so all three must change together.
enum Choice { GroupedComma, GroupedPoint, PlainComma, PlainPoint };

const QString pointSeparator = QStringLiteral(".");

} // namespace

QStringList choiceLabels()
{
    return {QStringLiteral("1.234,56"), QStringLiteral("1,234.56"), QStringLiteral("1234,56"),
            QStringLiteral("1234.56")};
}

QStringList choiceValues()
{
    const QChar bar(u'|');
    return {groupedPicture + bar + defaultSeparator, groupedPicture + bar + pointSeparator,
            plainCommaPicture + bar + defaultSeparator, plainPointPicture + bar + pointSeparator};
}

int choiceOf(const QString &picture, const QString &separator)
{
    if (picture == plainCommaPicture)
        return PlainComma;
    if (picture == plainPointPicture)
        return PlainPoint;
    if (picture != groupedPicture)
        return -1;
    // Only the grouped picture needs the separator to decide: "-" with "." has already returned 2.
    if (separator == defaultSeparator)
        return GroupedComma;
    if (separator == pointSeparator)
        return GroupedPoint;
    return -1;
}

} // namespace NYX::NumberFormat
