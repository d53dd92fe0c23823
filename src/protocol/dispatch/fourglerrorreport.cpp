/*
 * Fills a fixed text template: the signature and details pass through unmarked, the package date
 * through build, and blank version values become "unknown".
 */
#include "protocol/dispatch/fourglerrorreport.h"

#include <QStringList>

namespace {

const QLatin1String kLineFeedMarker("|NL|");
const QLatin1String kQuoteMarker("|QT|");
const QLatin1String kUnknown("unknown");
const QLatin1String kTemplate("NYX 4GL ERROR\nsignature : %1\nbuild     : %2\ngenerated : %3\n%4");
constexpr int kDateParts = 3;

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QString(kUnknown) : text;
}

} // namespace

QString FourGlErrorReport::unmarked(const QString &text)
{
    QString result = text;
    result.replace(kLineFeedMarker, QLatin1String("\n"));
    result.replace(kQuoteMarker, QLatin1String("\""));
    return result;
}

QString FourGlErrorReport::build(const QString &packageDate)
{
    const QString trimmed = packageDate.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    // Only the order of the parts changes: "1.2.3" becomes "3-2-1", with no padding and no check
    // that the parts are numbers. "1.2" has two parts and stays as it is.
    if (parts.size() == kDateParts)
        return parts.at(2) + QLatin1Char('-') + parts.at(1) + QLatin1Char('-') + parts.at(0);
    return orUnknown(trimmed);
}

QString FourGlErrorReport::text(const QString &signature, const QString &details, const QString &packageDate,
                                const QString &generated)
{
    // The four texts go into one arg call, which substitutes in a single pass. With chained calls
    // a "%2" inside the signature would be taken for a placeholder.
    return QString(kTemplate).arg(unmarked(signature), build(packageDate), orUnknown(generated.trimmed()),
                                  unmarked(details));
}
