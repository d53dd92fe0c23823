/*
 * Converts the input before measuring it, because a change of case can alter the length of a text
 * in UTF-8; the result is Acceptable or Invalid, without an intermediate state.
 */
#include "widgets/validators/lowercasevalidator.h"

#include "widgets/fields/utf8limits.h"

LowercaseValidator::LowercaseValidator(const QRegularExpression &pattern, QObject *parent)
    : QRegularExpressionValidator(pattern, parent)
{
}

QValidator::State LowercaseValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    fixup(input);
    return fitsByteLimit(parent(), input) ? Acceptable : Invalid;
}

void LowercaseValidator::fixup(QString &input) const
{
    input = input.toLower();
}
