#pragma once

#include <QString>
#include <QStringList>

// A chart data file of a 4GL program: a header line ("title|y-axis title") and one "label|value" line per
// point, in the system's temporary folder. Free of widgets.
namespace ChartDataFile {

// The lines of the file of that name in the temporary folder; empty (with the debug message "Failed to
// read file: <name>") when it cannot be read. A name with a path separator or ".." is no file of the
// temporary folder and reads as missing.
QStringList readLines(const QString &fileName);

// The chart description for the page: "bar", "line" or "pie" with title (and yTitle for lines) from the
// header and the points of the further lines of at least two fields; compact JSON, keys sorted.
QString description(const QString &kind, const QStringList &lines);

} // namespace ChartDataFile
