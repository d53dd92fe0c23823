#pragma once

#include <QList>
#include <QStringList>

// Text functions of a table paste: the clipboard's grid of cells and the keys that match clipboard
// headers and numbers against the table.
namespace ClipboardGrid {

// Rows of cells: a tab ends a cell; a line feed, a carriage return or both end a cell and its row. A
// double quote opening a cell quotes it up to the next lone quote (tabs and line breaks included, "" for
// a quote). Rows of empty cells at the end are dropped.
QList<QStringList> parse(const QString &text);

// The letters and digits of a text, lower-cased.
QString headerKey(const QString &text);

// One key for equal numbers in any notation ("12.50" and "1,25e1" give "125e2"); empty for no number.
QString numberKey(const QString &text);

} // namespace ClipboardGrid
