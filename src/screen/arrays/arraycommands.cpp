/*
 * Carries out array commands by turning them into calls on the form's table views and their
 * models. A command finds its tables through the dialog context's fields, the form's fields or a
 * record name, then writes texts, colours or cursor positions. A whole array comes as one flat
 * list and is cut into rows by the model's column count, while a row for the context's tables has
 * to match that count or is reported as drift. beginRows and endRows belong in pairs around a
 * series of setRow calls. No array data is kept here, only the pointers given at construction.
 */
#include "screen/arrays/arraycommands.h"

#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "core/settings/lastsortanswer.h"
#include "core/startup/fatalerror.h"
#include "forms/fglform.h"
#include "screen/arrays/arraydriftreport.h"
#include "screen/arrays/arrayfieldlookup.h"
#include "screen/arrays/recorddelegatecache.h"
#include "widgets/context/context.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QHeaderView>

#include <cstdio>

namespace {

const char traceClass[] = "ScreenHandler";
const QLatin1StringView kDriftIncident("arraydrift");
constexpr QLatin1StringView kRecordMark("*");

// Writes the values in groups of the table's column count into rows 0, 1, ...; a last group that is
// not complete is not written. Rows are appended up to rowLimit (no limit when negative). Returns the
// number of rows written.
int fillRows(TableView *table, const QStringList &values, int rowLimit)
{
    TableModel *model = table->tableModel();
    // The column count is the divisor below, so a model without columns has to leave first.
    const int columns = model->columnCount();
    if (columns <= 0)
        return 0;
    // Integer division drops the incomplete group: 7 values in 3 columns give 2 rows, and the
    // seventh value is left out.
    int rows = int(values.size() / columns);
    if (rowLimit >= 0 && rows > rowLimit) {
        qWarning("loadArrayValues: table %s takes at most %d rows (MAXARRSIZE); %d of %d rows dropped",
                 qPrintable(table->tableName()), rowLimit, rows - rowLimit, rows);
        rows = rowLimit;
    }
    // The model only grows here. Rows left from a longer array stay, so loadNamed empties the
    // table beforehand and loadFirst cuts the surplus afterwards.
    if (model->rowCount() < rows)
        model->insertRows(model->rowCount(), rows - model->rowCount());
    // Values lie row after row: with 3 columns, row 2 and column 1 take the value at index 7.
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col)
            table->setText(values.at(row * columns + col), row, col);
    }
    return rows;
}

} // namespace

ArrayCommands::ArrayCommands(FglForm *form, Context *context, RecordDelegateCache *cache)
    : m_form(form)
    , m_context(context)
    , m_cache(cache)
{
}

void ArrayCommands::setRow(int row, const QStringList &values)
{
    // Once a fatal error has been raised, no further rows are written.
    if (NYX::fatalErrorRaised() || !m_context)
        return;
    for (TableView *table : ArrayFieldLookup::contextTables(m_context)) {
        TableModel *model = table->tableModel();
        if (!model)
            continue;
        const int columns = model->columnCount();
        // Tables earlier in the list have already taken the row when a later one does not match;
        // they keep it.
        if (values.size() != columns) {
            reportDrift(table, row, columns, values);
            return;
        }
        for (int col = 0; col < columns; ++col)
            table->setText(values.at(col), row, col);
    }
}

void ArrayCommands::setRow(int row, const QString &tabName, const QStringList &values)
{
    if (!m_form)
        return;
    // A record name spreads the values over its columns, whereas a single column name is handled
    // further down.
    if (tabName.contains(QLatin1StringView(".*"))) {
        const QList<LineEditDelegate *> delegates = m_cache
                                                        ? m_cache->recordDelegates(m_form, tabName)
                                                        : ArrayFieldLookup::recordDelegates(m_form, tabName);
        // The shorter list sets the end: 3 values for a record of 5 columns leave the last two
        // columns as they are.
        for (qsizetype i = 0; i < delegates.size() && i < values.size(); ++i) {
            TableView *table = ArrayFieldLookup::tableOfDelegate(delegates.at(i));
            const int columns = table->model() ? table->model()->columnCount() : 0;
            // The position in the record serves as the column number. In a table with one column
            // every value goes to column 0, so the last one stays.
            table->setText(values.at(i), row, columns > 1 ? int(i) : columns - 1);
        }
        return;
    }
    if (values.isEmpty())
        return;
    // The casts pass null on, so an unknown name and a field that is no table column both end at
    // the table check below.
    auto *delegate = qobject_cast<LineEditDelegate *>(ArrayFieldLookup::findField(m_form, tabName));
    TableView *table = ArrayFieldLookup::tableOfDelegate(delegate);
    if (!table)
        return;
    for (const QString &value : values)
        table->setText(value, row, delegate->column());
}

void ArrayCommands::beginRows()
{
    // formTables lists a table once even though many of its column delegates are in the field
    // list, so a model gets one begin here and one matching end in endRows.
    for (TableView *table : ArrayFieldLookup::formTables(m_form)) {
        if (TableModel *model = table->tableModel())
            model->beginBatchUpdate();
    }
}

void ArrayCommands::endRows()
{
    for (TableView *table : ArrayFieldLookup::formTables(m_form)) {
        if (TableModel *model = table->tableModel())
            model->endBatchUpdate();
    }
}

void ArrayCommands::loadNamed(const QStringList &tabNames, const QStringList &values)
{
    if (!m_form)
        return;
    const QList<TableView *> tables = ArrayFieldLookup::formTables(m_form);
    for (const QString &name : tabNames) {
        // "items.*" gives the record "items". A name without a dot gives an empty record, which
        // matches only a table whose own name is empty.
        const qsizetype dot = name.indexOf(u'.');
        const QString record = dot < 0 ? QString() : name.left(dot);
        for (TableView *table : tables) {
            TableModel *model = table->tableModel();
            // The table name must equal the record exactly, including case, and the name must
            // contain the star; a plain column name loads nothing.
            if (!model || table->tableName() != record || !name.contains(kRecordMark))
                continue;
            // The old rows go first because fillRows would leave any beyond the new array in
            // place.
            if (model->rowCount() > 0)
                model->removeRows(0, model->rowCount());
            model->beginBatchUpdate();
            fillRows(table, values, -1);
            model->endBatchUpdate();
            // In input mode the cursor stays where it is, so that a reload does not take it away
            // from the cell being edited.
            if (!model->inputMode())
                table->resetCursor();
            table->viewport()->update();
            // The first match takes the whole array; the remaining names and tables are not looked
            // at.
            return;
        }
    }
}

void ArrayCommands::loadFirst(const QStringList &values)
{
    if (!m_form)
        return;
    TableView *table = nullptr;
    for (TableView *candidate : ArrayFieldLookup::formTables(m_form)) {
        if (candidate->isEnabled()) {
            table = candidate;
            break;
        }
    }
    TableModel *model = table ? table->tableModel() : nullptr;
    if (!model)
        return;
    // A table holding more rows than its maximum is emptied completely; otherwise the existing
    // rows are overwritten in place.
    if (model->rowCount() > table->maxArrSize())
        model->removeRows(0, model->rowCount());

    // The sort column and order are read before sorting is switched off, so that they can be
    // applied again to the new rows.
    const bool sorting = table->isSortingEnabled();
    const int sortColumn = table->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder sortOrder = table->horizontalHeader()->sortIndicatorOrder();
    // Values are written by row number, so no sort may move rows while they are filled in.
    table->setSortingEnabled(false);
    model->beginBatchUpdate();
    // To fillRows a negative limit means no limit. A maximum below zero is therefore raised to 0,
    // which loads no rows.
    const int rows = fillRows(table, values, qMax(0, table->maxArrSize()));
    model->endBatchUpdate();
    // If 10 rows were shown and 6 are loaded, rows 6 to 9 still hold old values and are removed
    // here.
    if (model->rowCount() > rows)
        model->removeRows(rows, model->rowCount() - rows);

    if (sorting) {
        // In input mode the rows keep the order they arrived in and sorting stays off. The cursor
        // reset below would not apply in this mode either.
        if (model->inputMode())
            return;
        table->setSortingEnabled(true);
        // The remembered column is checked against the model before it is used, since the header
        // may name none that exists.
        if (m_form->mIsSortAllowed && sortColumn >= 0 && sortColumn < model->columnCount())
            table->sortByColumn(sortColumn, sortOrder);
    }
    if (!model->inputMode())
        table->resetCursor();
}

void ArrayCommands::setArrLine(int line)
{
    setLine(line, LineKind::ArrLine);
}

void ArrayCommands::setScrLine(int line)
{
    setLine(line, LineKind::ScrLine);
}

void ArrayCommands::setLine(int line, LineKind kind)
{
    if (!m_form || !m_context)
        return;
    for (TableView *table : ArrayFieldLookup::contextTables(m_context)) {
        if (kind == LineKind::ArrLine)
            table->setArrLine(line - 1);
        else
            table->setScrLine(line - 1);
        m_context->setOption(kind == LineKind::ArrLine ? ContextOption::ArrLine : ContextOption::ScrLine,
                             line);
    }
}

// Finds the table for the colour commands: that of the record's first column, or the context's
// first table when the name is empty or finds nothing. The callers check the form beforehand. A
// table without a model counts as none, so they may use tableModel() unchecked.
TableView *ArrayCommands::colorTable(const QString &tabName) const
{
    TableView *table = nullptr;
    if (!tabName.isEmpty()) {
        const QList<LineEditDelegate *> delegates = ArrayFieldLookup::recordDelegates(m_form, tabName);
        if (!delegates.isEmpty())
            table = ArrayFieldLookup::tableOfDelegate(delegates.first());
    }
    if (!table) {
        const QList<TableView *> tables = ArrayFieldLookup::contextTables(m_context);
        table = tables.isEmpty() ? nullptr : tables.first();
    }
    return table && table->tableModel() ? table : nullptr;
}

void ArrayCommands::setColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                              const QStringList &cellForegrounds, const QString &rowBackground,
                              const QString &rowForeground)
{
    if (!m_form)
        return;
    TableView *table = colorTable(tabName);
    if (!table)
        return;
    TableModel *model = table->tableModel();
    // The backgrounds decide how many cells are set. Where the foreground list is shorter, value()
    // yields an empty string instead of reading past its end.
    for (qsizetype col = 0; col < cellBackgrounds.size(); ++col)
        model->setCellColors(row, int(col), cellBackgrounds.at(col), cellForegrounds.value(col));
    model->setRowColors(row, rowBackground, rowForeground);
    table->viewport()->update();
}

void ArrayCommands::clearColors(const QString &tabName)
{
    if (!m_form)
        return;
    if (TableView *table = colorTable(tabName)) {
        table->tableModel()->clearArrayColors();
        table->viewport()->update();
    }
}

void ArrayCommands::clearRowsFrom(const QString &tabName, int row)
{
    // There is no fallback to the context's first table as there is for colours: without a name,
    // or without a match, no rows are cleared.
    if (!m_form || tabName.isEmpty())
        return;
    const QList<LineEditDelegate *> delegates = ArrayFieldLookup::recordDelegates(m_form, tabName);
    if (!delegates.isEmpty())
        ArrayFieldLookup::tableOfDelegate(delegates.first())->clearArrayRowsFrom(row);
}

void ArrayCommands::clearDisplayRows(const QStringList &fieldNames)
{
    if (!m_form)
        return;
    for (const QString &entry : fieldNames) {
        const qsizetype open = entry.indexOf(u'[');
        const QString record = open < 0 ? entry : entry.left(open);
        int line = 1;
        if (open >= 0) {
            const qsizetype close = entry.indexOf(u']', open);
            // Without a closing bracket the rest of the text is taken as the number. Text that is
            // no number gives 0, and the entry is then skipped.
            line = entry.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt();
        }
        if (record.isEmpty() || line <= 0)
            continue;
        for (LineEditDelegate *delegate : ArrayFieldLookup::recordDelegates(m_form, record)) {
            TableView *table = ArrayFieldLookup::tableOfDelegate(delegate);
            // Tables that are hidden or have no rows yet are passed over.
            if (table->model() && table->model()->rowCount() >= 1 && table->isVisible())
                table->setText(QString(), line - 1, delegate->column());
        }
    }
}

void ArrayCommands::setArrayFocus(QWidget *widget, const QString &fieldName)
{
    auto *table = qobject_cast<TableView *>(widget);
    if (!table)
        return;
    const qsizetype open = fieldName.indexOf(u'[');
    int line = 0;
    QString column = fieldName;
    if (open >= 0) {
        const qsizetype close = fieldName.indexOf(u']', open);
        line = fieldName.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt();
        column.truncate(open);
    }
    if (const qsizetype dot = column.indexOf(u'.'); dot >= 0)
        column = column.mid(dot + 1);
    int columnIndex = -1;
    if (TableModel *model = table->tableModel()) {
        // The search does not stop at a match, so if several columns share the name, the last one
        // counts.
        for (int col = 0; col < model->columnNameCount(); ++col) {
            if (model->columnName(col) == column)
                columnIndex = col;
        }
    }
    // Either part is enough to move the cursor. The column is passed counting from 1, so an
    // unknown column arrives as 0.
    if (line >= 1 || columnIndex >= 0)
        table->setCurrentField(line, columnIndex + 1, true);
}

void ArrayCommands::enableScreenRecord(const QString &fieldName, bool input)
{
    NYX::traceFunction(traceClass, "setScreenRecordEnabled", "QString fieldName, bool enable, bool input");
    if (!m_form)
        return;
    TableView *last = nullptr;
    for (LineEditDelegate *delegate : ArrayFieldLookup::recordDelegates(m_form, fieldName)) {
        TableView *table = ArrayFieldLookup::tableOfDelegate(delegate);
        last = table;
        // Whether the table is new to the statement has to be asked before addScreenRecord is
        // called for it.
        if (input && m_context && !m_context->fieldList().contains(table))
            table->setFreshEntry(true);
        if (m_context)
            m_context->addScreenRecord(table, input);
        // For display the first column's table is enough, so the loop ends there. For input it
        // goes through all columns of the record.
        if (!input) {
            table->resetCursor();
            table->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    // The form's focus moves only while the context has a single field; with more, the current
    // focus is left alone.
    if (last && m_context && m_context->fieldList().size() == 1)
        m_form->setCurrentFocus(last);
}

QString ArrayCommands::lastSort(const QString &tableName)
{
    return NYX::lastSortAnswer(tableName);
}

void ArrayCommands::reportDrift(const TableView *table, int row, int expected,
                                const QStringList &values) const
{
    ArrayDriftReport report;
    report.formName = m_form ? m_form->formName() : QStringLiteral("?");
    report.tableName = table->objectName().isEmpty() ? QStringLiteral("?") : table->objectName();
    report.row = row;
    report.expectedColumns = expected;
    report.values = values;
    NYX::reportIncident(kDriftIncident, report.text());
    // The flush after this call brings the line out at once, even where standard error is
    // buffered.
    std::fputs(report.stderrLine().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
