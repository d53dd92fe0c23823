// The array cursor of TableView: cursor values between the table and its dialog context, the row and
// field events of cursor moves, INSERT ROW and DELETE ROW, and the row limits.

#include "widgets/table/tableview.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/events/eventmatching.h"
#include "widgets/fields/cursortrace.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tableformlink.h"
#include "widgets/table/tablemodel.h"

#include <QDebug>
#include <QMouseEvent>

#include <algorithm>

#include <cstdio>

namespace {

const char kTraceClass[] = "TableView";
// The query id of the lookups of INSERT ROW and DELETE ROW: a registered event is found when it carries
// another id.
const QLatin1String kRowActionQueryId("-1");
const QLatin1String kMaxRowsMessage("Max rows reached. Insert row failed.");
const char kNoIndexMessage[] = "NO INDEX FOUND!";
const char kAcceptAction[] = "accept";

QString joinedIds(const QList<Fgl::Event> &events)
{
    QStringList ids;
    ids.reserve(events.size());
    for (const Fgl::Event &event : events)
        ids.append(event.id);
    return ids.join(QLatin1Char(','));
}

// The events announce a row to the program.
bool announcesRow(const QList<Fgl::Event> &events)
{
    return std::any_of(events.cbegin(), events.cend(),
                       [](const Fgl::Event &event) { return event.type == Fgl::BeforeRow; });
}

} // namespace

// Null when the table has no dialog form, so callers test the result before they touch the
// context.
Context *TableView::dialogContext() const
{
    DialogForm *form = dialogForm();
    return form ? form->dialogContext() : nullptr;
}

// A table whose form gives no link counts as not waiting, which sends cursor moves down the paths
// for a busy program.
bool TableView::formWaitsForInput() const
{
    const TableFormLink *link = tableFormLink(m_form.data());
    return link && link->isWaitingForInput();
}

// Tests for non-negative positions and a model, but not against the current row count.
bool TableView::isValidCell(const QModelIndex &index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

// Keeps bare row and column numbers, because a stored QModelIndex does not survive changes to the
// model. The numbers name a position in the view: after an insert, removal or sort the same cell
// value can stand for another record.
TableView::Cell TableView::cellOf(const QModelIndex &index)
{
    return {index.row(), index.column()};
}

// Turns a stored position back into an index of the model the view shows now; without a model the
// result is an invalid index.
QModelIndex TableView::indexOf(const Cell &cell) const
{
    return model() ? model()->index(cell.row, cell.column) : QModelIndex();
}

QModelIndex TableView::pendingRowIndex() const
{
    return indexOf(m_pendingRowIndex);
}

QModelIndex TableView::eventField() const
{
    return indexOf(m_eventField);
}

QModelIndex TableView::pendingEventField() const
{
    return indexOf(m_pendingEventField);
}

// Asks the form's registered events for one of the given type and appends the match to found, so
// that successive calls build a list in the order they are made. Returns false and leaves the list
// alone when there is no form or no usable match.
bool TableView::lookup(Fgl::EventType type, int column, const QString &queryId,
                       QList<Fgl::Event> *found) const
{
    DialogForm *form = dialogForm();
    if (!form)
        return false;
    Fgl::Event query;
    query.type = type;
    query.id = queryId;
    // Field events are matched by column name; row, insert and delete events go without an
    // attribute, so the column does not matter for them.
    if (type == Fgl::BeforeField || type == Fgl::AfterField)
        query.attribute = getColumnName(column);
    const std::optional<Fgl::Event> match = Fgl::findRegisteredEvent(form->currentContextEvents(), query);
    // A match that carries the id of the query itself counts as not found.
    if (!match || match->id == query.id)
        return false;
    found->append(*match);
    return true;
}

// Tells the context which line the cell is on, counted from 1. ScrLine is the row as displayed,
// ArrLine the row in the data behind the filter when sorting is allowed. Displayed row 0 that maps
// to source row 4 gives ScrLine 1 and ArrLine 5; without sorting both are 1.
void TableView::setContextLines(const QModelIndex &cell)
{
    Context *context = dialogContext();
    if (!context || !isValidCell(cell))
        return;
    int arrLine = cell.row() + 1;
    // The form needs no null test here: a context was found, and dialogContext gets it through the
    // form.
    if (dialogForm()->isSortAllowed()) {
        if (const MyFilter *proxy = filter())
            arrLine = proxy->mapToSource(cell).row() + 1;
    }
    context->refreshScreenRecordRow();
    context->setOption(ContextOption::ScrLine, cell.row() + 1);
    context->setOption(ContextOption::ArrLine, arrLine);
}

// Sends the events as one queue entry, with their ids joined by commas in list order. The entry
// has the type BeforeField whatever types were joined, so the ids are what tells them apart.
void TableView::queueJoined(const QList<Fgl::Event> &found)
{
    if (found.isEmpty())
        return;
    Fgl::Event event;
    event.type = Fgl::BeforeField;
    event.id = joinedIds(found);
    Q_EMIT addToQueue(event);
}

// Turns a cursor move into events: first those of the cell and row being left, then those of the
// ones entered, joined into one entry. If the form waits for input, the entry is emitted at once;
// if a mouse press moved the cursor while it does not wait, the entry goes to the form's queue.
// Other moves raise nothing here, so setCurrentField and setArrLine queue their own events.
void TableView::fieldChanged(const QModelIndex &current, const QModelIndex &prev)
{
    NYX::traceFunction(kTraceClass, "fieldChanged", "QModelIndex current, QModelIndex prev");
    DialogForm *form = dialogForm();
    if (!form)
        return;
    viewport()->update();

    const bool waiting = formWaitsForInput();
    // A click while the program is busy: the events wait in the form's queue for the next input wait.
    const bool deferred = !waiting && m_mousePressing;
    if (!waiting && !deferred) {
        // A suppression asked for by the caller covers one move, even when that move raises
        // nothing.
        m_sendEvents = true;
        return;
    }
    TableModel *tm = tableModel();
    // For such a click in input mode the cells travel inside the queued event, and
    // recordEventField stores them later. Until then m_eventField and the pending count still
    // belong to the earlier events and must not be overwritten.
    const bool deferredInput = deferred && tm && tm->inputMode();
    if (!deferredInput)
        m_pendingEventCount = 0;

    // Differs from rowsDiffer in that a previous index that is no valid cell also counts as a
    // change of row.
    const bool rowChanged = !isValidCell(prev) || prev.row() != current.row();
    const bool rowsDiffer = prev.row() != current.row();

    // Entering the last row of an INPUT ARRAY gives the user a spare row to go on with.
    if (m_inputArray && !m_noNewLines && rowChanged && tm && tm->rowCount() == current.row() + 1 &&
        current.row() + 1 < m_maxArrSize) {
        // With 3 rows, the cursor on row 2 and a maximum of 10, a row is added at position 3 and
        // the count becomes 4. With a maximum of 3 the test 3 < 3 fails and the array stays as it
        // is.
        tm->insertRows(current.row() + 1, 1);
        if (NYX::keyTraceEnabled()) {
            std::fprintf(stderr, "ARRAY-GROW: spare row appended after row=%d -> rowCount=%d (max=%d)\n",
                         current.row(), tm->rowCount(), m_maxArrSize);
            std::fflush(stderr);
        }
    }

    if (cursorTraceEnabled() && rowsDiffer) {
        std::fprintf(stderr, "ROWTRACE %s: row %d -> %d  ignoreFocus=%d sendevents=%d  (row events %s)\n",
                     qPrintable(accessibleName()), prev.row(), current.row(), m_ignoreFocus ? 1 : 0,
                     m_sendEvents ? 1 : 0, m_ignoreFocus ? "SUPPRESSED" : "sent");
        std::fflush(stderr);
    }

    QList<Fgl::Event> leaving;
    if (prev.column() >= 0 && m_sendEvents && !m_ignoreFocus)
        lookup(Fgl::AfterField, prev.column(), QString(), &leaving);
    // m_sendEvents is not tested here as it is for AFTER FIELD. An event found without it is not
    // queued below, but it still makes the context show the row being left.
    if (rowsDiffer && prev.row() >= 0 && !m_ignoreFocus)
        lookup(Fgl::AfterRow, prev.column(), QString(), &leaving);
    if (!leaving.isEmpty() && !deferredInput)
        m_eventField = cellOf(prev);

    QList<Fgl::Event> entering;
    // BEFORE ROW is looked up ahead of BEFORE FIELD, and the joined ids keep that order.
    if (rowsDiffer && current.row() >= 0 && !m_ignoreFocus)
        lookup(Fgl::BeforeRow, current.column(), QString(), &entering);
    // This lookup does not depend on m_ignoreFocus, so a move with the row events suppressed can
    // still announce the field. Columns without a name are skipped, since the name is what a field
    // event is matched by.
    if (current.row() >= 0 && current.column() >= 0 && !getColumnName(current.column()).isEmpty())
        lookup(Fgl::BeforeField, current.column(), QString(), &entering);

    // While the program handles the AFTER events it sees the lines of the row being left.
    QString ids;
    if (leaving.isEmpty()) {
        m_pendingRowIndex = cellOf(current);
        setContextLines(current);
    } else {
        setContextLines(prev);
        ids = joinedIds(leaving);
    }
    if (!entering.isEmpty()) {
        if (leaving.isEmpty())
            setContextLines(current);
        if (!ids.isEmpty())
            ids += QLatin1Char(',');
        // Leaving ids "a" and "b" with an entering id "c" give "a,b,c".
        ids += joinedIds(entering);
        m_pendingRowIndex = cellOf(current);
        if (!deferredInput && current.row() >= 0) {
            if (tm && tm->inputMode() && !leaving.isEmpty() && m_sendEvents && !m_suppressEvents) {
                // In input mode the event field stays on the cell being left until its events are
                // handled. With two leaving events the count is 2, and the second call of
                // batchEventConsumed moves m_eventField to the new cell.
                m_pendingEventField = cellOf(current);
                m_pendingEventCount = int(leaving.size());
            } else if (rowsDiffer || !leaving.isEmpty()) {
                m_eventField = cellOf(current);
            }
        }
    }

    // The ids may be complete and still not go out: the lookups above also serve the context lines
    // and the event field.
    const bool queued = !ids.isEmpty() && !m_suppressEvents && m_sendEvents;
    if (rowsDiffer && current.row() >= 0) {
        // A replayed auto-repeat moves on quietly; the program still has to hear of the row it ends on.
        if (m_suppressEvents)
            m_rowChangedMark = true;
        else if (queued)
            m_rowChangedMark = false;
    }
    if (queued) {
        Fgl::Event event;
        event.type = Fgl::BeforeField;
        event.id = ids;
        if (!deferred) {
            Q_EMIT addToQueue(event);
        } else {
            if (!leaving.isEmpty() && isValidCell(prev)) {
                // The number of leaving events goes along so that recordEventField can start the
                // same countdown that a direct move sets up above.
                event.count = int(leaving.size());
                event.previousCell = prev;
                event.hasCells = deferredInput;
                if (deferredInput && !entering.isEmpty() && current.row() >= 0)
                    event.currentCell = current;
            }
            form->queueEvents({event});
        }
    }

    // Both flags hold for a single move. Callers set them right before placing the cursor, and
    // leaving them set would silence the user's next move.
    m_sendEvents = true;
    m_ignoreFocus = false;
}

// Takes over the cells that fieldChanged packed into a deferred event. The cell left becomes the
// event field now; the cell entered waits until batchEventConsumed has counted off the leaving
// events.
void TableView::recordEventField(const Fgl::Event &event)
{
    // A queued index may come from a model the view no longer shows; its position would mean
    // nothing in the present one.
    if (event.previousCell.isValid() && event.previousCell.model() == model())
        m_eventField = cellOf(event.previousCell);
    if (event.currentCell.isValid()) {
        m_pendingEventField = cellOf(event.currentCell);
        m_pendingEventCount = event.count;
    }
}

// Counts off one leaving event of the current batch; the last one hands the event field over to
// the entered cell. Calls without an open batch change nothing.
void TableView::batchEventConsumed()
{
    if (m_pendingEventCount <= 0)
        return;
    if (--m_pendingEventCount == 0)
        m_eventField = m_pendingEventField;
}

void TableView::resetEventCells()
{
    m_eventField = Cell();
    m_pendingEventField = Cell();
    m_pendingEventCount = 0;
}

// Moves the cursor to a cell given by row and column counted from 1, so (3, 2) is index (2, 1).
// Events that the move will not raise through fieldChanged are queued here, before the cursor is
// placed.
void TableView::setCurrentField(int row, int col, bool sendEvents)
{
    NYX::traceFunction(kTraceClass, "setCurrentField", "int row, int col");
    TableModel *tm = tableModel();
    if (!tm)
        return;
    const QModelIndex target = model()->index(row - 1, col - 1);
    m_sendEvents = sendEvents;
    // Read before the branches below clear it: resetCursor leaves a BEFORE ROW owed, and the first
    // announcement here pays it.
    const bool owed = m_beforeRowPending;
    const QModelIndex current = currentIndex();
    const bool currentValid = isValidCell(current);
    const bool waiting = formWaitsForInput();
    const bool inputMode = tm->inputMode();
    DialogForm *form = dialogForm();

    // When the cursor already stands on the target, the selection model reports no change and
    // fieldChanged does not run, so the events have to be looked up here. The same branch serves a
    // table without a valid current cell, and an owed BEFORE ROW in input mode while the form is
    // not waiting.
    const bool announce = !currentValid || current == target || (owed && inputMode && !waiting);
    if (announce && target.column() != -1) {
        setContextLines(target);
        QList<Fgl::Event> found;
        if (owed)
            lookup(Fgl::BeforeRow, target.column(), QString(), &found);
        lookup(Fgl::BeforeField, target.column(), QString(), &found);
        // Outside input mode the row event stays owed if nothing was found, so a later call can
        // still deliver it.
        if (!found.isEmpty() || inputMode)
            m_beforeRowPending = false;
        if (form && !found.isEmpty()) {
            form->queueEvents(found);
            if (announcesRow(found))
                m_rowChangedMark = false;
        }
    } else if (currentValid && current != target && target.column() != -1 && !waiting) {
        // The form is not waiting, so fieldChanged will return early for this move; only the field
        // event is queued, and only if the caller wants events.
        setContextLines(target);
        QList<Fgl::Event> found;
        if (sendEvents && lookup(Fgl::BeforeField, target.column(), QString(), &found) && form)
            form->queueEvents(found);
    } else if (waiting && inputMode) {
        // The move itself raises the events through fieldChanged.
        m_beforeRowPending = false;
    }

    if (inputMode) {
        // In input mode just the current cell moves and the selection stays as it is; otherwise
        // the whole target row becomes the selection.
        placeCursorWithFlags(target, QItemSelectionModel::NoUpdate);
        if (form)
            form->setCurrentFocus(this);
    } else {
        placeCursorWithFlags(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Moves the cursor and makes sure the one-move flags do not outlive the call.
void TableView::placeCursor(const QModelIndex &index)
{
    const bool alreadyCurrent = currentIndex() == index;
    setCurrentIndex(index);
    // Setting the same index again emits no change, so fieldChanged cannot reset the flags and it
    // is done here.
    if (alreadyCurrent) {
        m_ignoreFocus = false;
        m_sendEvents = true;
    }
}

void TableView::placeCursorWithFlags(const QModelIndex &index, QItemSelectionModel::SelectionFlags flags)
{
    const bool alreadyCurrent = currentIndex() == index;
    if (selectionModel())
        selectionModel()->setCurrentIndex(index, flags);
    if (alreadyCurrent) {
        m_ignoreFocus = false;
        m_sendEvents = true;
    }
}

// Moves to another row and keeps the column. The line is used directly as a model row, counted
// from 0, unlike the arguments of setCurrentField. A row out of range, or no current cell to take
// the column from, leaves the cursor where it is.
void TableView::setArrLine(int line)
{
    NYX::traceFunction(kTraceClass, "setArrLine", "int line");
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    const QModelIndex target = model()->index(line, current.column());
    if (!target.isValid())
        return;
    // While the form waits, fieldChanged raises the events of this move; queueing them here too
    // would deliver them twice.
    if (!formWaitsForInput() && isValidCell(current) && current.row() != target.row()) {
        setContextLines(target);
        QList<Fgl::Event> found;
        lookup(Fgl::BeforeRow, target.column(), QString(), &found);
        if (!getColumnName(target.column()).isEmpty())
            lookup(Fgl::BeforeField, target.column(), QString(), &found);
        TableModel *tm = tableModel();
        if (tm && !tm->inputMode() && !found.isEmpty())
            m_beforeRowPending = false;
        if (DialogForm *form = dialogForm(); form && !found.isEmpty()) {
            form->queueEvents(found);
            if (announcesRow(found))
                m_rowChangedMark = false;
        }
    }
    placeCursor(target);
}

void TableView::setScrLine(int line)
{
    NYX::traceFunction(kTraceClass, "setScrLine", "int line");
    setArrLine(line);
}

// Puts the cursor on the first row, in its present column or in column 0 if there was none, and
// notes that BEFORE ROW is still owed. The event itself follows with setCurrentField or
// setArrLine.
void TableView::resetCursor()
{
    TableModel *tm = tableModel();
    if (!tm || tm->rowCount() < 1 || tm->columnCount() < 1 || !selectionModel())
        return;
    const int column = qMax(0, currentIndex().column());
    m_beforeRowPending = true;
    m_rowChangedMark = false;
    selectionModel()->setCurrentIndex(model()->index(0, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (Context *context = dialogContext()) {
        context->refreshScreenRecordRow();
        context->setOption(ContextOption::ScrLine, 1);
        context->setOption(ContextOption::ArrLine, 1);
    }
}

// Number of rows the cursor may enter, used by mouse and keyboard alike. An INPUT ARRAY without
// new lines stops at the array count but keeps one row open: of 10 rows, a count of 4 allows 4 and
// a count of 0 allows 1.
int TableView::enterableRowCount() const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (m_inputArray && m_noNewLines)
        return qMin(rows, qMax(m_arrCount, 1));
    return rows;
}

// Fits the rows to the array count. Missing rows are padded; surplus rows go only outside input
// mode and for a count above 0, so setting 0 does not empty the table.
void TableView::setArrCount(int cnt)
{
    NYX::traceFunction(kTraceClass, "setArrCount", "int cnt");
    m_arrCount = cnt;
    TableModel *tm = tableModel();
    if (!tm)
        return;
    if (tm->rowCount() < cnt) {
        padRows(cnt);
    } else if (tm->rowCount() > cnt && cnt > 0 && !tm->inputMode()) {
        // With 8 rows and a count of 5, three rows are removed from position 5 on. The cursor may
        // have stood on one of them, hence the reset.
        tm->removeRows(cnt, tm->rowCount() - cnt);
        resetCursor();
    }
}

void TableView::setMaxArrSize(int cnt)
{
    NYX::traceFunction(kTraceClass, "setMaxArrSize", "int cnt");
    m_maxArrSize = cnt;
    TableModel *tm = tableModel();
    if (!tm)
        return;
    // In input mode with both sizes set, one row is enough to start with, since fieldChanged
    // appends spare rows as the cursor goes down. Otherwise an array count of 5 asks for 5 rows,
    // and a count of 0 still for one.
    const bool oneRow = tm->inputMode() && cnt > 0 && m_arrCount > 0;
    padRows(oneRow ? 1 : qMax(m_arrCount, 1));
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (cell.isValid() && cell.row() >= enterableRowCount()) {
        // The press is consumed without reaching QTableView, so the cursor does not move onto a
        // row that cannot be entered.
        event->accept();
        return;
    }
    m_pressedCell = cell;
    // Set just around the base call, which moves the cursor; fieldChanged reads it to tell a click
    // from a move made by the program.
    m_mousePressing = true;
    QTableView::mousePressEvent(event);
    m_mousePressing = false;
}

// Corrects the target Qt chose: rows past the last enterable one are pulled back to it, and in
// input mode read-only columns are skipped within the row.
QModelIndex TableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (!target.isValid())
        return target;
    const int enterable = enterableRowCount();
    if (enterable > 0 && target.row() >= enterable)
        target = model()->index(enterable - 1, target.column());

    TableModel *tm = tableModel();
    if (!tm || !tm->inputMode() || !isReadOnlyColumn(target.column()))
        return target;
    const int columns = model()->columnCount();
    const int step = cursorAction == MoveLeft || cursorAction == MovePrevious ? -1 : 1;
    // Searches on in the direction of the move first, then back the other way. Moving left onto
    // read-only column 2 of 5 tries 1 and 0, then 3 and 4. If every other column is read-only too,
    // the target stays.
    for (const int direction : {step, -step}) {
        for (int col = target.column() + direction; col >= 0 && col < columns; col += direction) {
            if (!isReadOnlyColumn(col))
                return model()->index(target.row(), col);
        }
    }
    return target;
}

// Inserts an empty row at the cursor, corrects the context's count and sync row, and then sends
// the row events itself as one joined entry.
void TableView::insertRow()
{
    Context *context = dialogContext();
    const int count = context ? context->getOption(ContextOption::ArrCount) : 0;
    const QModelIndex current = currentIndex();
    qDebug() << current.row();
    qDebug() << current.column();
    if (current.row() == -1) {
        qDebug() << kNoIndexMessage;
        return;
    }
    // The limit is checked against the context's array count, not the model's rows, which may
    // include spare ones.
    if (count >= m_maxArrSize) {
        qWarning().noquote() << kMaxRowsMessage;
        Q_EMIT error(kMaxRowsMessage);
        return;
    }
    const int row = current.row();
    const int column = current.column();
    // The cursor's row is a row of the view; the table model needs the matching row behind the
    // filter.
    if (TableModel *tm = tableModel())
        tm->insertRows(filter()->mapToSource(current).row(), 1);
    if (context) {
        context->setOption(ContextOption::ArrCount, count + 1);
        // The sync row is counted from 1 and only ever lowered here, with 0 meaning none is set.
        // For row 4, a value of 0 or 8 becomes 5, while 3 stays.
        if (context->syncFromRow() == 0 || context->syncFromRow() > row + 1)
            context->setSyncFromRow(row + 1);
    }

    // Inserting above the current row shifts the cursor down with its old row, so it is placed
    // back on the new one. The flags keep that move from raising events of its own beside those
    // sent below.
    m_ignoreFocus = true;
    m_sendEvents = false;
    placeCursor(model()->index(row, column));

    QList<Fgl::Event> found;
    lookup(Fgl::BeforeRow, column, kRowActionQueryId, &found);
    lookup(Fgl::BeforeInsert, column, kRowActionQueryId, &found);
    lookup(Fgl::BeforeField, column, kRowActionQueryId, &found);
    queueJoined(found);
}

// Removes the cursor's row, places the cursor on the row above and sends AFTER DELETE ahead of the
// events of the row it lands on.
void TableView::deleteRow()
{
    const QModelIndex current = currentIndex();
    qDebug() << "row:" << current.row();
    if (current.row() < 0) {
        qDebug() << kNoIndexMessage;
        return;
    }
    const int row = current.row();
    const int column = current.column();
    if (Context *context = dialogContext()) {
        context->setOption(ContextOption::ArrCount, context->getOption(ContextOption::ArrCount) - 1);
        if (context->syncFromRow() == 0 || context->syncFromRow() > row + 1)
            context->setSyncFromRow(row + 1);
    }

    m_sendEvents = false;
    // The cursor is taken off the row first, so the removal does not have to move a current cell
    // by itself.
    placeCursor(QModelIndex());
    if (TableModel *tm = tableModel()) {
        // Blocks the signals this view emits, such as addToQueue; the model's own signals still
        // reach the view and keep it in step.
        const QSignalBlocker blocker(this);
        tm->removeRows(row, 1);
    }

    // Set a second time because clearing the cursor above has already used up the flag.
    m_sendEvents = false;
    // Deleting row 4 leads to row 3; deleting row 0 stays on row 0, now the following record.
    placeCursor(model()->index(row > 0 ? row - 1 : 0, column));

    QList<Fgl::Event> found;
    lookup(Fgl::AfterDelete, column, kRowActionQueryId, &found);
    lookup(Fgl::BeforeRow, column, kRowActionQueryId, &found);
    lookup(Fgl::BeforeField, column, kRowActionQueryId, &found);
    queueJoined(found);
}

// In input mode accepting means going on to the next field, with the row events of that move
// suppressed; otherwise it is reported as the action "accept".
void TableView::accept()
{
    NYX::traceFunction(kTraceClass, "accept", "");
    TableModel *tm = tableModel();
    if (tm && tm->inputMode()) {
        m_ignoreFocus = true;
        Q_EMIT nextfield();
        return;
    }
    Fgl::Event event;
    event.type = Fgl::OnAction;
    event.attribute = QString::fromLatin1(kAcceptAction);
    Q_EMIT fieldEvent(event);
}
