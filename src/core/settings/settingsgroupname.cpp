/*
 * Derives storable names from free text and recognises the remains of broken numbers. The
 * functions share no state and differ in strictness: a group name keeps its ASCII spaces and
 * punctuation, while a context key keeps only letters, digits and underscores.
 */
#include "core/settings/settingsgroupname.h"

#include <array>
#include <utility>

namespace NYX {

namespace {

constexpr char16_t kFirstNonAscii = 128;

// Order matters only in that every source character is replaced before the catch-all below.
const std::array<std::pair<char16_t, const char *>, 18> kTransliterations = {{
    {u'ä', "ae"},
    {u'ö', "oe"},
    {u'ü', "ue"},
    {u'Ä', "Ae"},
    {u'Ö', "Oe"},
    {u'Ü', "Ue"},
    {u'ß', "ss"},
    {u'é', "e"},
    {u'è', "e"},
    {u'ê', "e"},
    {u'à', "a"},
    {u'â', "a"},
    {u'ù', "u"},
    {u'û', "u"},
    {u'ô', "o"},
    {u'î', "i"},
    {u'ï', "i"},
    {u'ç', "c"},
}};

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= kFirstNonAscii)
            return false;
    }
    return true;
}

bool isPlainKeyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace

// "Größe €" becomes "Groesse _". Different names can share one form: "Ä" and "Ae" both give "Ae".
QString asciiGroupName(const QString &group)
{
    if (isAscii(group))
        return group;
    QString encoded = group;
    for (const auto &[from, to] : kTransliterations)
        encoded.replace(QChar(from), QLatin1String(to));
    // A character outside the BMP (a surrogate pair) is one character and gets one "_".
    QString result;
    result.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (c.unicode() < kFirstNonAscii) {
            result.append(c);
            continue;
        }
        result.append(QLatin1Char('_'));
        if (c.isHighSurrogate() && i + 1 < encoded.size() && encoded.at(i + 1).isLowSurrogate())
            ++i;
    }
    return result;
}

bool isCorruptNumberText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Matched with case and anywhere in the text, so an exponent such as in "12.5E+05" is enough.
    static const char *const kMarkers[] = {"0x0.", "0X0", "0.000000", "E-310", "E+0"};
    for (const char *marker : kMarkers) {
        if (text.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

QString contextSettingsKey(const QString &context, const QString &name)
{
    QString key = context.trimmed();
    if (key.isEmpty())
        return QString();
    // Replaces one UTF-16 unit at a time, so the length stays the same and a surrogate pair gives
    // two underscores, unlike in asciiGroupName. "Müller 7" becomes "M_ller_7"; the name appended
    // below is taken as it is.
    for (QChar &c : key) {
        if (!isPlainKeyCharacter(c))
            c = QLatin1Char('_');
    }
    return key + QLatin1String("--") + name;
}

} // namespace NYX
