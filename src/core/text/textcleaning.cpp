/*
 * Reduces user text to what the 4GL server can take, in stages. Plain ASCII leaves at once; other
 * text is first filtered for controls, invisible characters and broken surrogate pairs, and then
 * cut down to older Unicode, mapped to ASCII or left as filtered, depending on the server locale
 * at that moment. The filter has to run first, since the ASCII stage would turn a zero-width space
 * into a visible "?". Mime text takes the same path.
 */
#include "core/text/textcleaning.h"

#include "core/text/serverlocale.h"

#include <QMimeData>

namespace NYX {

namespace {

constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kVerticalTab = 11;
constexpr char16_t kFormFeed = 12;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kDelete = 127;
constexpr char16_t kLastC1Control = 159;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFirstZeroWidth = 0x200B; // zero-width space, joiners, direction marks
constexpr char16_t kLastZeroWidth = 0x200F;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstWideCharacter = 0x100;

bool isDroppedUnit(char16_t unit)
{
    if (unit < kFirstPrintable)
        return unit != kTab && unit != kLineFeed && unit != kCarriageReturn;
    if (unit >= kDelete && unit <= kLastC1Control)
        return true;
    if (unit >= kFirstZeroWidth && unit <= kLastZeroWidth)
        return true;
    // The second test takes in U+FFFD, U+FFFE and U+FFFF, the last values a UTF-16 unit can have.
    return unit == kByteOrderMark || unit >= kReplacementCharacter;
}

// Printable ASCII, tab, line feed and carriage return pass every step of the cleaning unchanged.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // This has to stay in step with filterControls: vertical tab and form feed count as not
        // plain, because they still need replacing there.
        if ((unit < kFirstPrintable && unit != kTab && unit != kLineFeed && unit != kCarriageReturn) ||
            unit >= kDelete)
            return false;
    }
    return true;
}

bool isLineBreakLike(char16_t unit)
{
    return unit == kVerticalTab || unit == kFormFeed || unit == kLineSeparator || unit == kParagraphSeparator;
}

QString filterControls(const QString &text, bool lineBreaksAsLineFeeds)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        // Tested before isDroppedUnit, which would drop vertical tab and form feed instead of
        // replacing them.
        if (isLineBreakLike(unit)) {
            out.append(lineBreaksAsLineFeeds ? QChar(kLineFeed) : QChar(u' '));
            continue;
        }
        // A complete pair is copied as two units and the index skips the second; a high surrogate
        // without its partner is dropped, as is a low one met alone below.
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                out.append(text.at(i));
                out.append(text.at(i + 1));
                ++i;
            }
            continue;
        }
        if (QChar::isLowSurrogate(unit) || isDroppedUnit(unit))
            continue;
        out.append(QChar(unit));
    }
    return out;
}

// The ASCII text for a character from U+0100 up.
QLatin1StringView asciiFor(char32_t ch)
{
    if ((ch >= 0x2002 && ch <= 0x200A) || ch == 0x202F || ch == 0x205F || ch == 0x3000)
        return QLatin1StringView(" ");
    if ((ch >= 0x2010 && ch <= 0x2015) || ch == 0x2212)
        return QLatin1StringView("-");
    if ((ch >= 0x2018 && ch <= 0x201B) || ch == 0x2032 || ch == 0x2035)
        return QLatin1StringView("'");
    if ((ch >= 0x201C && ch <= 0x201F) || ch == 0x2033 || ch == 0x2036)
        return QLatin1StringView("\"");
    switch (ch) {
    case 0x2022:
    case 0x2023:
    case 0x2043:
    case 0x2219:
    case 0x25CF:
    case 0x25E6:
        return QLatin1StringView("*");
    case 0x2026:
        return QLatin1StringView("...");
    case 0x2039:
        return QLatin1StringView("<");
    case 0x203A:
        return QLatin1StringView(">");
    case 0x20AC:
        return QLatin1StringView("EUR");
    case 0x2122:
        return QLatin1StringView("(TM)");
    // Letters such as U+0141 and unpaired surrogates end here too, so an unknown character leaves
    // one visible mark.
    default:
        return QLatin1StringView("?");
    }
}

} // namespace

QString cleanTextForServer(const QString &text, bool mapToAscii, bool lineBreaksAsLineFeeds)
{
    if (text.isEmpty() || isPlainAscii(text))
        return text;
    const QString filtered = filterControls(text, lineBreaksAsLineFeeds);
    // On a UTF-8 server mapToAscii has no effect and "5 €…" stays. On any other server it becomes
    // "5 EUR..." with mapping and stays as it is without.
    if (serverUsesUtf8())
        return stripUnsupportedUnicode(filtered);
    return mapToAscii ? toAsciiFallback(filtered) : filtered;
}

QString stripUnsupportedUnicode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool changed = false;
    for (const QChar unit : text) {
        const char32_t ch = unit.unicode();
        const QChar::UnicodeVersion version = QChar::unicodeVersion(ch);
        // Unicode_Unassigned is the lowest value of the enum, so the version limit alone would let
        // unassigned characters through. The walk goes unit by unit, so both halves of a pair fail
        // the surrogate test and an emoji vanishes without a substitute.
        const bool keep = version != QChar::Unicode_Unassigned && version <= QChar::Unicode_3_0 &&
                          QChar::category(ch) != QChar::Other_PrivateUse && !unit.isSurrogate() &&
                          !QChar::isNonCharacter(ch);
        if (keep)
            out.append(unit);
        else
            changed = true;
    }
    return changed ? out : text;
}

QString toAsciiFallback(const QString &text)
{
    // A first pass looks for one wide character, so that Latin-1 text is returned without being
    // rebuilt.
    bool wide = false;
    for (const QChar unit : text) {
        if (unit.unicode() >= kFirstWideCharacter) {
            wide = true;
            break;
        }
    }
    if (!wide)
        return text;

    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.unicode() < kFirstWideCharacter) {
            out.append(unit);
            continue;
        }
        char32_t ch = unit.unicode();
        // Joining the pair first makes U+1F600 (D83D DE00) one "?" rather than two.
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        }
        out.append(asciiFor(ch));
    }
    return out;
}

QMimeData *cleanMimeText(const QMimeData *source)
{
    if (!source || !source->hasText())
        return nullptr;
    auto *result = new QMimeData;
    // With mapping off, the text for a server without UTF-8 can still hold characters above
    // U+00FF.
    result->setText(cleanTextForServer(source->text(), false, true));
    return result;
}

} // namespace NYX
