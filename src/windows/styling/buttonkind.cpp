/*
 * Classifies a button by keywords in its caption and icon name and picks its colour. Both texts
 * are lower-cased first, because the keyword tests are case-sensitive and the lists are in lower
 * case. Kind and module colour are worked out independently; buttonColorName joins them, a valid
 * colour winning over that of the kind. The first match wins in both classifications, so the order
 * of the tests matters.
 */
#include "windows/styling/buttonkind.h"

#include "windows/styling/wordmatch.h"
#include "windows/theme/colorroles.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

namespace {

using Keywords = std::initializer_list<const char *>;

bool hasAnyWord(const QString &text, Keywords keywords)
{
    for (const char *keyword : keywords) {
        if (containsWord(text, QLatin1String(keyword)))
            return true;
    }
    return false;
}

// Module keywords are word stems: they match at the start of a word ("bestell" in "Bestellung").
bool hasAnyWordStart(const QString &text, Keywords stems)
{
    for (const char *stem : stems) {
        if (containsWordStart(text, QLatin1String(stem)))
            return true;
    }
    return false;
}

// Compares the whole text, untrimmed: "no" matches, "no change" does not.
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
    // Short words need this stricter test: "ok" matches "ok_gruen" and "btn_ok", but neither
    // "book" nor "a_ok_b".
    const QLatin1String w(word);
    return icon == w || icon.startsWith(w + QLatin1Char('_')) || icon.endsWith(QLatin1Char('_') + w);
}

bool isCancel(const QString &caption, const QString &icon)
{
    return hasAnyWord(icon, {"abbrechen", "cancel"}) || isIconWord(icon, "nein") ||
           isIconWord(icon, "ende") || hasAnyWord(icon, {"quit", "exit", "escape"}) ||
           equalsAny(caption, {"nein", "no", "cancel", "cancelar", "abbrechen", "abbruch", "ende", "beenden",
                               "quit", "fin", "non", "interrompre"});
}

bool isConfirm(const QString &caption, const QString &icon)
{
    // The suffix test accepts "haken_gruen" and "haken_gruen.png", but not "haken_gruener".
    return isIconWord(icon, "ok") || containsSuffixedWord(icon, QLatin1String("_gruen")) ||
           containsWord(icon, QLatin1String("play")) || isIconWord(icon, "ja") ||
           icon == QLatin1String("yes") || equalsAny(caption, {"ok", "ja", "yes", "si", "oui"});
}

// The keyword list is only a view of an array that lives as long as the group it initialises, so a
// copy must not outlive laterGroups.
struct ModuleGroup
{
    Keywords keywords;
    // A function rather than a colour, so only the matching group's colour is fetched, at the time
    // of the call.
    std::function<QColor()> color;
};

} // namespace

int buttonKindForName(const QString &caption, const QString &iconName)
{
    const QString t = caption.toLower();
    const QString i = iconName.toLower();
    // Cancel goes first: the caption "Ok" with the icon "cancel" gives CancelButton.
    if (isCancel(t, i))
        return CancelButton;
    if (isConfirm(t, i))
        return ConfirmButton;
    return NeutralButton;
}

QColor moduleColorForText(const QString &caption, const QString &iconName)
{
    // The blank keeps the two texts separate words: "Neu" and "Lager" give "neu lager", where
    // "lager" still begins a word.
    const QString s = (caption + QLatin1Char(' ') + iconName).toLower();
    if (hasAnyWordStart(s, {"fibu", "finanz", "buchhaltung", "accounting", "rechnungsein", "aktivieren"}))
        return financeModuleColor();
    // "freistellung" vetoes the sales group wherever it stands ("Auftragsfreistellung"): only the keywords
    // that choose a colour must begin a word.
    if (!s.contains(QLatin1String("freistellung")) &&
        (hasAnyWordStart(s, {"verkauf", "sales", "vertrieb", "auftrag", "auftr", "angebot", "umwandeln"}) ||
         caption.trimmed().compare(QLatin1String("Job"), Qt::CaseInsensitive) == 0)) {
        // "Job" leads here only as the whole caption; "Job Import" goes on to the interface group.
        return salesModuleColor();
    }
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
    // Array order decides between groups: "Lager Export" takes the purchase colour, although
    // "export" belongs to a later group.
    for (const ModuleGroup &group : laterGroups) {
        if (hasAnyWordStart(s, group.keywords))
            return group.color();
    }
    // The invalid colour means that no module matched; buttonColorName then falls back to the
    // kind.
    return QColor();
}

QString buttonKindColorName(int kind)
{
    switch (kind) {
    case ConfirmButton:
        return confirmAccentColor().name();
    case CancelButton:
        return cancelAccentColor().name();
    // Covers NeutralButton and any unknown value.
    default:
        return neutralAccentColor().name();
    }
}

QString buttonColorName(int kind, const QColor &color)
{
    return color.isValid() ? color.name() : buttonKindColorName(kind);
}
