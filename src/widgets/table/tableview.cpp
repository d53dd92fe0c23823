/*
 * Sets up the table widget of a screen array, switches it between input and display mode, stores
 * the program's values and paints the grid. A value is formatted with the template editor of its
 * column's delegate and then stored in the TableModel behind the MyFilter proxy. Proxy, model and
 * delegates therefore have to be in place before values arrive: without a model a value is
 * dropped, without a LineEdit template it is stored unformatted. The open cell editor is held by a
 * guarded pointer together with its cell, and keys and focus are passed on to it.
 */
#include "widgets/table/tableview.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/values/fieldvalueformatter.h"
#include "widgets/context/dialogform.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/formwindowinfo.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tableformlink.h"
#include "widgets/table/tablegrid.h"
#include "widgets/table/tablemodel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace {

const char kTraceClass[] = "TableView";
const char kMarkupSlot[] = "markup()";
const QLatin1String kZebraGroup("NYX");
const QLatin1String kZebraKey("zebraRows");
const QLatin1String kZebraOn("1");
// Extra pixels of a row over the font's height.
constexpr int kRowPadding = 2;
// The grid pen: the palette's mid colour at half opacity.
constexpr int kGridAlpha = 128;

// Null when the column has another kind of delegate or its template is no LineEdit; callers then
// leave the text as it is.
LineEdit *templateLineEdit(const QTableView *view, int col)
{
    auto *delegate = qobject_cast<LineEditDelegate *>(view->itemDelegateForColumn(col));
    return delegate ? qobject_cast<LineEdit *>(delegate->templateEditor()) : nullptr;
}

} // namespace

TableView::TableView(QWidget *parent)
    : QTableView(parent)
    , m_form(parent)
{
    NYX::traceFunction(kTraceClass, "TableView", "QWidget *parent");
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->setFocusPolicy(Qt::NoFocus);

    setMouseTracking(true);
    setFont(QApplication::font());
    horizontalHeader()->setFont(QApplication::font());
    // The style's minimum section size would make the rows taller than the font asks for.
    const int rowHeight = QFontMetrics(font()).height() + kRowPadding;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    setDragEnabled(true);
    setAcceptDrops(true);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    setShowGrid(false);

    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    // No column is sorted until the user clicks one (sorting is the program's, see MyFilter).
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(this, &QAbstractItemView::doubleClicked, this, &TableView::accept);
    connect(this, &QAbstractItemView::entered, this, &TableView::setMousePos);
    // A header click never selects a column.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    setUpLayoutPersistence();
    // No model is set at this point, so this call reaches just the view's own switches. The model
    // learns its mode from a later call.
    setInputEnabled(false);
    setEnabled(false);
}

TableView::~TableView()
{
    // Widths dragged less than the save delay ago still reach the store.
    flushColumnWidths();
    stopPaste();
}

MyFilter *TableView::filter() const
{
    return qobject_cast<MyFilter *>(model());
}

TableModel *TableView::tableModel() const
{
    MyFilter *proxy = filter();
    return proxy ? qobject_cast<TableModel *>(proxy->sourceModel()) : nullptr;
}

DialogForm *TableView::dialogForm() const
{
    return dynamic_cast<DialogForm *>(m_form.data());
}

QWidget *TableView::getForm() const
{
    QWidget *form = m_form.data();
    // The tests bind tighter than the conditional, so one of the three succeeding is enough for
    // the parent to count as the form.
    return dialogForm() || tableFormLink(form) || formWindowInfo(form) ? form : nullptr;
}

void TableView::setInputEnabled(bool enable)
{
    NYX::traceFunction(kTraceClass, "setInputEnabled", "bool enable");
    if (enable) {
        setSortingEnabled(false);
        horizontalHeader()->setSectionsClickable(false);
        horizontalHeader()->setSortIndicatorShown(false);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::AllEditTriggers);
        // Striping is a local setting in input mode, on for the stored value "1" alone; display
        // mode stripes regardless of it.
        setAlternatingRowColors(NYX::readLocalSetting(kZebraGroup, kZebraKey) == kZebraOn);
    } else {
        // A running paste writes through the input cursor, so it ends before the table stops being
        // editable.
        stopPaste();
        setSortingEnabled(true);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setSortIndicatorShown(true);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setAlternatingRowColors(true);
    }

    TableModel *tm = tableModel();
    if (!tm)
        return;
    tm->setInputMode(enable);
    // Column -1 is Qt's way of asking for no sort column. In the other branch, ARRCOUNT 3 with a
    // page size of 10 pads to 10 rows, and ARRCOUNT 25 pads to 25.
    if (enable)
        filter()->sort(-1);
    else if (m_inputArray)
        padRows(qMax(m_arrCount, tm->pageSize()));
}

// Appends empty rows and never trims: with 4 rows and a goal of 10 it inserts 6 at position 4,
// with 12 rows it does nothing.
void TableView::padRows(int rows)
{
    TableModel *tm = tableModel();
    if (tm && tm->rowCount() < rows)
        tm->insertRows(tm->rowCount(), rows - tm->rowCount());
}

void TableView::setColumnName(int col, const QString &name)
{
    NYX::traceFunction(kTraceClass, "setColumnName", "int col, QString name");
    if (TableModel *tm = tableModel())
        tm->setColumnName(col, name);
}

QString TableView::getColumnName(int col) const
{
    NYX::traceFunction(kTraceClass, "getColumnName", "int col");
    TableModel *tm = tableModel();
    return tm ? tm->columnName(col) : QString();
}

void TableView::setColumnLabel(int col, Label *label)
{
    NYX::traceFunction(kTraceClass, "setColumnLabel", "int col, Label *label");
    if (TableModel *tm = tableModel())
        tm->setHeaderLabel(col, label);
}

Label *TableView::getColumnLabel(int col) const
{
    NYX::traceFunction(kTraceClass, "getColumnLabel", "int col");
    TableModel *tm = tableModel();
    return tm ? tm->headerLabel(col) : nullptr;
}

void TableView::setColumnDefaults(int col, int width, bool hidden)
{
    m_columnDefaults.insert(col, {width, hidden});
}

bool TableView::isReadOnlyColumn(int col) const
{
    NYX::traceFunction(kTraceClass, "isReadOnlyColumn", "int col");
    auto *delegate = qobject_cast<LineEditDelegate *>(itemDelegateForColumn(col));
    return delegate && delegate->isReadOnly();
}

// Compares the layout's default widths, not the current ones. Hidden columns are passed over, and
// a column without defaults counts as 0 and cannot win. The first of equals wins: 80, 120, 120
// chooses section 1. The header has no sections before a model is set, so an earlier call chooses
// nothing.
void TableView::stretchWidestColumn()
{
    int widest = 0;
    int chosen = -1;
    for (int section = 0; section < horizontalHeader()->count(); ++section) {
        const auto defaults = m_columnDefaults.constFind(section);
        if (defaults != m_columnDefaults.constEnd() && defaults->hidden)
            continue;
        const int width = defaults != m_columnDefaults.constEnd() ? defaults->width : 0;
        if (width > widest) {
            widest = width;
            chosen = section;
        }
    }
    if (chosen < 0)
        return;
    m_stretchColumn = chosen;
    horizontalHeader()->setSectionResizeMode(m_stretchColumn, QHeaderView::Stretch);
}

QString TableView::formatted(const QString &text, int col) const
{
    const LineEdit *edit = templateLineEdit(this, col);
    return edit ? NYX::formatFieldValue(edit->format, text, edit->sqlTypeCode(), edit->picture) : text;
}

void TableView::setText(const QString &text, int row, int col)
{
    NYX::traceFunction(kTraceClass, "setText", "QString text, int row, int col");
    TableModel *tm = tableModel();
    if (!tm)
        return;
    const QString value = formatted(text, col);
    const QModelIndex cell = model()->index(row, col);
    // With sorting enabled the value goes straight to the source model, so row and col are the
    // program's own numbers there and do not depend on the proxy's mapping.
    if (!isSortingEnabled())
        model()->setData(cell, value, Qt::DisplayRole);
    else
        tm->setData(tm->index(row, col), value, Qt::DisplayRole);

    const QModelIndex current = currentIndex();
    // The editor is touched just when it is open on the very cell written and that cell is
    // current. The slot is looked up first because invoking a missing one makes Qt print a
    // warning.
    if (m_cellEditor && current.isValid() && current == cell && m_cellEditorIndex == current &&
        m_cellEditor->metaObject()->indexOfSlot(kMarkupSlot) >= 0) {
        // The program's value is marked, so that typing replaces it.
        if (auto *edit = qobject_cast<LineEdit *>(m_cellEditor.data()))
            edit->startEntry();
        // Queued, so markup runs from the event loop and not in the middle of this call.
        QMetaObject::invokeMethod(m_cellEditor, "markup", Qt::QueuedConnection);
    }
}

void TableView::setRows(const QList<QStringList> &rows)
{
    NYX::traceFunction(kTraceClass, "setRows", "const QList<QStringList> &rows");
    TableModel *tm = tableModel();
    if (!tm)
        return;
    const int columns = tm->columnCount();
    // Templates are looked up once per column instead of once per cell. If no column has one, the
    // rows go to the model without being copied.
    QList<const LineEdit *> templates(columns, nullptr);
    bool anyFormat = false;
    for (int col = 0; col < columns; ++col) {
        templates[col] = templateLineEdit(this, col);
        anyFormat = anyFormat || templates[col];
    }
    if (!anyFormat) {
        tm->setRows(rows);
    } else {
        // The copy detaches when it is changed, so the caller's list keeps its unformatted values.
        QList<QStringList> values = rows;
        for (QStringList &row : values) {
            // A row may be shorter or longer than the table: of 3 values in a table of 5 columns,
            // 0 to 2 are formatted and the model fills the rest; surplus values are left alone, as
            // the model cuts them.
            for (int col = 0; col < qMin(columns, int(row.size())); ++col) {
                if (const LineEdit *edit = templates.at(col))
                    row[col] =
                        NYX::formatFieldValue(edit->format, row.at(col), edit->sqlTypeCode(), edit->picture);
            }
        }
        tm->setRows(values);
    }
    // The model reset has cleared the view's current cell, so the cursor is placed anew once the
    // rows are in.
    if (!tm->inputMode())
        resetCursor();
    viewport()->update();
}

void TableView::clearArrayRowsFrom(int row)
{
    TableModel *tm = tableModel();
    if (!tm)
        return;
    // The batch turns the many cell writes into one change signal; it must be closed by
    // endBatchUpdate, so nothing in between may return early.
    tm->beginBatchUpdate();
    for (int r = qMax(row, 0); r < tm->rowCount(); ++r) {
        for (int col = 0; col < tm->columnCount(); ++col) {
            // Cells already empty are skipped, which spares a format call and a write for each
            // cell of the padding rows.
            if (!tm->index(r, col).data(TableModel::RawTextRole).toString().isEmpty())
                setText(QString(), r, col);
        }
    }
    tm->endBatchUpdate();
}

void TableView::setCellEditor(QWidget *editor, const QModelIndex &index)
{
    m_cellEditor = editor;
    m_cellEditorIndex = index;
}

void TableView::playkey(QKeyEvent *event)
{
    // The event is delivered at once and stays the caller's property.
    if (m_cellEditor && event)
        QCoreApplication::sendEvent(m_cellEditor, event);
}

// The event type fixes the event's class, which is what makes the casts valid. The handlers are
// called directly and not through sendEvent, so event filters do not see the event. Types other
// than the four drag types are marked ignored.
void TableView::forwardDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent *>(event));
        break;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent *>(event));
        break;
    case QEvent::DragLeave:
        QTableView::dragLeaveEvent(static_cast<QDragLeaveEvent *>(event));
        break;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent *>(event));
        break;
    default:
        event->ignore();
        break;
    }
}

// Qt's own grid is switched off in the constructor; these lines are drawn over the finished cells.
// They can go on below the last row, which Qt's grid would not do.
void TableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    TableModel *tm = tableModel();
    if (!tm)
        return;
    const int rows = model()->rowCount();
    // An INPUT ARRAY in display mode shows a full page of lines: 4 rows with a page size of 10
    // give 10 lines, the last 6 without a row behind them.
    int lines = rows;
    if (!tm->inputMode() && m_inputArray && rows < tm->pageSize())
        lines = tm->pageSize();
    const int cols = model()->columnCount();
    if (lines <= 0 || cols <= 0)
        return;

    const QHeaderView *header = horizontalHeader();
    // The right edge of the visible columns ends the row lines, so none run into the empty area
    // beside them. The maximum is taken because moved columns need not lie in logical order.
    int right = 0;
    for (int col = 0; col < cols; ++col) {
        if (!header->isSectionHidden(col))
            right = qMax(right, header->sectionViewportPosition(col) + header->sectionSize(col));
    }

    QColor gridColor = palette().color(QPalette::Mid);
    gridColor.setAlpha(kGridAlpha);
    QPainter painter(viewport());

    const int width = viewport()->width();
    const int height = viewport()->height();
    int lastY = -1;
    const QList<int> rowLines = tableGridRowLines(
        lines, rows, rowAt(0), verticalHeader()->defaultSectionSize(), height,
        [this](int row) { return rowViewportPosition(row) + rowHeight(row) - 1; }, &lastY);
    // The lines are one pixel wide, so they are filled as one-pixel rectangles: the raster engine blends
    // a translucent rectangle many times faster than it strokes a translucent line of the same pixels.
    const int xEnd = qMin(right - 1, width);
    for (int y : rowLines)
        painter.fillRect(QRect(0, y, xEnd + 1, 1), gridColor);

    // If lastY is still -1, the rectangles below have height 0 and no column line appears.
    const int bottom = qMin(lastY, height);
    // Walks in visual order because the break below needs x to grow from column to column; in a
    // left-to-right layout logical order would not ensure that once columns are moved.
    for (int visual = 0; visual < cols; ++visual) {
        const int col = header->logicalIndex(visual);
        if (header->isSectionHidden(col))
            continue;
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
        // This column's edge is scrolled out to the left; later columns may still be in view, so
        // the loop goes on.
        if (x < 0)
            continue;
        if (x > width)
            break;
        painter.fillRect(QRect(x, 0, 1, bottom + 1), gridColor);
    }
}

QSize TableView::sizeHint() const
{
    NYX::traceFunction(kTraceClass, "sizeHint", " const");
    TableModel *tm = tableModel();
    if (!tm)
        return QSize(0, 0);
    int height = horizontalHeader()->height();
    // A row the model does not have adds 0, as the header has no section for it; the hint covers a
    // whole page once that many rows exist.
    for (int row = 0; row < tm->pageSize(); ++row)
        height += rowHeight(row);
    // The vertical header counts although it is hidden.
    int width = verticalHeader()->width();
    for (int col = 0; col < model()->columnCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        // The stretched column counts with its default width: its current width follows the
        // table's size, so using it would make the hint depend on the size it is meant to suggest.
        width += col == m_stretchColumn ? m_columnDefaults.value(col).width : columnWidth(col);
    }
    // Room for a scroll bar is kept even while the bar is not showing, so the hint does not change
    // when it appears.
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += horizontalScrollBar()->sizeHint().height();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += verticalScrollBar()->sizeHint().width();
    return QSize(width + 2 * frameWidth(), height + 2 * frameWidth());
}

void TableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The original reason is passed on, so the editor can still tell a Tab from a click.
    if (m_cellEditor && m_cellEditor->isVisible())
        m_cellEditor->setFocus(event->reason());
}

void TableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Acts just when the table becomes enabled after being scrolled by wheel while disabled;
    // otherwise enabling leaves the scroll position alone.
    if (event->type() != QEvent::EnabledChange || !isEnabled() || !m_wheelScrolled)
        return;
    m_wheelScrolled = false;
    // A leftover part of a wheel step must not count towards the next scrolling; it is dropped
    // even when there is no current cell to scroll to.
    m_wheelRemainder = 0;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}
