#include "core/values/fieldvalidation.h"

#include "core/values/dbdate.h"
#include "core/values/numericseparators.h"
#include "core/values/sqltypes.h"

#include <QDate>

#include <limits>
#include <optional>

namespace NYX {

namespace {

constexpr QChar rangeSeparator = u':';
constexpr QChar listSeparator = u'|';
constexpr int smallIntMinimum = std::numeric_limits<qint16>::min();
constexpr int smallIntMaximum = std::numeric_limits<qint16>::max();

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// For a range ("1:9") or list ("1|5|7"), whether every element is an integer; nothing for a text that is
// no range or list.
std::optional<bool> integerListValidity(const QString &text)
{
    const QChar separator = text.contains(rangeSeparator)  ? rangeSeparator
                            : text.contains(listSeparator) ? listSeparator
                                                           : QChar();
    if (separator.isNull())
        return std::nullopt;
    for (const QStringView element : QStringView(text).split(separator)) {
        bool ok = false;
        (void)element.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

bool isValidSmallInt(QString value)
{
    value.remove(u'<').remove(u'>').remove(u'=').remove(u' ');
    if (const std::optional<bool> listValid = integerListValidity(value))
        return *listValid;
    if (value.isEmpty())
        return true;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= smallIntMinimum && number <= smallIntMaximum;
}

bool isValidInteger(QString value)
{
    // Comparison operators belong in front of the number.
    if (value.indexOf(u'<') > 0 || value.indexOf(u'>') > 0)
        return false;
    value.remove(u'<').remove(u'>').remove(u'=');
    if (const std::optional<bool> listValid = integerListValidity(value))
        return *listValid;
    if (value.isEmpty())
        return true;
    bool ok = false;
    (void)value.toInt(&ok);
    return ok;
}

// A plain decimal number as a 4GL program takes it: an optional sign, digits with an optional "." and an
// optional exponent ("-12", "3.5", ".5", "1.5e3"). Words such as "inf" or "nan" are no numbers.
bool isDecimalNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < size && isAsciiDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < size && text.at(i) == u'.') {
        ++i;
        while (i < size && isAsciiDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < size && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < size && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < size && isAsciiDigit(text.at(i))) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == size;
}

bool isValidDecimal(QString value)
{
    value.remove(NumericSeparators::current().thousands);
    value = value.trimmed();
    if (value.isEmpty())
        return true;
    value.remove(u',');
    return isDecimalNumber(value);
}

bool isValidDate(const QString &value, const QString &format)
{
    const QString trimmed = value.trimmed();
    if (format.isEmpty())
        return parseDateByDbdate(trimmed).isValid();
    // The date must come out of the format in a form that reads back as a date.
    const QString shown = formatDateUsing(format, trimmed);
    return QDate::fromString(shown, dateUsingToDateFormat(format)).isValid();
}

} // namespace

bool isValidFieldValue(int typeCode, const QString &value, const QString &format)
{
    if (value.isEmpty())
        return true;
    switch (typeCode) {
    case SqlType::SmallInt:
        return isValidSmallInt(value);
    case SqlType::Integer:
    case SqlType::Serial:
        return isValidInteger(value);
    case SqlType::Float:
    case SqlType::SmallFloat:
    case SqlType::Decimal:
    case SqlType::Money:
        return isValidDecimal(value);
    case SqlType::Date:
        return isValidDate(value, format);
    default:
        return true;
    }
}

} // namespace NYX
