#pragma once

#include <QString>
#include <QStringList>

// The report of a row whose number of values does not match its table's columns: such a row is skipped
// (the form and the 4GL program are out of step for a moment, or were compiled apart) and filed once as
// an "arraydrift" incident, with a line on standard error.
struct ArrayDriftReport
{
    QString formName;  // "?" without a form
    QString tableName; // "?" for a table without name
    int row = 0;
    int expectedColumns = 0;
    QStringList values;

    // The first values joined by " | ", with the number of the values left out.
    QString preview() const;
    QString text() const;
    QString stderrLine() const;

    static constexpr int previewValueCount = 8;
};
