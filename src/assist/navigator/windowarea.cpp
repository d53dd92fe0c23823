/*
 * Sorts windows into business areas in two independent steps: colourOf derives a colour from a
 * form's name by ordered text rules, and nameOf turns a colour into the area's name through a
 * table built once. A form that fits no rule gets an invalid colour, which nameOf answers with an
 * empty string.
 */
#include "assist/navigator/windowarea.h"

#include <QHash>

namespace WindowArea {

namespace {

struct ColourName
{
    const char *colour;
    const char *name;
};

// Keys as written; looked up lower-cased, so the two upper-case ones never match a rule's colour.
constexpr ColourName kAreas[] = {
    {"#a9687c", "Systemverwaltung"},
    {"#7f6276", "Stammdaten"},
    {"#647684", "Kommunikation"},
    {"#414e61", "Reports"},
    {"#407778", "Schnittstellen"},
    {"#557563", "Einkauf"},
    {"#dfc79d", "PPS"},
    {"#a26935", "Verkauf"},
    {"#8d4b42", "Personal"},
    {"#6a3332", "Finanzen"},
    {"#544c47", "Agentur"},
    {"#663399", "Stammdaten"},
    {"#FFB000", "Verkauf"},
    {"#004D91", "DMS"},
};

const QHash<QString, QString> &areaTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> areas;
        // Several colours may share one name, but a colour listed twice would keep only its last
        // name.
        for (const ColourName &area : kAreas)
            areas.insert(QLatin1String(area.colour), QLatin1String(area.name));
        return areas;
    }();
    return table;
}

bool holds(const QString &name, const char *part)
{
    return name.contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

// The first matching rule wins, so the order matters: "a_verkauf" gets the first rule's colour
// despite its "a_". The prefixes are case-sensitive, the words inside the name are not.
QColor colourOf(const QString &formName)
{
    if (formName.startsWith(QLatin1String("m_")) || holds(formName, "verkauf"))
        return QColor(QStringLiteral("#a26935"));
    if (formName.startsWith(QLatin1String("a_")) || holds(formName, "stamm"))
        return QColor(QStringLiteral("#7f6276"));
    if (holds(formName, "einkauf"))
        return QColor(QStringLiteral("#557563"));
    if (holds(formName, "fibu") || holds(formName, "finanz"))
        return QColor(QStringLiteral("#6a3332"));
    if (holds(formName, "lager"))
        return QColor(QStringLiteral("#407778"));
    if (holds(formName, "report") || holds(formName, "auswertung"))
        return QColor(QStringLiteral("#414e61"));
    return QColor();
}

QString nameOf(const QColor &colour)
{
    // An invalid QColor still returns "#000000" as its name, so it is sorted out before the
    // lookup.
    if (!colour.isValid())
        return QString();
    return areaTable().value(colour.name().toLower());
}

} // namespace WindowArea
