/*
 * Checks the text of a field when its editing ends and corrects, empties or keeps it.
 * checkFieldValue reads the text once, and the host's dialog state chooses the path: with no
 * dialog nothing happens, in CONSTRUCT the text goes to checkCriterion, and in the other dialogs
 * it must fit the field's type. The helpers write results straight into the field and report
 * errors through the host. For integer criteria the outcome also goes to the host's accept gate,
 * which may be null.
 */
#include "widgets/validators/fieldvaluecheck.h"

#include "core/values/dbdate.h"
#include "core/values/fieldvalidation.h"
#include "core/values/fieldvalueformatter.h"
#include "core/values/sqltypes.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/lineedit.h"
#include "widgets/validators/acceptgate.h"
#include "widgets/validators/fieldcheckhost.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Dialog kinds of the form's interaction-state stack.
constexpr int kNoDialog = 0;
constexpr int kInputDialog = 2;
constexpr int kConstructDialog = 3;

constexpr int kErrorToast = 1;
constexpr int kToastDurationMs = 3000;

const QLatin1String kConversionError("ERROR in Character conversion");
const QLatin1String kFreeTextType("CHAR");
const QLatin1String kDecimalType("DECIMAL");
const QLatin1String kIntegerType("INTEGER");
const QLatin1String kSmallIntType("SMALLINT");
const QLatin1String kSerialType("SERIAL");
// Query operators of a CONSTRUCT criterion: comparisons, ranges and lists.
const QLatin1String kDecimalQueryChars("<>=|:,");
const QLatin1String kComparisonChars("<>=");
const QChar kLineFeed(u'\n');
const QChar kRangeSeparator(u':');
const QChar kListSeparator(u'|');

QString invalidDateText()
{
    return QCoreApplication::translate("FieldValueCheck", "Invalid date format — field cleared");
}

QString removeChars(QString text, QLatin1String chars)
{
    text.removeIf([chars](QChar c) { return chars.contains(c); });
    return text;
}

// CONSTRUCT turns its fields into free text (CHAR); the criterion is still a query on the column's own
// type, which the field keeps as its previous type.
QString criterionType(const LineEdit *field)
{
    if (field->sqlType == kFreeTextType && !field->previousSqlType().isEmpty())
        return field->previousSqlType();
    return field->sqlType;
}

void emptyWithError(LineEdit *field, FieldCheckHost *host)
{
    field->clear();
    host->displayError(kConversionError);
}

void emptyWithToast(LineEdit *field, FieldCheckHost *host)
{
    field->clear();
    host->showToast(invalidDateText(), kErrorToast, kToastDurationMs);
}

// The range separator wins when both occur: "a:b|c" is split at the colon into "a" and "b|c". A
// null character means a single value.
QChar querySeparator(const QString &text)
{
    if (text.contains(kRangeSeparator))
        return kRangeSeparator;
    if (text.contains(kListSeparator))
        return kListSeparator;
    return {};
}

// Without a separator the whole text comes back as a list of one, so callers can loop over single
// values and lists alike.
QStringList splitQuery(const QString &text, QChar separator)
{
    return separator.isNull() ? QStringList{text} : text.split(separator);
}

// Each date of the criterion in the DBDATE layout with its comparison operators in front; empty when
// one of them is no date.
QString rewriteDateCriterion(const QString &text, QChar separator)
{
    QStringList rewritten;
    for (const QString &part : splitQuery(text, separator)) {
        const QString trimmed = part.trimmed();
        // Counts the leading comparison characters: ">= 01.02.2024" gives 2, so ">=" is kept and
        // the date behind it is trimmed and converted. The blank between them is lost.
        qsizetype operators = 0;
        while (operators < trimmed.size() && kComparisonChars.contains(trimmed.at(operators)))
            ++operators;
        const QString date = NYX::formatDateByDbdate(trimmed.mid(operators).trimmed());
        if (date.isEmpty())
            return {};
        rewritten.append(trimmed.left(operators) + date);
    }
    return rewritten.join(separator.isNull() ? QString() : QString(separator));
}

// Validates a copy without comparison characters, then rewrites from the full text so that the
// operators survive. A criterion of operators alone, such as ">=", leaves no date to check and
// stays as it is.
void checkDateCriterion(LineEdit *field, FieldCheckHost *host, const QString &text)
{
    const QString dates = removeChars(text, kComparisonChars).trimmed();
    if (dates.isEmpty())
        return;
    const QChar separator = querySeparator(dates);
    for (const QString &part : splitQuery(dates, separator)) {
        // The formatted result serves as a test and is not stored: a part that formats to blanks
        // is no date, and one such part empties the whole field.
        const QString shown =
            NYX::formatFieldValue(field->format, part.trimmed(), NYX::SqlType::Date, field->picture);
        if (shown.trimmed().isEmpty()) {
            emptyWithToast(field, host);
            return;
        }
    }
    // A field with a FORMAT keeps the criterion as typed once its dates have passed.
    if (!field->format.isEmpty())
        return;
    const QString rewritten = rewriteDateCriterion(text, querySeparator(text));
    if (!rewritten.isEmpty() && rewritten != text)
        setFieldText(field, rewritten);
}

void checkCriterion(LineEdit *field, FieldCheckHost *host, QString text)
{
    AcceptGate *gate = host->acceptGate();
    const QString type = criterionType(field);
    if (text.isEmpty()) {
        // No criterion is a valid one.
        if (gate)
            gate->release(field);
        return;
    }
    // Line feeds go before the type checks, so the checks see the same text as the field: "1\n2"
    // is checked as "12".
    if (text.contains(kLineFeed)) {
        text.remove(kLineFeed);
        setFieldText(field, text);
    }

    // Looks for the name within the type, so one with a suffix such as "DECIMAL(8,2)" matches too;
    // the branches below need the exact name. The query characters are taken out first, so ">=10"
    // is checked as "10" and "10:20" as "1020".
    if (type.contains(kDecimalType)) {
        if (!NYX::isValidFieldValue(NYX::SqlType::Decimal, removeChars(text, kDecimalQueryChars),
                                    field->format))
            emptyWithError(field, host);
    } else if (type == kIntegerType || type == kSmallIntType) {
        const int code = type == kIntegerType ? NYX::SqlType::Integer : NYX::SqlType::SmallInt;
        if (NYX::isValidFieldValue(code, text, field->format)) {
            if (gate)
                gate->release(field);
            return;
        }
        host->displayError(kConversionError);
        host->jumpToField(field);
        if (gate)
            gate->block(field);
    } else if (type == kSerialType) {
        if (!NYX::isValidFieldValue(NYX::SqlType::Serial, text, field->format))
            emptyWithError(field, host);
    } else if (qobject_cast<DateEdit *>(field)) {
        checkDateCriterion(field, host, text);
    }
}

} // namespace

void checkFieldValue(LineEdit *field, FieldCheckHost *host)
{
    if (!field || !host)
        return;
    QString text = fieldText(field);
    const int state = host->dialogState();

    // Both states skip the type check: without a dialog the text stays untouched, and a criterion
    // may hold operators that are no part of a value.
    if (state != kNoDialog && state != kConstructDialog) {
        if (!NYX::isValidFieldValue(field->sqlTypeCode(), text, field->format)) {
            if (qobject_cast<DateEdit *>(field))
                emptyWithToast(field, host);
            else
                emptyWithError(field, host);
            return;
        }
        // Blank text that passed the check is left alone here. When the conversion yields nothing,
        // the text stays as typed.
        if (qobject_cast<DateEdit *>(field) && field->format.isEmpty() && !text.trimmed().isEmpty()) {
            const QString date = NYX::formatDateByDbdate(text);
            if (!date.isEmpty())
                text = date;
        }
        setFieldText(field, text);
    }

    // Runs after the type check, which therefore sees the line feeds, and works on the text as
    // already rewritten.
    if (state == kInputDialog && text.contains(kLineFeed)) {
        text.remove(kLineFeed);
        setFieldText(field, text);
    }

    if (state == kConstructDialog)
        checkCriterion(field, host, text);
}
