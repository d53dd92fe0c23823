#pragma once

#include <QRegularExpressionValidator>

// The validator of the 4GL shift attribute "down": the input is turned to lower case and accepted when
// it fits the field's byte limit; the type pattern is not applied. The field it validates is its parent.
class LowercaseValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    LowercaseValidator(const QRegularExpression &pattern, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
