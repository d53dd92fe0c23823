#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One city of the built-in world-clock table.
struct WorldClockCity
{
    QString code;
    QString name;
    QString country;
    QString timeZoneId;
    QString countryCode;
    int position = 0;
};

const QList<WorldClockCity> &worldClockCityTable();
QList<WorldClockCity> allWorldClockCities();
// The row with this code, or an empty row.
WorldClockCity worldClockCity(const QString &code);
// Six cities abroad, seen from the country ("DE" and "D" are Germany), filled up from the table when
// fewer than six are abroad.
QStringList defaultWorldClockCities(const QString &countryCode);
// "HH:mm" of the moment in the city's zone, "--:--" for a zone the system does not know.
QString worldClockTimeText(const QString &timeZoneId, const class QDateTime &utc);
