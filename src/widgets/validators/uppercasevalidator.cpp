/*
 * Turns the input to upper case first and measures the converted text, since its length in UTF-8
 * can differ from what was typed; there is no intermediate state.
 */
#include "widgets/validators/uppercasevalidator.h"

#include "widgets/fields/utf8limits.h"

UppercaseValidator::UppercaseValidator(const QRegularExpression &pattern, QObject *parent)
    : QRegularExpressionValidator(pattern, parent)
{
}

QValidator::State UppercaseValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    fixup(input);
    return fitsByteLimit(parent(), input) ? Acceptable : Invalid;
}

void UppercaseValidator::fixup(QString &input) const
{
    input = input.toUpper();
}
