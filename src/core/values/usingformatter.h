#pragma once

#include <QString>

namespace NYX {

// 4GL USING pictures such as "-,---,--&.&&" or "$$$,$$&.&&".
//
// Digit positions are "*", "&", "#", "<", "-", "+", "(", ")" and "$"; "," separates thousands and the
// first "." starts the fraction picture; every other character is copied. A value that does not fit
// gives one "*" per picture character, a value that is not a number comes back unchanged. The thousands
// and decimal separators of the result follow DBMONEY, the decimal point of the value A4GL_NUMERIC, both
// read from the program environment at every call.

// The value formatted with the picture; negative says whether the value lies below zero.
QString formatUsing(const QString &picture, const QString &value, bool negative);

// formatUsing with the sign taken from the value itself.
QString formatUsingSigned(const QString &picture, const QString &value);

} // namespace NYX
