/*
 * Makes frames parseable and finds places in them for incident texts. The ampersand pass escapes
 * what does not begin a reference and leaves numeric references standing, so that the second pass
 * can judge the code points they name and blank the forbidden ones together with raw control
 * characters. Both passes copy unchanged stretches in blocks and hand back the input when they
 * find nothing. The locating and escaping functions take a position in such a text and change
 * nothing in it.
 */
#include "protocol/repair/xmlrepair.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace NYX {

namespace {

// A reference after '&' is recognised only when it ends within this many characters.
constexpr qsizetype referenceWindow = 12;
constexpr char32_t maxCodePoint = 0x10FFFF;
const QLatin1String escapedAmpersand("&amp;");

// Compares with ASCII digits because QChar::isDigit() would also accept the digits of other
// scripts, which are not valid in a reference.
bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDecimalDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Whether rest (the characters after '&') starts with "amp;", "lt;", "gt;", "quot;", "apos;", "#digits;"
// or "#xhexdigits;", all of it within rest.
bool startsWithReference(QStringView rest)
{
    static const QLatin1String names[] = {QLatin1String("amp;"), QLatin1String("lt;"), QLatin1String("gt;"),
                                          QLatin1String("quot;"), QLatin1String("apos;")};
    for (const QLatin1String &name : names) {
        if (rest.startsWith(name)) {
            return true;
        }
    }
    if (rest.isEmpty() || rest.front() != QLatin1Char('#')) {
        return false;
    }
    qsizetype i = 1;
    bool (*digit)(QChar) = isDecimalDigit;
    if (i < rest.size() && rest[i] == QLatin1Char('x')) {
        // "#x" is tried after "#digits", which cannot match an 'x'.
        digit = isHexDigit;
        ++i;
    }
    const qsizetype firstDigit = i;
    while (i < rest.size() && digit(rest[i])) {
        ++i;
    }
    // At least one digit and the ';' must lie within rest: "#x1F;" passes, while "#;", "#x;" and a
    // run of digits cut off by the window fail.
    return i > firstDigit && i < rest.size() && rest[i] == QLatin1Char(';');
}

// The value of c as a digit of base (10 or 16); -1 when it is none.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (base == 16) {
        if (u >= u'a' && u <= u'f') {
            return u - u'a' + 10;
        }
        if (u >= u'A' && u <= u'F') {
            return u - u'A' + 10;
        }
    }
    return -1;
}

// Judges raw UTF-16 units. Surrogates are not listed, since a pair of them is how a character
// above 0xFFFF is stored.
bool isForbiddenCodeUnit(char16_t unit)
{
    return unit <= 0x08 || unit == 0x0B || unit == 0x0C || (unit >= 0x0E && unit <= 0x1F) || unit == 0xFFFE ||
           unit == 0xFFFF;
}

// Judges the number named by a reference. Surrogates are forbidden here, because a reference has
// to name a whole character and not half of a pair.
bool isForbiddenCodePoint(char32_t value)
{
    if (value < 0x20) {
        return value != 0x09 && value != 0x0A && value != 0x0D;
    }
    return (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > maxCodePoint;
}

} // namespace

// In "A & B &lt;" the '&' at 2 is no reference: "A " and "&amp;" are written and copied becomes 3.
// The '&' at 6 starts a reference and is passed over, so the rest from 3 follows unchanged.
QString repairAmpersands(const QString &text)
{
    qsizetype ampersand = text.indexOf(QLatin1Char('&'));
    if (ampersand < 0) {
        return text;
    }
    QString repaired;
    repaired.reserve(text.size() + 16);
    qsizetype copied = 0;
    const QStringView view(text);
    while (ampersand >= 0) {
        if (!startsWithReference(view.mid(ampersand + 1, referenceWindow))) {
            repaired += view.mid(copied, ampersand - copied);
            repaired += escapedAmpersand;
            copied = ampersand + 1;
        }
        ampersand = text.indexOf(QLatin1Char('&'), ampersand + 1);
    }
    // An escaped ampersand sets copied to at least 1, so 0 means that each one started a reference
    // and repaired is still empty.
    if (copied == 0) {
        return text;
    }
    repaired += view.mid(copied);
    return repaired;
}

int forbiddenCharRefLength(const QString &text, qsizetype position)
{
    const qsizetype size = text.size();
    if (position < 0 || position + 1 >= size || text[position] != QLatin1Char('&') ||
        text[position + 1] != QLatin1Char('#')) {
        return 0;
    }
    qsizetype i = position + 2;
    int base = 10;
    if (i < size && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    }
    const qsizetype firstDigit = i;
    char32_t value = 0;
    bool overflow = false;
    while (i < size) {
        const int digit = digitValue(text[i], base);
        if (digit < 0) {
            break;
        }
        // Once the value exceeds the largest code point it is no longer computed, so a long run of
        // digits cannot wrap round to a permitted number. The digits are still consumed to reach
        // the ';'.
        if (!overflow) {
            value = value * char32_t(base) + char32_t(digit);
            overflow = value > maxCodePoint;
        }
        ++i;
    }
    if (i == firstDigit || i >= size || text[i] != QLatin1Char(';')) {
        return 0;
    }
    if (!overflow && !isForbiddenCodePoint(value)) {
        return 0;
    }
    // For "&#x1F;" at position 10 the ';' is at 15, which gives 15 + 1 - 10 = 6.
    return int(i + 1 - position);
}

ForbiddenCharRepair replaceXmlForbiddenChars(const QString &text)
{
    ForbiddenCharRepair result;
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    QString out;
    qsizetype copied = 0; // characters of text already in out (valid once out is in use)
    bool copying = false;

    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = data[i].unicode();
        // Passes ordinary characters over without further tests. Surrogates fall in this range
        // too, so pairs stay intact.
        if (unit >= 0x20 && unit < 0xFFFE && unit != u'&') {
            continue;
        }
        int replacedLength = 0;
        if (isForbiddenCodeUnit(unit)) {
            replacedLength = 1;
        } else if (unit == u'&') {
            replacedLength = forbiddenCharRefLength(text, i);
        }
        if (replacedLength == 0) {
            continue;
        }
        if (!copying) {
            out.reserve(size);
            copying = true;
        }
        out.append(data + copied, i - copied);
        // Taken after the text before the replacement is appended and before the blank is, so it
        // is the index of the blank in the repaired text.
        if (result.firstPosition < 0) {
            result.firstPosition = int(out.size());
        }
        out.append(QLatin1Char(' '));
        ++result.count;
        // The loop adds one more step. In "a&#1;b" the reference at 1 has length 4, so i becomes
        // 4, copied becomes 5 and the scan goes on at the 'b'.
        i += replacedLength - 1;
        copied = i + 1;
    }
    if (!copying) {
        result.text = text;
        return result;
    }
    out.append(data + copied, size - copied);
    result.text = out;
    return result;
}

QString escapeForIncident(const QString &text, qsizetype position, qsizetype before, qsizetype after)
{
    // Both ends are clamped to the text, and end never lies before start. Position 20 with 60
    // before starts at 0; a range wholly past the end gives an empty string.
    const qsizetype start = qBound<qsizetype>(0, position - before, text.size());
    const qsizetype end = qBound<qsizetype>(start, position + after, text.size());
    QString escaped;
    escaped.reserve((end - start) * 2);
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        default:
            if (c < 0x20 || c > 0xFFFD) {
                const bool small = c < 256;
                escaped += small ? QLatin1String("\\x") : QLatin1String("\\u");
                escaped +=
                    QString::number(uint(c), 16).rightJustified(small ? 2 : 4, QLatin1Char('0')).toUpper();
            } else {
                escaped += QChar(c);
            }
        }
    }
    return escaped;
}

// Reads token by token with a stack of open elements until one ends behind position, then on to
// the end of that command. A parse error ends the search with what has been found so far.
XmlPositionInfo locateXmlPosition(const QString &frame, qsizetype position)
{
    constexpr int commandDepth = 3;
    XmlPositionInfo record;
    QStringList stack;
    QStringList fieldNames;
    int currentRow = 0;
    int valueCounter = 0;
    bool passed = false;

    QXmlStreamReader reader(frame);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) {
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            stack.append(name);
            const QXmlStreamAttributes attributes = reader.attributes();
            if (stack.size() == commandDepth) {
                // Each command starts afresh, so names and positions of the command before it do
                // not carry over.
                record = XmlPositionInfo();
                record.command = name;
                const QString commandName = attributes.value(QLatin1String("NAME")).toString();
                if (!commandName.isEmpty()) {
                    record.command += QLatin1Char(' ') + commandName;
                }
                fieldNames.clear();
            }
            if (name == QLatin1String("FIELD") && parent == QLatin1String("FIELDLIST")) {
                fieldNames.append(attributes.value(QLatin1String("NAME")).toString());
            }
            if (name == QLatin1String("ROW")) {
                currentRow = attributes.value(QLatin1String("SUBSCRIPT")).toInt();
                valueCounter = 0;
            }
            if (name == QLatin1String("VS")) {
                valueCounter = 0;
            }
            // Counts the direct children of a VS; elements nested deeper in a value do not move
            // the column.
            if (parent == QLatin1String("VS")) {
                ++valueCounter;
            }
        }
        // characterOffset() is the place behind the token just read, so the first token for which
        // it exceeds position is the one that covers it.
        if (!passed && reader.characterOffset() > position) {
            passed = true;
            // Only a character inside a value (a child open below a VS) has a row and column.
            const qsizetype vs = stack.lastIndexOf(QLatin1String("VS"));
            if (vs >= 0 && vs < stack.size() - 1) {
                record.row = stack.contains(QLatin1String("ROW")) ? currentRow : 0;
                record.column = valueCounter;
            }
        }
        // The element is taken off the stack only now, so that a position within an end tag still
        // counts as inside that element. Reading goes on to the command's end, which also collects
        // field names that come after the value.
        if (token == QXmlStreamReader::EndElement) {
            if (passed && stack.size() == commandDepth) {
                break;
            }
            if (!stack.isEmpty()) {
                stack.removeLast();
            }
        }
    }
    // Within a ROW the first name of the list is taken whatever the column; otherwise value 3
    // takes the third name. value() gives an empty string when the list is too short.
    if (record.column > 0) {
        record.field = record.row > 0 ? fieldNames.value(0) : fieldNames.value(record.column - 1);
    }
    return record;
}

} // namespace NYX
