/*
 * Derives the separators from two environment settings and applies the decimal one to plain
 * values. Nothing is cached, so a changed setting counts from the next call.
 */
#include "core/values/numericseparators.h"

#include "core/values/programenvironment.h"

namespace NYX {

namespace {

const QString &dbmoneyName()
{
    static const QString name = QStringLiteral("DBMONEY");
    return name;
}

const QString &a4glNumericName()
{
    static const QString name = QStringLiteral("A4GL_NUMERIC");
    return name;
}

} // namespace

NumericSeparators NumericSeparators::fromValues(QStringView dbmoney, QStringView a4glNumeric)
{
    NumericSeparators separators;
    // A missing character has index -1. "DM," compares 2 with -1 and selects ","; with neither
    // character -1 is not greater than -1, and the defaults stay.
    if (dbmoney.lastIndexOf(u',') > dbmoney.lastIndexOf(u'.')) {
        separators.decimal = u',';
        separators.thousands = u'.';
    }
    const QStringView numeric = a4glNumeric.trimmed();
    if (numeric == u"." || numeric == u",")
        separators.programDecimal = numeric.front();
    return separators;
}

NumericSeparators NumericSeparators::current()
{
    return fromValues(programEnvironmentValue(dbmoneyName()), programEnvironmentValue(a4glNumericName()));
}

QString applyDbmoneyDecimal(const QString &value)
{
    const QChar decimal = NumericSeparators::current().decimal;
    // With "." as decimal separator there is nothing to replace; with ",", "12.50" becomes
    // "12,50".
    if (decimal == u'.' || !value.contains(u'.'))
        return value;
    QString result = value;
    result.replace(u'.', decimal);
    return result;
}

} // namespace NYX
