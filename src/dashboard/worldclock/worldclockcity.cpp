/*
 * Keeps the fixed table of world-clock cities and answers from it: the row for a code, a starting
 * choice for a country, and the time in a row's zone. The lookups share one table that is not
 * changed after it is built, and its order decides which cities are offered first.
 */
#include "dashboard/worldclock/worldclockcity.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr int kDefaultCityCount = 6;

} // namespace

const QList<WorldClockCity> &worldClockCityTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that loop over it.
    static const QList<WorldClockCity> table = {
        {QStringLiteral("NYC"), QStringLiteral("New York"), QStringLiteral("USA"), QStringLiteral("America/New_York"), QStringLiteral("US"), 1},
        {QStringLiteral("LON"), QStringLiteral("London"), QStringLiteral("UK"), QStringLiteral("Europe/London"), QStringLiteral("GB"), 2},
        {QStringLiteral("SHA"), QStringLiteral("Shanghai"), QStringLiteral("China"), QStringLiteral("Asia/Shanghai"), QStringLiteral("CN"), 3},
        {QStringLiteral("TYO"), QStringLiteral("Tokyo"), QStringLiteral("Japan"), QStringLiteral("Asia/Tokyo"), QStringLiteral("JP"), 4},
        {QStringLiteral("DXB"), QStringLiteral("Dubai"), QStringLiteral("UAE"), QStringLiteral("Asia/Dubai"), QStringLiteral("AE"), 5},
        {QStringLiteral("HKG"), QStringLiteral("Hong Kong"), QStringLiteral("HK"), QStringLiteral("Asia/Hong_Kong"), QStringLiteral("HK"), 6},
        {QStringLiteral("SIN"), QStringLiteral("Singapore"), QStringLiteral("Singapore"), QStringLiteral("Asia/Singapore"), QStringLiteral("SG"), 7},
        {QStringLiteral("SYD"), QStringLiteral("Sydney"), QStringLiteral("Australia"), QStringLiteral("Australia/Sydney"), QStringLiteral("AU"), 8},
        {QString::fromUtf8("SAO"), QString::fromUtf8("São Paulo"), QStringLiteral("Brazil"), QStringLiteral("America/Sao_Paulo"), QStringLiteral("BR"), 9},
        {QStringLiteral("BOM"), QStringLiteral("Mumbai"), QStringLiteral("India"), QStringLiteral("Asia/Kolkata"), QStringLiteral("IN"), 10},
        {QStringLiteral("BER"), QStringLiteral("Berlin"), QStringLiteral("Germany"), QStringLiteral("Europe/Berlin"), QStringLiteral("D"), 11},
    };
    return table;
}

QList<WorldClockCity> allWorldClockCities()
{
    return worldClockCityTable();
}

WorldClockCity worldClockCity(const QString &code)
{
    for (const WorldClockCity &city : worldClockCityTable()) {
        if (city.code == code)
            return city;
    }
    // The empty code marks an unknown city; WorldClockWidget::rebuildLabels() tests for it and
    // skips the entry.
    return {};
}

QStringList defaultWorldClockCities(const QString &countryCode)
{
    QString country = countryCode.trimmed().toUpper();
    // Germany's row carries "D", so "DE" must be mapped before the comparison below; input such as
    // " de " has become "DE" by now.
    if (country == QLatin1String("DE"))
        country = QStringLiteral("D");
    QStringList codes;
    // Takes foreign cities in table order: for "US", New York is passed over and the result is
    // LON, SHA, TYO, DXB, HKG, SIN.
    for (const WorldClockCity &city : worldClockCityTable()) {
        if (codes.size() >= kDefaultCityCount)
            break;
        if (city.countryCode != country)
            codes.append(city.code);
    }
    for (const WorldClockCity &city : worldClockCityTable()) {
        if (codes.size() >= kDefaultCityCount)
            break;
        // The home city may come in here; contains() keeps a code from entering twice.
        if (!codes.contains(city.code))
            codes.append(city.code);
    }
    return codes;
}

QString worldClockTimeText(const QString &timeZoneId, const QDateTime &utc)
{
    const QTimeZone zone(timeZoneId.toLatin1());
    if (!zone.isValid())
        return QStringLiteral("--:--");
    // The zone's rules for that moment apply, daylight saving included: 12:00 UTC reads "21:00" in
    // Asia/Tokyo.
    return utc.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}
