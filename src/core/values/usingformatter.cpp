#include "core/values/usingformatter.h"

#include "core/values/numericseparators.h"

#include <QVarLengthArray>

#include <algorithm>

namespace NYX {

namespace {

// Limits of what a picture can show; beyond them the result is the overflow text.
constexpr qsizetype MaxIntegerCharacters = 31;
constexpr qsizetype MaxFractionCharacters = 63;
constexpr qsizetype MaxFractionPicture = 64;
// A value in exponent notation is written out in full only when its point stays below this position
// and fewer digits than this follow it.
constexpr qint64 MaxExpandedPoint = 31;
constexpr qint64 MaxExpandedFraction = 64;

// Pictures and values of real forms fit these on the stack.
constexpr qsizetype InlineLength = 96;

constexpr char16_t Blank = u' ';
constexpr char16_t OverflowChar = u'*';

// What a result position holds besides its character until the marks are resolved.
enum class Mark : quint8 {
    None,
    LeftJustify, // removed, together with its neighbouring separator
    Carry,       // a thousands separator without digits: takes the character to its left
};

using Chars = QVarLengthArray<char16_t, InlineLength>;
using Marks = QVarLengthArray<Mark, InlineLength>;

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isDigitPosition(char16_t c)
{
    switch (c) {
    case u'*':
    case u'&':
    case u'#':
    case u'<':
    case u'-':
    case u'+':
    case u'(':
    case u')':
    case u'$':
        return true;
    default:
        return false;
    }
}

// What a digit position shows when the value has no character left for it.
char16_t fillFor(char16_t position, bool negative)
{
    switch (position) {
    case u'*':
        return u'*';
    case u'&':
        return u'0';
    case u'+':
        return negative ? u'-' : u'+';
    case u'-':
        return negative ? u'-' : Blank;
    case u'(':
        return negative ? u'(' : Blank;
    case u'$':
        return u'$';
    default: // "#", ")" and "<" (which is marked as well)
        return Blank;
    }
}

struct NumberScan
{
    bool valid = false;
    bool negative = false;   // a "-" sign and a mantissa that is not zero
    qsizetype exponent = -1; // index of the "e" or "E"
};

// Reads the text as a plain decimal number with every "," left out: an optional sign, digits with at
// most one ".", an optional exponent. Blanks around it belong to the caller; words such as "inf" or
// "nan" are no numbers here.
NumberScan scanNumber(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto skipCommas = [&] {
        while (i < size && text[i] == u',')
            ++i;
    };
    const auto skipSign = [&] {
        if (i < size && (text[i] == u'-' || text[i] == u'+'))
            ++i;
    };

    NumberScan scan;
    skipCommas();
    const bool minus = i < size && text[i] == u'-';
    skipSign();
    bool digits = false;
    bool nonZero = false;
    bool point = false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u',')
            continue;
        if (isAsciiDigit(c)) {
            digits = true;
            nonZero = nonZero || c != u'0';
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return scan;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        scan.exponent = i;
        ++i;
        skipCommas();
        skipSign();
        bool exponentDigits = false;
        for (; i < size; ++i) {
            const char16_t c = text[i].unicode();
            if (isAsciiDigit(c))
                exponentDigits = true;
            else if (c != u',')
                break;
        }
        if (!exponentDigits)
            return scan;
    }
    scan.valid = i == size;
    scan.negative = scan.valid && minus && nonZero;
    return scan;
}

// What the formatter needs to know of a picture, gathered in one pass.
struct PictureLayout
{
    qsizetype dot = -1;             // the first ".", where the fraction picture starts
    qsizetype integerPositions = 0; // digit positions before it
    bool signPlace = false;         // any of "(", ")", "+", "-"
    bool dollarPlace = false;       // any "$"
};

PictureLayout scanPicture(QStringView picture)
{
    PictureLayout layout;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const char16_t c = picture[i].unicode();
        switch (c) {
        case u'.':
            if (layout.dot < 0)
                layout.dot = i;
            continue;
        case u'(':
        case u')':
        case u'+':
        case u'-':
            layout.signPlace = true;
            break;
        case u'$':
            layout.dollarPlace = true;
            break;
        default:
            break;
        }
        if (layout.dot < 0 && isDigitPosition(c))
            ++layout.integerPositions;
    }
    return layout;
}

// Writes a value in exponent notation out as a plain number whose "," is its decimal point. False when
// the exponent is unreadable or the number would not fit.
bool expandExponent(QStringView value, qsizetype exponentAt, Chars &out)
{
    bool ok = false;
    const int exponent = value.mid(exponentAt + 1).toInt(&ok);
    if (!ok)
        return false;

    const QStringView mantissa = value.left(exponentAt).trimmed();
    // Without a "." the "," is the mantissa's decimal point, else it separates thousands.
    const bool hasPoint = mantissa.contains(u'.');
    qsizetype point = -1;
    out.clear();
    for (const QChar ch : mantissa) {
        char16_t c = ch.unicode();
        if (c == u',') {
            if (hasPoint)
                continue;
            c = u'.';
        }
        if (c == u'.') {
            if (point < 0)
                point = out.size();
            continue;
        }
        out.append(c);
    }
    if (point < 0)
        point = out.size();

    const qint64 newPoint = qint64(point) + exponent;
    const qint64 digitsAfter = qMax<qint64>(0, out.size() - newPoint);
    if (newPoint >= MaxExpandedPoint || digitsAfter >= MaxExpandedFraction)
        return false;

    const qsizetype signLength = !out.isEmpty() && (out.front() == u'-' || out.front() == u'+') ? 1 : 0;
    qsizetype decimalAt = 0;
    if (signLength < newPoint) {
        decimalAt = qsizetype(newPoint);
        while (out.size() < decimalAt)
            out.append(u'0');
    } else {
        out.insert(signLength, qsizetype(signLength - newPoint + 1), u'0');
        decimalAt = signLength + 1;
    }
    out.insert(decimalAt, u',');
    return true;
}

// The value's characters before and after its decimal point, each without ",".
void splitAtDecimalPoint(QStringView value, bool commaOnly, Chars &integer, Chars &fraction)
{
    qsizetype point = -1;
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (value[i] == u',' || (value[i] == u'.' && !commaOnly)) {
            point = i;
            break;
        }
    }
    const qsizetype integerEnd = point < 0 ? value.size() : point;
    for (qsizetype i = 0; i < integerEnd; ++i) {
        if (value[i] != u',')
            integer.append(value[i].unicode());
    }
    if (point < 0)
        return;
    for (qsizetype i = point + 1; i < value.size(); ++i) {
        if (value[i] != u',')
            fraction.append(value[i].unicode());
    }
}

QString overflowText(QStringView picture)
{
    return QString(picture.size(), OverflowChar);
}

// Removes the left-justify marks, a "," right after one, and for a value that is not negative a "-"
// right before one.
void applyLeftJustify(Chars &text, Marks &marks, bool negative)
{
    const qsizetype size = text.size();
    qsizetype kept = 0;
    Mark previous = Mark::None;
    for (qsizetype i = 0; i < size; ++i) {
        const Mark mark = marks[i];
        const char16_t c = text[i];
        bool keep = mark != Mark::LeftJustify;
        if (keep && mark == Mark::None) {
            if (c == u',' && previous == Mark::LeftJustify)
                keep = false;
            else if (c == u'-' && !negative && i + 1 < size && marks[i + 1] == Mark::LeftJustify)
                keep = false;
        }
        previous = mark;
        if (keep) {
            text[kept] = c;
            marks[kept] = mark;
            ++kept;
        }
    }
    text.resize(kept);
    marks.resize(kept);
}

// A carry mark takes the character to its left; a single floating "$", "-" or "(" moves into it.
void resolveCarryMarks(Chars &text, const Marks &marks)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (marks[i] != Mark::Carry)
            continue;
        const char16_t left = i > 0 ? text[i - 1] : Blank;
        text[i] = left;
        const bool floating = left == u'$' || left == u'-' || left == u'(';
        if (i > 0 && floating && (i < 2 || text[i - 2] != left))
            text[i - 1] = Blank;
    }
}

QString formatPlain(QStringView picture, const QString &value, bool negative)
{
    const QStringView trimmedValue = QStringView(value).trimmed();
    const NumberScan scan = scanNumber(trimmedValue);
    if (!scan.valid)
        return value;

    const PictureLayout layout = scanPicture(picture);
    const bool hasFraction = layout.dot >= 0;
    const QStringView integerPicture = hasFraction ? picture.left(layout.dot) : picture;
    const QStringView fractionPicture = hasFraction ? picture.mid(layout.dot + 1).trimmed() : QStringView();

    QStringView number = trimmedValue;
    Chars expanded;
    if (scan.exponent >= 0) {
        if (!expandExponent(number, scan.exponent, expanded))
            return overflowText(picture);
        number = QStringView(expanded.constData(), expanded.size());
    }

    const NumericSeparators separators = NumericSeparators::current();
    Chars integer;
    Chars fraction;
    splitAtDecimalPoint(number, separators.commaOnlyDecimalPoint(), integer, fraction);
    if (integer.size() > MaxIntegerCharacters || fraction.size() > MaxFractionCharacters ||
        fractionPicture.size() > MaxFractionPicture)
        return overflowText(picture);

    const qsizetype signPlaces = layout.signPlace ? 1 : 0;
    const qsizetype dollarPlaces = layout.dollarPlace ? 1 : 0;
    if (layout.integerPositions < integer.size() + signPlaces + dollarPlaces)
        return overflowText(picture);

    const qsizetype integerLength = integerPicture.size();
    const qsizetype length = integerLength + (hasFraction ? 1 + fractionPicture.size() : 0);
    Chars text(length);
    Marks marks(length);
    bool leftJustify = false;

    // Integer part, right to left.
    qsizetype cursor = integer.size() - 1;
    for (qsizetype i = integerLength - 1; i >= 0; --i) {
        const char16_t p = integerPicture[i].unicode();
        marks[i] = Mark::None;
        if (isDigitPosition(p)) {
            if (cursor >= 0) {
                text[i] = integer[cursor--];
            } else {
                text[i] = fillFor(p, negative);
                if (p == u'<') {
                    marks[i] = Mark::LeftJustify;
                    leftJustify = true;
                }
            }
        } else if (p == u',') {
            if (cursor >= 0) {
                // The sign goes where its separator stood.
                text[i] = integer[cursor] == u'-' ? integer[cursor--] : u',';
            } else {
                text[i] = Blank;
                const bool nextIsJustify = i + 1 < integerLength && integerPicture[i + 1] == u'<';
                marks[i] = nextIsJustify ? Mark::LeftJustify : Mark::Carry;
                leftJustify = leftJustify || nextIsJustify;
            }
        } else {
            text[i] = p;
        }
    }

    // Fraction part, left to right, cut without rounding.
    if (hasFraction) {
        qsizetype at = integerLength;
        text[at] = u'.';
        marks[at] = Mark::None;
        qsizetype next = 0;
        for (const QChar ch : fractionPicture) {
            ++at;
            const char16_t p = ch.unicode();
            marks[at] = Mark::None;
            if (isDigitPosition(p))
                text[at] = next < fraction.size() ? fraction[next++] : u'0';
            else
                text[at] = p;
        }
    }

    if (leftJustify)
        applyLeftJustify(text, marks, negative);
    resolveCarryMarks(text, marks);

    qsizetype end = text.size();
    qsizetype decimalAt = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == u',')
            text[i] = separators.thousands.unicode();
    }
    if (hasFraction) {
        for (qsizetype i = end - 1; i >= 0; --i) {
            if (text[i] == u'.') {
                text[i] = separators.decimal.unicode();
                decimalAt = i;
                break;
            }
        }
    }
    // At least two fraction digits stay.
    constexpr qsizetype KeptFractionDigits = 2;
    if (decimalAt >= 0) {
        while (end - decimalAt - 1 > KeptFractionDigits && text[end - 1] == u'0')
            --end;
    }

    qsizetype begin = 0;
    while (begin < end && QChar::isSpace(text[begin]))
        ++begin;
    while (end > begin && QChar::isSpace(text[end - 1]))
        --end;
    return QString(reinterpret_cast<const QChar *>(text.constData() + begin), end - begin);
}

// "(##&.&&)": the part between the first "(" and the next ")" is formatted without a sign; the
// parentheses show for a negative value and are blanks otherwise.
QString formatParenthesised(const QString &picture, const QString &value, bool negative)
{
    const QStringView whole(picture);
    const qsizetype open = whole.indexOf(u'(');
    const qsizetype close = whole.indexOf(u')', open + 1);
    if (close < 0)
        return QString();

    QStringView inner = whole.mid(open + 1, close - open - 1);
    Chars innerCopy;
    if (inner.contains(u'(') && whole.count(u')') == 1) {
        innerCopy.append(reinterpret_cast<const char16_t *>(inner.data()), inner.size());
        std::replace(innerCopy.begin(), innerCopy.end(), u'(', u'#');
        inner = QStringView(innerCopy.constData(), innerCopy.size());
    }
    QString result;
    result.reserve(picture.size() + value.size());
    result.append(whole.left(open + 1));
    result.append(formatPlain(inner, value, false));
    result.append(whole.mid(close));
    if (!negative) {
        for (QChar &ch : result) {
            if (ch == u'(' || ch == u')')
                ch = Blank;
        }
    }
    return result;
}

} // namespace

QString formatUsing(const QString &picture, const QString &value, bool negative)
{
    bool open = false;
    bool close = false;
    for (const QChar ch : picture) {
        open = open || ch == u'(';
        close = close || ch == u')';
    }
    if (open && close)
        return formatParenthesised(picture, value, negative);
    return formatPlain(picture, value, negative);
}

QString formatUsingSigned(const QString &picture, const QString &value)
{
    return formatUsing(picture, value, scanNumber(QStringView(value).trimmed()).negative);
}

} // namespace NYX
