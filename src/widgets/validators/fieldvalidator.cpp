/*
 * Measures the input against the byte limit of the parent field before the pattern sees it, so
 * text over the limit is Invalid even where the pattern would match.
 */
#include "widgets/validators/fieldvalidator.h"

#include "widgets/fields/utf8limits.h"

FieldValidator::FieldValidator(const QRegularExpression &pattern, QObject *parent)
    : QRegularExpressionValidator(pattern, parent)
{
}

QValidator::State FieldValidator::validate(QString &input, int &pos) const
{
    if (!fitsByteLimit(parent(), input))
        return Invalid;
    return QRegularExpressionValidator::validate(input, pos);
}
