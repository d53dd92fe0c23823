/*
 * Formats a skipped row as a long text for the incident and as a single line for standard error.
 */
#include "screen/arrays/arraydriftreport.h"

QString ArrayDriftReport::preview() const
{
    QString text = values.mid(0, previewValueCount).join(QLatin1String(" | "));
    // With 11 values the first 8 are shown, followed by "(3 more)".
    if (values.size() > previewValueCount)
        text += QStringLiteral(" | … (%1 more)").arg(values.size() - previewValueCount);
    return text;
}

QString ArrayDriftReport::text() const
{
    // The preview is filled in last because row values may themselves contain text such as "%1",
    // which a later arg() call would replace. For the same reason the two names share one call,
    // which replaces both markers in a single pass.
    return QStringLiteral(
               "Form / 4GL column-count mismatch (skipped, not fatal)\n"
               "Form:             %1\n"
               "Table:            %2\n"
               "Row index:        %3\n"
               "Expected columns: %4\n"
               "Received values:  %5\n"
               "\n"
               "Received row preview:\n"
               "%6\n"
               "\n"
               "If this repeats with wrong data on screen, the form XML and the 4GL are genuinely "
               "out of sync (recompile). A one-off is a transient async drift and is safely skipped.")
        .arg(formName, tableName)
        .arg(row)
        .arg(expectedColumns)
        .arg(values.size())
        .arg(preview());
}

QString ArrayDriftReport::stderrLine() const
{
    return QStringLiteral("[ARRAY-DRIFT] skipped stale setArrayBuffer form=%1 table=%2 row=%3 expected=%4 "
                          "received=%5\n")
        .arg(formName, tableName)
        .arg(row)
        .arg(expectedColumns)
        .arg(values.size());
}
