#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace NYX {

// The separators of 4GL numbers as the program environment sets them.
//
// DBMONEY names the currency and the decimal separator shown to the user: its last "." or "," is the
// decimal separator ("." when it has neither), and the thousands separator is the other one of the two.
// A4GL_NUMERIC (trimmed) names the decimal separator of numbers exchanged with the program; only "." and
// "," mean anything, every other value leaves it unset.
struct NumericSeparators
{
    QChar decimal = u'.';
    QChar thousands = u',';
    QChar programDecimal; // null unless A4GL_NUMERIC is "." or ","

    // The program uses "," as decimal point and DBMONEY agrees: a "." in a value is then no decimal point.
    bool commaOnlyDecimalPoint() const { return decimal == u',' && programDecimal == u','; }

    static NumericSeparators fromValues(QStringView dbmoney, QStringView a4glNumeric);
    // Reads DBMONEY and A4GL_NUMERIC from the program environment.
    static NumericSeparators current();
};

// The value with every "." replaced by the decimal separator of DBMONEY.
QString applyDbmoneyDecimal(const QString &value);

} // namespace NYX
