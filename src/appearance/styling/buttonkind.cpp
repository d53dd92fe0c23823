/*
 * Sorts a push button into cancel, confirm or neutral and finds a module colour by comparing
 * keyword lists with the lower-cased caption and icon name. In both lookups the first match wins,
 * so the order of the tests decides whenever a text fits several lists. The two results meet in
 * buttonColorName, where a valid module colour takes precedence over the accent colour of the
 * kind.
 */
#include "appearance/styling/buttonkind.h"

#include "appearance/theme/colorroles.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

namespace {

using Keywords = std::initializer_list<const char *>;

// Keywords are looked for as substrings: "auftrag" colours "Kundenauftrag", "bestell"
// "Lieferantenbestellung".
bool containsAny(const QString &text, Keywords keywords)
{
    for (const char *keyword : keywords) {
        if (text.contains(QLatin1String(keyword)))
            return true;
    }
    return false;
}

// The whole text must equal a word. Captions are tested this way because short words hide in
// longer ones: "ok" is part of "protokoll".
bool equalsAny(const QString &text, Keywords words)
{
    for (const char *word : words) {
        if (text == QLatin1String(word))
            return true;
    }
    return false;
}

// The icon name is the word itself, or begins with "<word>_" or ends with "_<word>".
bool isIconWord(const QString &icon, const char *word)
{
    // For "ende" this accepts "ende", "ende_rot" and "btn_ende", but neither "kalender" nor
    // "a_ende_b", where the word stands in the middle.
    const QLatin1String w(word);
    return icon == w || icon.startsWith(w + QLatin1Char('_')) || icon.endsWith(QLatin1Char('_') + w);
}

// Both arguments must already be in lower case, since the comparisons are case-sensitive. The
// caption has to match exactly, while an icon name may merely contain the longer words.
bool isCancel(const QString &caption, const QString &icon)
{
    return containsAny(icon, {"abbrechen", "cancel"}) || isIconWord(icon, "nein") ||
           isIconWord(icon, "ende") || containsAny(icon, {"quit", "exit", "escape"}) ||
           equalsAny(caption, {"nein", "no", "cancel", "cancelar", "abbrechen", "abbruch", "ende", "beenden",
                               "quit", "fin", "non", "interrompre"});
}

// "_gruen" and "play" count anywhere in the icon name, "ok" and "ja" only as a part set off by an
// underscore, and "yes" only as the full name.
bool isConfirm(const QString &caption, const QString &icon)
{
    return isIconWord(icon, "ok") || containsAny(icon, {"_gruen", "play"}) || isIconWord(icon, "ja") ||
           icon == QLatin1String("yes") || equalsAny(caption, {"ok", "ja", "yes", "si", "oui"});
}

// The keyword list does not own its strings' array, which lives as long as the group it was
// written into; do not copy a group out of the function that builds it. The colour is a function,
// so only the matching group's colour is fetched.
struct ModuleGroup
{
    Keywords keywords;
    std::function<QColor()> color;
};

} // namespace

int buttonKindForName(const QString &caption, const QString &iconName)
{
    const QString t = caption.toLower();
    const QString i = iconName.toLower();
    // Cancel is tested first: caption "Abbrechen" with icon "ok" gives a cancel button.
    if (isCancel(t, i))
        return CancelButton;
    if (isConfirm(t, i))
        return ConfirmButton;
    return NeutralButton;
}

QColor moduleColorForText(const QString &caption, const QString &iconName)
{
    // The space keeps a keyword from forming across the seam: "Im" and "port" must not read as
    // "import".
    const QString s = (caption + QLatin1Char(' ') + iconName).toLower();
    if (containsAny(s, {"fibu", "finanz", "buchhaltung", "accounting", "rechnungsein", "aktivieren"}))
        return financeModuleColor();
    // "Auftragsfreistellung" contains "auftrag" but is kept out of sales here and goes on to the
    // later groups. "Job" counts only as the entire caption, so "Jobliste" does not match.
    if (!s.contains(QLatin1String("freistellung")) &&
        (containsAny(s, {"verkauf", "sales", "vertrieb", "auftrag", "auftr", "angebot", "umwandeln"}) ||
         caption.trimmed().compare(QLatin1String("Job"), Qt::CaseInsensitive) == 0)) {
        return salesModuleColor();
    }
    // Order matters here too: "Bestellauswertung" fits both "bestell" and "auswertung" and gets
    // the purchase colour, because that group comes earlier.
    const ModuleGroup laterGroups[] = {
        {{"einkauf", "purchase", "beschaffung", "lager", "warehouse", "bestand", "bestell", "anfrag",
          "anfordern", "warenein"},
         purchaseModuleColor},
        {{"pps", "produktion", "fertigung", "production"}, productionModuleColor},
        {{"personal", "personell", "hr", "mitarbeiter", "employee"}, personnelModuleColor},
        {{"stammdaten", "master", "grunddaten"}, masterDataModuleColor},
        {{"kommunikation", "communication", "email", "nachricht"}, neutralAccentColor},
        {{"report", "bericht", "auswertung", "statistik"}, reportModuleColor},
        {{"schnittstelle", "interface", "import", "export", "datev"}, interfaceModuleColor},
        {{"system", "verwaltung", "admin", "einstellung", "settings", "konfiguration"}, systemModuleColor},
        {{"agentur", "agency", "commission"}, agencyModuleColor},
    };
    for (const ModuleGroup &group : laterGroups) {
        if (containsAny(s, group.keywords))
            return group.color();
    }
    return QColor();
}

QString buttonKindColorName(int kind)
{
    // GoldButton and unknown numbers fall to the default and get the neutral accent.
    switch (kind) {
    case ConfirmButton:
        return confirmAccentColor().name();
    case CancelButton:
        return cancelAccentColor().name();
    default:
        return neutralAccentColor().name();
    }
}

QString buttonColorName(int kind, const QColor &color)
{
    return color.isValid() ? color.name() : buttonKindColorName(kind);
}
