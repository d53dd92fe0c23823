#pragma once

#include <QRegularExpressionValidator>

// The validator of a field's SQL type: input beyond the field's byte limit is refused, the type's
// pattern decides the rest. The field it validates is its parent.
class FieldValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    FieldValidator(const QRegularExpression &pattern, QObject *parent);

    State validate(QString &input, int &pos) const override;
};
