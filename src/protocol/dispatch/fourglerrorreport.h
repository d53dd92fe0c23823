#pragma once

#include <QString>

// The incident text of an error report a 4GL program files ("ui.nyx.reportincident"): signature and
// details with their markers turned back into line feeds and double quotes, and the server's build and
// generation from its version file.
class FourGlErrorReport
{
public:
    static constexpr char incidentKind[] = "4glerror";

    // "|NL|" becomes a line feed, then "|QT|" a double quote (letter case significant).
    static QString unmarked(const QString &text);
    // A package date "day.month.year" as "year-month-day"; any other text trimmed as it is; "unknown"
    // when empty.
    static QString build(const QString &packageDate);
    static QString text(const QString &signature, const QString &details, const QString &packageDate,
                        const QString &generated);

    FourGlErrorReport() = delete;
};
