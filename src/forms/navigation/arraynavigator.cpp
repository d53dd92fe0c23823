/*
 * Moves the cursor between cells and rows of a form's tables, and carries out or announces the
 * insertion and deletion of rows. Cell moves take their tables from the dialog's field list and
 * scan for a column that is neither hidden nor read-only; row moves and row actions search the
 * widget tree instead. Positions are 0-based here but 1-based in TableView::setCurrentField, hence
 * the + 1 and + 2 in the calls. A forward move past the last cell of an input array appends a row
 * or, when it may not, ends in endOfArray.
 */
#include "forms/navigation/arraynavigator.h"

#include "core/incident/incidentreporter.h"
#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "widgets/context/context.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QItemSelectionModel>

#include <cstdio>

namespace {

// A dynamic property on the table, so each table remembers for itself that its dead end was
// reported.
const char deadEndReportedProperty[] = "arrayDeadEndReported";
const QLatin1StringView insertKeyCode("2014");
const QLatin1StringView deleteKeyCode("2015");
const QLatin1StringView defaultId("-1");

// The first column from start on that the cursor may enter, -1 when none.
int firstEnterableColumn(const TableView *table, int start = 0)
{
    // Without a model there are no columns and the result is -1; a negative start is raised to 0.
    const int columns = table->model() ? table->model()->columnCount() : 0;
    for (int column = qMax(start, 0); column < columns; ++column) {
        if (!table->isColumnHidden(column) && !table->isReadOnlyColumn(column))
            return column;
    }
    return -1;
}

// The last column at or before start that the cursor may enter, -1 when none.
int lastEnterableColumn(const TableView *table, int start)
{
    // A start of -1 skips the loop and gives -1; prevField relies on this to go on with the row
    // above.
    for (int column = start; column >= 0; --column) {
        if (!table->isColumnHidden(column) && !table->isReadOnlyColumn(column))
            return column;
    }
    return -1;
}

// The event field's row wins while it is 0 or more; otherwise the view's current row counts, which
// is -1 when no cell is current.
int eventOrCurrentRow(const TableView *table)
{
    return table->eventFieldRow() >= 0 ? table->eventFieldRow() : table->currentIndex().row();
}

int eventOrCurrentColumn(const TableView *table)
{
    return table->eventFieldColumn() >= 0 ? table->eventFieldColumn() : table->currentIndex().column();
}

// The switch is tested here, so callers may pass a line unconditionally, though they format it
// even when tracing is off.
void traceLine(const QString &line)
{
    if (!NYX::keyTraceEnabled())
        return;
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

Fgl::Event rowEvent(Fgl::EventType type, const QString &attribute = QString())
{
    Fgl::Event event;
    event.type = type;
    event.id = defaultId;
    event.attribute = attribute;
    return event;
}

} // namespace

ArrayNavigator::ArrayNavigator(FglForm *form)
    : m_form(form)
{
}

// The cast drops fields that are not tables. The tableModel() test lets nextField insert rows
// without checking that model again.
QList<TableView *> ArrayNavigator::dialogTables() const
{
    QList<TableView *> tables;
    Context *context = m_form->context();
    if (!context)
        return tables;
    for (QObject *entry : context->fieldList()) {
        auto *table = qobject_cast<TableView *>(entry);
        if (table && table->isEnabled() && table->tableModel())
            tables.append(table);
    }
    return tables;
}

// Searches the whole tree below the form's elements, so row moves also reach tables that the
// dialog's field list does not name.
QList<TableView *> ArrayNavigator::formTables() const
{
    QList<TableView *> tables;
    QWidget *elements = m_form->formElements();
    if (!elements)
        return tables;
    for (TableView *table : elements->findChildren<TableView *>()) {
        if (table->isEnabled() && table->tableModel())
            tables.append(table);
    }
    return tables;
}

// In INPUT ARRAY the first usable table decides and the method returns. Otherwise the move goes
// one row down instead of one cell right, and carries on with the next table until one stands on
// its last enterable row.
void ArrayNavigator::nextField(bool change)
{
    const bool inputArray = m_form->isInInputArray();
    for (TableView *table : dialogTables()) {
        const int row = eventOrCurrentRow(table);
        const int rows = table->model()->rowCount();
        const int enterable = table->enterableRowCount();
        const int column = eventOrCurrentColumn(table);
        if (row + 1 < enterable) {
            if (!inputArray) {
                // From row 0 the call gets 2, the 1-based number of the row below. The column is
                // at least 1, even without a current cell.
                if (row < rows)
                    table->setCurrentField(row + 2, qMax(table->currentIndex().column() + 1, 1), change);
                continue;
            }
            // Starts right of the cursor, then at column 0 of the following rows. With columns 0
            // and 2 enterable, row 1 column 2 has nothing to its right and lands on row 2 column
            // 0, passed on as (3, 1).
            for (int r = row, start = column + 1; r < rows; ++r, start = 0) {
                const int hit = firstEnterableColumn(table, start);
                if (hit >= 0) {
                    // Within the row the caller's flag is passed on; a change of row passes true
                    // regardless.
                    table->setCurrentField(r + 1, hit + 1, r == row ? change : true);
                    return;
                }
            }
            // No cell from here to the end takes input: the cursor stays where it is.
            return;
        }
        if (const int hit = firstEnterableColumn(table, column + 1); hit >= 0) {
            table->setCurrentField(row + 1, hit + 1, change);
            return;
        }
        // With 4 rows and a limit of 5 a row is appended; with 5 rows the move ends in endOfArray.
        if (table->isInputArray() && !table->noNewLines() && rows < table->maxArrSize()) {
            table->tableModel()->insertRows(table->tableModel()->rowCount(), 1);
            const int first = qMax(firstEnterableColumn(table), 0);
            traceLine(
                QStringLiteral("ARRAY-GROW: end of array -> appended row %1 (rowCount=%2 max=%3), cursor to "
                               "col %4\n")
                    .arg(rows)
                    .arg(rows + 1)
                    .arg(table->maxArrSize())
                    .arg(first));
            // rows still holds the count from before the insertion, so rows + 1 is the new row's
            // 1-based number: 4 rows give row 5.
            table->setCurrentField(rows + 1, first + 1, change);
            return;
        }
        endOfArray(table, row, column);
        return;
    }
}

// Reached from nextField when the last row has no further enterable cell and no row may be added.
// It moves nothing; outside an input array it just traces.
void ArrayNavigator::endOfArray(TableView *table, int row, int column)
{
    const int rows = table->model()->rowCount();
    traceLine(
        QStringLiteral("NEXTFIELD-DROP: end of array - row=%1 rowCount=%2 enterable=%3 curCol=%4 arrCount=%5 "
                       "max=%6 inputArray=%7 eventfield=(%8,%9)\n")
            .arg(row)
            .arg(rows)
            .arg(table->enterableRowCount())
            .arg(column)
            .arg(table->arrayCount())
            .arg(table->maxArrSize())
            .arg(table->isInputArray() ? 1 : 0)
            .arg(table->eventFieldRow())
            .arg(table->eventFieldColumn()));
    if (!table->isInputArray())
        return;
    if (StatusBar *bar = m_form->formStatusBar())
        bar->displayError(QObject::tr("Ende der Liste"));
    // A table that forbids new lines files no incident. For the others the property limits it to
    // one report, and is set first so that a move arriving during the report cannot file a second.
    if (table->noNewLines() || table->property(deadEndReportedProperty).toBool())
        return;
    table->setProperty(deadEndReportedProperty, true);
    NYX::reportIncident(
        QStringLiteral("arraydeadend"),
        QStringLiteral(
            "NYX5 ARRAY DEAD END\nform      : %1\ntable     : %2\nrow       : %3 of rowCount %4 (max %5, "
            "arrCount %6)\ncolumn    : %7 of %8\neventfield: %9,%10\neffect    : TAB/ENTER cannot leave "
            "the last row - the user is trapped in the line until the module is reopened.")
            .arg(m_form->formName(), table->objectName())
            .arg(row)
            .arg(rows)
            .arg(table->maxArrSize())
            .arg(table->arrayCount())
            .arg(table->currentIndex().column())
            .arg(table->model()->columnCount())
            .arg(table->eventFieldRow())
            .arg(table->eventFieldColumn()));
}

void ArrayNavigator::prevField(bool sendEvent)
{
    const bool inputArray = m_form->isInInputArray();
    for (TableView *table : dialogTables()) {
        const int row = eventOrCurrentRow(table);
        const int rows = table->model()->rowCount();
        // One column left of the cursor already, so -1 means the cursor stood in column 0.
        const int column = eventOrCurrentColumn(table) - 1;
        if (!inputArray) {
            if (row >= 0 && row < rows)
                table->setCurrentField(row + 1, qMax(table->currentIndex().column() + 1, 1), sendEvent);
            continue;
        }
        if (row < 0 && table->eventFieldRow() < 0) {
            // No cursor yet: the last cell, without events.
            const QModelIndex last = table->model()->index(rows - 1, table->model()->columnCount() - 1);
            table->placeCursorWithFlags(last, QItemSelectionModel::NoUpdate);
            return;
        }
        // Stepping back from the first column of the first row enters cell (1, 1) again instead of
        // going round to the end.
        if (row == 0 && column == -1) {
            table->setCurrentField(1, 1, true);
            return;
        }
        // From row 2 column 0 the scan starts at -1, finds nothing and goes on at the last column
        // of row 1.
        for (int r = row, start = column; r >= 0; --r, start = table->model()->columnCount() - 1) {
            const int hit = lastEnterableColumn(table, start);
            if (hit >= 0) {
                table->setCurrentField(r + 1, hit + 1, true);
                return;
            }
        }
        // Nothing enterable before the cursor: it stays where it is.
        return;
    }
}

// Starts from the view's current cell and ignores the event field, unlike nextField. It appends no
// row: a table on its last row stays put.
void ArrayNavigator::nextRow(bool sendEvent)
{
    const bool inputArray = m_form->isInInputArray();
    for (TableView *table : formTables()) {
        const QModelIndex current = table->currentIndex();
        const int row = current.row();
        if (inputArray) {
            // Enterable rows are the limit here, not model rows. With 3 of them, row 1 gives 3 <=
            // 3 and moves, row 2 gives 4 and stays.
            if (row + 2 <= table->enterableRowCount())
                table->setCurrentField(row + 2, current.column() + 1, sendEvent);
        } else if (row + 1 < table->model()->rowCount()) {
            table->setCurrentField(row + 2, current.isValid() ? current.column() + 1 : 1, sendEvent);
        }
    }
}

// On the top row, or without a current row, the cursor goes to the first enterable column of row
// 0. Further down it keeps its column unless that is hidden.
void ArrayNavigator::prevRow(bool sendEvent)
{
    for (TableView *table : formTables()) {
        const QModelIndex current = table->currentIndex();
        const int row = current.row();
        int column = current.column();
        int target = row;
        if (row <= 0) {
            target = 0;
            const int first = firstEnterableColumn(table);
            column = first >= 0 ? first : qMax(column, 0);
        } else {
            target = row - 1;
            if (table->isColumnHidden(column))
                column = qMax(firstEnterableColumn(table), 0);
        }
        // An empty table fails this test, since target 0 is not below a row count of 0.
        if (target >= 0 && target < table->model()->rowCount())
            table->setCurrentField(target + 1, column + 1, sendEvent);
    }
}

void ArrayNavigator::firstRow()
{
    const bool inputArray = m_form->isInInputArray();
    for (TableView *table : formTables()) {
        const QModelIndex current = table->currentIndex();
        if (inputArray)
            table->setCurrentField(1, current.column() + 1, true);
        else if (table->model()->rowCount() > 0)
            table->setCurrentField(1, current.isValid() ? current.column() + 1 : 1, true);
    }
}

// The count of enterable rows is also the 1-based number of the last one, so it is passed on
// unchanged.
void ArrayNavigator::lastRow()
{
    const bool inputArray = m_form->isInInputArray();
    for (TableView *table : formTables()) {
        const QModelIndex current = table->currentIndex();
        const int enterable = table->enterableRowCount();
        if (inputArray)
            table->setCurrentField(enterable, current.column() + 1, true);
        else if (enterable > 0)
            table->setCurrentField(enterable, current.isValid() ? current.column() + 1 : 1, true);
    }
}

namespace {

bool formRegistersKey(const FglForm *form, QLatin1StringView code)
{
    return std::any_of(form->registeredEvents.cbegin(), form->registeredEvents.cend(),
                       [code](const Fgl::Event &event) { return event.attribute == code; });
}

// Keeps the events of one row action that began in the input wait. Its first event goes out at once
// and disarms the form; the later ones (AFTER INSERT, AFTER DELETE) would then be refused, so they
// stay queued and go out, one per reply, with the program's next input waits.
class RowActionEvents
{
public:
    explicit RowActionEvents(FglForm *form)
        : m_form(form)
        , m_previous(form->keepActionEvents)
    {
        // Outside the input wait the flag keeps its earlier value. The destructor restores what
        // was found, on whichever path the action returns.
        if (form->b_getch_swin)
            form->keepActionEvents = true;
    }
    ~RowActionEvents() { m_form->keepActionEvents = m_previous; }
    RowActionEvents(const RowActionEvents &) = delete;
    RowActionEvents &operator=(const RowActionEvents &) = delete;

private:
    FglForm *m_form;
    bool m_previous;
};

} // namespace

// A registered key leaves the insertion to the program: three events go out in order and no table
// is touched here. Otherwise the tables insert the row themselves before AFTER INSERT is sent.
void ArrayNavigator::insertRowAction()
{
    // Must exist before the first fieldEvent, which disarms the form; built later, it would no
    // longer see the input wait.
    const RowActionEvents keep(m_form);
    if (formRegistersKey(m_form, insertKeyCode)) {
        m_form->fieldEvent(rowEvent(Fgl::BeforeInsert));
        m_form->fieldEvent(rowEvent(Fgl::InputArrayRowAction, insertKeyCode));
        m_form->fieldEvent(rowEvent(Fgl::AfterInsert));
        return;
    }
    for (TableView *table : formTables())
        table->insertRow();
    m_form->fieldEvent(rowEvent(Fgl::AfterInsert));
}

void ArrayNavigator::deleteRowAction()
{
    const RowActionEvents keep(m_form);
    // Sent ahead of the choice below, so in both cases it precedes the removal of the row.
    m_form->fieldEvent(rowEvent(Fgl::BeforeDelete));
    if (formRegistersKey(m_form, deleteKeyCode)) {
        m_form->fieldEvent(rowEvent(Fgl::InputArrayRowAction, deleteKeyCode));
        m_form->fieldEvent(rowEvent(Fgl::AfterDelete));
        return;
    }
    for (TableView *table : formTables())
        table->deleteRow();
}
