#pragma once

#include <QString>
#include <QStringList>

class Context;
class FglForm;
class RecordDelegateCache;
class QWidget;
class TableView;

// The screen controller's commands on the screen arrays of its current form: row values one by one or a
// whole array at once, row and cell colours, emptied rows, the array cursor (ARRLINE and SCRLINE, 1-based
// here, 0-based in the tables) and the screen records that join a DISPLAY ARRAY or INPUT ARRAY. Tables
// are found through the fields of the current dialog context or by record and column names. Every
// command does nothing without the form (or the context) it needs. GUI thread only.
class ArrayCommands
{
public:
    // With a cache, the record lookups of setRow by name go through it (see RecordDelegateCache).
    ArrayCommands(FglForm *form, Context *context, RecordDelegateCache *cache = nullptr);

    // One row into every table of the statement, value c into column c. A row whose number of values is
    // not its table's column count is skipped and reported as array drift, and the command ends there.
    void setRow(int row, const QStringList &values);
    // One row by name: a record "name.*" takes the values by position, a column name takes them all into
    // its column (the last one stays).
    void setRow(int row, const QString &tabName, const QStringList &values);
    // Around a batch of rows (setRow calls in one go): the form's tables collect their changes and
    // announce them once at the end instead of once per cell.
    void beginRows();
    void endRows();
    // A whole array into the first table whose record the names name (with "*").
    void loadNamed(const QStringList &tabNames, const QStringList &values);
    // A whole array into the first enabled table of the form, at most MAXARRSIZE rows; values past it
    // are dropped with a warning.
    void loadFirst(const QStringList &values);

    void setArrLine(int line);
    void setScrLine(int line);

    void setColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                   const QStringList &cellForegrounds, const QString &rowBackground,
                   const QString &rowForeground);
    void clearColors(const QString &tabName);
    void clearRowsFrom(const QString &tabName, int row);
    // CLEAR of rows: "record.*[n]" empties row n of the record's columns (row 1 without subscript).
    void clearDisplayRows(const QStringList &fieldNames);
    // Moves a table's cursor to the cell named like "record.column[n]".
    static void setArrayFocus(QWidget *table, const QString &fieldName);
    // The screen record joins the current statement (input true for INPUT ARRAY).
    void enableScreenRecord(const QString &fieldName, bool input);

    // The answer to the question which column and order a table was sorted by last: "<column> <order>",
    // the column 1-based, "DESC" when nothing was stored.
    static QString lastSort(const QString &tableName);

private:
    enum class LineKind { ArrLine, ScrLine };
    void setLine(int line, LineKind kind);
    TableView *colorTable(const QString &tabName) const;
    void reportDrift(const TableView *table, int row, int expected, const QStringList &values) const;

    FglForm *m_form;
    Context *m_context;
    RecordDelegateCache *m_cache;
};
