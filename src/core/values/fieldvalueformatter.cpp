/*
 * Converts values both ways between the program and a form field, choosing the route by a coarse
 * kind derived from the SQL type code. For display, text gets at most an hour padded, numbers and
 * dates go to their formatters, and for the remaining types the shape of the format decides. For
 * entry, separators are rewritten in a fixed order so that the typed decimal point ends up as the
 * one the program reads. Empty values leave both routes at once.
 */
#include "core/values/fieldvalueformatter.h"

#include "core/values/dbdate.h"
#include "core/values/numericseparators.h"
#include "core/values/sqltypes.h"
#include "core/values/usingformatter.h"

namespace NYX {

namespace {

// Informix type codes that have no name of their own in the forms.
constexpr int SqlNullCode = 9;
constexpr int ByteCode = 11;
constexpr int TextCode = 12;

enum class ValueKind {
    Text,
    Number,
    Date,
    Other,
};

ValueKind kindOf(int typeCode)
{
    // A code without a case here, such as 99, becomes Other and is then formatted by what its
    // format looks like.
    switch (typeCode) {
    case SqlType::Char:
    case SqlNullCode:
    case SqlType::DateTime:
    case TextCode:
    case SqlType::VarChar:
    case SqlType::Interval:
        return ValueKind::Text;
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::Float:
    case SqlType::SmallFloat:
    case SqlType::Decimal:
    case SqlType::Serial:
    case SqlType::Money:
    case ByteCode:
        return ValueKind::Number;
    case SqlType::Date:
        return ValueKind::Date;
    default:
        return ValueKind::Other;
    }
}

// One doubled letter in a single case is enough: "dd/mm/yyyy" matches, while "###.##" does not and
// is handled as a number picture.
bool looksLikeDatePicture(const QString &format)
{
    static const QStringView dateLetters[] = {u"dd", u"mm", u"yy", u"DD", u"MM", u"YY"};
    for (const QStringView letters : dateLetters) {
        if (format.contains(letters))
            return true;
    }
    return false;
}

QString formatNumber(const QString &format, const QString &value)
{
    return format.isEmpty() ? applyDbmoneyDecimal(value) : formatUsingSigned(format, value);
}

// A time typed as "9:30" shows as "09:30" in a field whose picture has two hour digits.
QString padShortHour(const QString &value, const QString &picture)
{
    // The first colon at index 1 means one character before it: "9:30" is padded, "12:30" has its
    // colon at index 2 and is not. Outer blanks are dropped only from a padded value.
    constexpr qsizetype ShortHourColon = 1;
    if (!picture.contains(u"##:"))
        return value;
    const QString trimmed = value.trimmed();
    if (trimmed.indexOf(u':') != ShortHourColon)
        return value;
    return u'0' + trimmed;
}

} // namespace

QString formatFieldValue(const QString &format, const QString &value, int typeCode, const QString &picture)
{
    if (value.isEmpty())
        return value;
    switch (kindOf(typeCode)) {
    case ValueKind::Text:
        return padShortHour(value, picture);
    case ValueKind::Number:
        return formatNumber(format, value);
    case ValueKind::Date:
        return formatDateUsing(format, value);
    case ValueKind::Other:
        break;
    }
    // The date test has to come before the number formatter, which hands back "12/31/2024"
    // unformatted because it is not a plain number.
    if (looksLikeDatePicture(format))
        return formatDateUsing(format, value);
    if (format.isEmpty())
        return value;
    return formatUsingSigned(format, value);
}

QString normalizeNumberText(const QString &format, const QString &value, int typeCode)
{
    if (value.isEmpty())
        return value;
    const bool hasFormat = !format.isEmpty();
    // CHAR counts as a number only when it has a format; VARCHAR and the other text types are left
    // alone even with one.
    const bool number = kindOf(typeCode) == ValueKind::Number || (typeCode == SqlType::Char && hasFormat);
    if (!number)
        return value;

    const NumericSeparators separators = NumericSeparators::current();
    QString result = value;
    // Thousands separators must go before the decimal one changes. With "," as DBMONEY decimal,
    // "1.234,50" becomes "1234,50" and then "1234.50"; in the other order both points would look
    // alike.
    if (hasFormat)
        result.remove(separators.thousands);
    if (separators.decimal == u',')
        result.replace(u',', u'.');
    // When A4GL_NUMERIC is unset neither branch runs, and the "." from the step above stands.
    if (separators.programDecimal == u'.')
        result.replace(u',', u'.');
    else if (separators.programDecimal == u',')
        result.replace(u'.', u',');
    return result;
}

} // namespace NYX
