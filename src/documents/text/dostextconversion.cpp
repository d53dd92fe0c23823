/*
 * Repairs wrongly decoded text in two passes over a copy. The first maps single characters by
 * kDosLetters, the second runs kReplacements in table order over the result of the first. The
 * mapping is blind to context, so the input must come from such a decoding: U+00E1 becomes ß
 * wherever it stands.
 */
#include "documents/text/dostextconversion.h"

#include <array>
#include <utility>

namespace NYX {

namespace {

constexpr std::array<std::pair<char16_t, char16_t>, 24> kDosLetters{{
    {0x0081, 0x00FC}, {0x0082, 0x00E9}, {0x0083, 0x00E2}, {0x0084, 0x00E4}, {0x0085, 0x00E0},
    {0x0086, 0x00E5}, {0x0087, 0x00E7}, {0x0088, 0x00EA}, {0x0089, 0x00EB}, {0x008A, 0x00E8},
    {0x008B, 0x00EF}, {0x008C, 0x00EE}, {0x008D, 0x00EC}, {0x008E, 0x00C4}, {0x0091, 0x00E6},
    {0x0092, 0x00C6}, {0x0093, 0x00F4}, {0x0094, 0x00F6}, {0x0095, 0x00F2}, {0x0096, 0x00FB},
    {0x0099, 0x00D6}, {0x009A, 0x00DC}, {0x00E1, 0x00DF}, {0x00F5, 0x00E4},
}};

struct Replacement
{
    const char16_t *from;
    const char16_t *to;
};

// In this order: UTF-8 umlauts read as Windows-1252, the euro sign, typographic double quotes, tabs.
constexpr std::array<Replacement, 10> kReplacements{{
    {u"\u00C3\u00A4", u"\u00E4"},
    {u"\u00C3\u2013", u"\u00D6"},
    {u"\u00C3\u00B6", u"\u00F6"},
    {u"\u00C3\u0153", u"\u00DC"},
    {u"\u00C3\u00BC", u"\u00FC"},
    {u"\u00C3\u0178", u"\u00DF"},
    {u"\u20AC", u"EUR"},
    {u"\u201E", u"\""},
    {u"\u201C", u"\""},
    {u"\t", u"   "},
}};

} // namespace

QString convertDosText(const QString &text)
{
    QString result = text;
    for (QChar &ch : result) {
        for (const auto &[from, to] : kDosLetters) {
            if (ch.unicode() == from) {
                ch = QChar(to);
                // One step per character: the new letter is not looked up again.
                break;
            }
        }
    }
    // U+00C3 U+00BC shrinks to a single ü here, while a euro sign grows to three letters.
    for (const Replacement &replacement : kReplacements)
        result.replace(QString::fromUtf16(replacement.from), QString::fromUtf16(replacement.to));
    return result;
}

} // namespace NYX
