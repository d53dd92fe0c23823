#pragma once

#include <QString>
#include <QStringList>

class QObject;
class TableView;

// The names a screen-array column answers to, for the commands that relabel, hide and show columns.
namespace NYX::ColumnNames {

// Normalised, non-empty and without repeats: the header label's object and accessible names, its field and
// column name when it is a Label; the column's field name; the field and column name of the delegate's
// column widget when that is a LineEdit or a TextEdit. Empty for a null table or a negative column.
QStringList columnAliases(const TableView *table, int column, const QObject *delegate);
// The header label's trimmed object name, else the trimmed column name; empty for a null table or a
// negative column.
QString columnDisplayName(const TableView *table, int column);

// The table and column of an entry of a form's field list when it is a cell delegate of a table.
struct TableColumn
{
    TableView *table = nullptr;
    int column = -1;
    bool isValid() const { return table && column >= 0; }
};
TableColumn tableColumnOf(QObject *entry);

} // namespace NYX::ColumnNames
