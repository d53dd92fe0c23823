#pragma once

#include "widgets/context/screenarray.h"
#include "widgets/events/fglevent.h"

#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class Context;
class QAction;
class QMimeData;
class QTimer;
class DialogForm;
class Label;
class MyFilter;
class TableModel;

// The widget of a screen array: DISPLAY ARRAY and INPUT ARRAY run in it. The form layout builds it over
// a MyFilter proxy and a TableModel, names its columns and gives each column a LineEditDelegate; the
// dialog context switches it between display mode and input mode; the screen controller writes its
// values and moves its cursor.
//
// The table keeps the 4GL array cursor: it reports ARRLINE and SCRLINE (1-based) to the dialog context
// and raises the row and field events of every cursor move as one event whose id joins, with ",", the
// ids of AFTER FIELD, AFTER ROW, BEFORE ROW and BEFORE FIELD found for the move; INPUT ARRAY adds the
// row insertion and deletion and keeps the cursor within ARRCOUNT and MAXARRSIZE.
//
// Its parent is its form (see tableformlink.h for what the table asks of it). Rows and columns are
// 0-based; the proxy never reorders, so a proxy row is the model row. GUI thread only.
class TableView : public QTableView, public ScreenArray
{
    Q_OBJECT

public:
    struct ColumnDefaults
    {
        int width = 0;
        bool hidden = false;
    };

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // The screen array's name (the form also makes it the object name and accessible name).
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }

    // The proxy and the model behind it; null while the view has another model.
    MyFilter *filter() const;
    TableModel *tableModel() const;

    // The owning form; null when the parent is no form window.
    QWidget *getForm() const;

    // --- Mode, columns and values -------------------------------------------------------------------

    // Input mode (INPUT ARRAY: single cells, every edit trigger, no sorting) or display mode (whole
    // rows, no editing, alternating rows). Back in display mode an INPUT ARRAY table is padded to the
    // larger of ARRCOUNT and the page size.
    void setInputEnabled(bool enable) override;

    Q_INVOKABLE void setColumnName(int col, const QString &name);
    // "" for -1 and for a column without name.
    Q_INVOKABLE QString getColumnName(int col) const;
    void setColumnLabel(int col, Label *label);
    Label *getColumnLabel(int col) const;
    // The form layout's default width and hidden flag of a column.
    void setColumnDefaults(int col, int width, bool hidden);
    ColumnDefaults columnDefaults(int col) const { return m_columnDefaults.value(col); }
    bool hasColumnDefaults(int col) const { return m_columnDefaults.contains(col); }
    // The column's delegate is a LineEditDelegate marked read-only.
    bool isReadOnlyColumn(int col) const override;
    // The widest visible column by its defaults stretches with the table.
    void stretchWidestColumn();
    int stretchColumn() const { return m_stretchColumn; }

    // One cell value from the server: formatted by the column's format and type, stored trimmed.
    Q_INVOKABLE void setText(const QString &text, int row, int col);
    // A whole array from the server in one go (each value as setText would store it); the old rows and
    // their colours go. In display mode the cursor then returns to the first row.
    void setRows(const QList<QStringList> &rows);
    // Empties every cell from the row on (from row 0 for a negative row); the rows stay.
    void clearArrayRowsFrom(int row);

    // The open cell editor and the cell it edits (set by the delegate when it makes the editor).
    QWidget *cellEditor() const { return m_cellEditor; }
    QModelIndex cellEditorIndex() const { return m_cellEditorIndex; }
    void setCellEditor(QWidget *editor, const QModelIndex &index);

    // The cell the mouse last entered.
    QModelIndex getMousePos() const { return m_hoverIndex; }
    // Drag enter, move, leave and drop events that reach the form over the table.
    void forwardDragEvent(QEvent *event);

    QSize sizeHint() const override;

    // --- Array cursor -------------------------------------------------------------------------------

    int arrayCount() const override { return m_arrCount; }
    // ARRCOUNT: pads the model up to it; outside input mode also trims the model to it (and the cursor
    // returns to the first row).
    void setArrCount(int cnt) override;
    int maxArrSize() const { return m_maxArrSize; }
    void setMaxArrSize(int cnt) override;
    bool noNewLines() const { return m_noNewLines; }
    void setNoNewLinesMode(bool on) override { m_noNewLines = on; }
    bool isInputArray() const { return m_inputArray; }
    // Set as the table joins a statement; it then owes the program nothing of an earlier one.
    void setInputArrayMode(bool on) override
    {
        m_inputArray = on;
        m_rowChangedMark = false;
        m_deferredRowChange = false;
    }
    // Set when the table joins an INPUT ARRAY statement it was not part of yet.
    bool isFreshEntry() const { return m_freshEntry; }
    void setFreshEntry(bool fresh) { m_freshEntry = fresh; }
    bool isContextInactive() const { return m_contextInactive; }
    void setContextInactive(bool inactive) override { m_contextInactive = inactive; }

    // The rows the cursor may use: all, or for an INPUT ARRAY with NONEWLINES at most ARRCOUNT (at
    // least 1).
    int enterableRowCount() const;

    // The server moves the cursor to a row (0-based) in the current column; both behave the same.
    void setArrLine(int line);
    void setScrLine(int line);
    // Moves the cursor to a cell (row and column counted from 1; 0, 0 clears it) and raises the BEFORE
    // events the move owes.
    void setCurrentField(int row, int col, bool sendEvents) override;
    // Cursor to the first row; SCRLINE and ARRLINE 1; the row's BEFORE ROW is owed again.
    void resetCursor();
    void placeCursor(const QModelIndex &index);
    void placeCursorWithFlags(const QModelIndex &index, QItemSelectionModel::SelectionFlags flags);

    // The screen controller is about to send an event with cells (a click while the program was busy).
    void recordEventField(const Fgl::Event &event);
    // One id of a multi-id event was answered from the program's cache.
    void batchEventConsumed();
    // The program waits for input again: no event is being answered, so the event cell and what was
    // pending of it go (navigation starts from the cursor again).
    void resetEventCells();

    QModelIndex pendingRowIndex() const override;
    void clearPendingRowIndex() override { m_pendingRowIndex = Cell(); }

    // The cell the event being answered refers to (row and column -1 when none); the form's next-field
    // and previous-field navigation starts from it.
    QModelIndex eventField() const;
    int eventFieldRow() const { return m_eventField.row; }
    int eventFieldColumn() const { return m_eventField.column; }
    QModelIndex pendingEventField() const;
    int pendingEventCount() const { return m_pendingEventCount; }

    // The screen controller sets both for every key it replays: true for an auto-repeat, so that the
    // cursor moves without raising events.
    bool ignoreFocus() const { return m_ignoreFocus; }
    void setIgnoreFocus(bool ignore) { m_ignoreFocus = ignore; }
    bool suppressEvents() const { return m_suppressEvents; }
    void setSuppressEvents(bool suppress) { m_suppressEvents = suppress; }
    bool sendEvents() const { return m_sendEvents; }
    bool beforeRowPending() const { return m_beforeRowPending; }

    // Set while Up or Down repeats fast in a DISPLAY ARRAY (the form's key handling writes it), so that
    // the row change is reported once when the keys stop; whoever reports it clears the flag.
    bool deferredRowChange() const { return m_deferredRowChange; }
    void setDeferredRowChange(bool deferred) { m_deferredRowChange = deferred; }
    // The cursor changed rows without telling the program (its row events were suppressed): the
    // program's next input wait in a DISPLAY ARRAY reports the row it stands on now.
    bool rowChangedMark() const { return m_rowChangedMark; }
    void clearRowChangedMark() { m_rowChangedMark = false; }

    // --- Layout persistence (tableviewlayout.cpp) ------------------------------------------------------
    // Widths, order, hidden columns and the sort arrow are kept in the form's settings group; every save
    // and restore leaves a line in settings.log. Nothing is saved before the one restore has run.

    // Restores the saved layout once (later calls do nothing) and makes the table ready to save.
    void restorePersistentSettings();
    // Shows the saved sort arrow (the rows stay in the program's order); nothing is stored or sent.
    void restoreSortOrder();
    // Writes the widths changed since the last save in one group write.
    void flushColumnWidths();
    // MD5 (hex) of "<table>|<columns>|<field or label name>|...": a saved header state is trusted only
    // while it matches.
    QString schemaSignature() const;
    bool isLayoutRestored() const { return m_layoutRestored; }
    bool isLayoutReady() const { return m_layoutReady; }
    bool isSortRestoreDeferred() const { return m_sortRestoreDeferred; }
    // The header's menu of columns and resets, opened at a global position.
    void showHeaderMenu(const QPoint &globalPos);

    // --- Copy, paste and drag (tableviewcopy.cpp, tableviewpaste.cpp, tableviewdrag.cpp) -----------------

    // The stored text of a cell, else its display text.
    Q_INVOKABLE QString cellCopyText(const QModelIndex &index) const;
    // The cell's table name, its source row + 1 and its column's field name ("0" and "" when invalid).
    QStringList cellReference(const QModelIndex &index) const;
    // "Zeile %1, Spalte %2" with the column's header text (or number).
    QString cellDescription(const QModelIndex &index) const;
    // Clipboard text holding a grid spreads over the cells of a running INPUT ARRAY, value by value
    // through the program's field logic. False when the text is no grid for this table (the editor then
    // pastes it itself).
    Q_INVOKABLE bool pasteText(const QString &text);
    // The next value of a running paste, or why it stops; the screen controller calls it whenever the
    // program waits for input again.
    Q_INVOKABLE void continuePaste();
    void stopPaste(const QString &message = QString());
    bool isPasting() const { return m_pasteStop != nullptr; }
    // The form registered ON ACTION "dragdrop"; a drop from a table of the same form is then taken.
    bool handlesDragDrop() const;
    bool acceptsDrop(const QObject *source, const QMimeData *data) const;
    bool dropCells(const QMimeData *data, const QPoint &position);
    void startCellDrag(const QPoint &pressPosition);
    QPersistentModelIndex pressedCell() const { return m_pressedCell; }

public Q_SLOTS:
    // The selection model's currentChanged: raises the events of the move.
    void fieldChanged(const QModelIndex &current, const QModelIndex &prev);
    // Double click: next field in input mode, ON ACTION "accept" otherwise.
    void accept();
    // INSERT ROW and DELETE ROW of an INPUT ARRAY.
    void insertRow();
    void deleteRow();
    void setMousePos(const QModelIndex &index) { m_hoverIndex = index; }
    // Sends the key to the open cell editor; dropped without one.
    void playkey(QKeyEvent *event);

    // Header signals and the header menu's entries.
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void saveNewSectionOrder(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void saveSortOrder(int logicalIndex, Qt::SortOrder order);
    void writeSettings(QAction *action);
    void resetSettings();
    void resetLayout();
    void resetSort();
    // Clipboard copies of a cell, a column, a row and the whole table.
    void copyCell(const QModelIndex &cell);
    void copyColumn(int column);
    void copyRow(const QModelIndex &cell);
    void copyTable();
    void dragSuccess();

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
    void addToQueue(Fgl::Event event);
    void nextfield();
    void prevfield();
    // Declared for the form's connections.
    void setArrLineSignal(int line);
    void accepted();
    // A message for the form's status line.
    void error(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The keyboard focus goes on to the open cell editor: the table itself takes no keys.
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

    // Wheel scrolling while the table is disabled (the viewport filter of the drag-and-drop code sets
    // these); enabling the table scrolls back to the current cell.
    int m_wheelRemainder = 0;
    bool m_wheelScrolled = false;

private:
    // A cell kept by row and column only: it stays where it is when rows come and go.
    struct Cell
    {
        int row = -1;
        int column = -1;
    };

    DialogForm *dialogForm() const;
    Context *dialogContext() const;
    bool formWaitsForInput() const;
    bool isValidCell(const QModelIndex &index) const;
    QModelIndex indexOf(const Cell &cell) const;
    static Cell cellOf(const QModelIndex &index);
    // The registered event of a kind (for field events: of the column's field) or nothing.
    bool lookup(Fgl::EventType type, int column, const QString &queryId, QList<Fgl::Event> *found) const;
    void setContextLines(const QModelIndex &cell);
    void queueJoined(const QList<Fgl::Event> &found);
    void padRows(int rows);
    QString formatted(const QString &text, int col) const;

    // Layout persistence.
    void setUpLayoutPersistence();
    QString settingsGroup() const;
    void saveHeaderState();
    void writeSortSettings(int logicalIndex, const QString &order);
    QString savedSortIndicator() const;
    int savedSortColumn() const;
    // group and withForm as the caller found them (settingsGroup(), a form behind the table).
    void applySortRestore(int index, const QString &indicator, const QString &group, bool withForm);
    // schemaSignature over the Label names of the columns (columnLabelNames).
    QString schemaSignature(const QStringList &labels) const;
    static QStringList columnLabelNames(const TableModel *tm);
    void showSortIndicator(int section, Qt::SortOrder order);
    bool headerEvent(QEvent *event);
    bool viewportFilterEvent(QEvent *event);
    void startPasteSteps(const QModelIndex &start, const QModelIndex &firstTarget);
    QModelIndex pasteTarget() const;
    void postPasteStep();
    void movePasteCursor(const QModelIndex &target);

    bool m_layoutRestored = false;
    bool m_layoutReady = false;
    bool m_layoutRestoring = false;
    bool m_sortRestoreDeferred = false;
    QMap<int, int> m_pendingWidths;
    QTimer *m_widthSaveTimer = nullptr;
    QList<QPointer<Label>> m_menuLabels;
    // The arrow the header shows for the stored sort (a click that stores nothing puts it back).
    int m_shownSortSection = -1;
    Qt::SortOrder m_shownSortOrder = Qt::AscendingOrder;

    // Paste and drag.
    QList<QStringList> m_pasteRows;
    QList<int> m_pasteColumns;
    int m_pasteStartRow = 0;
    int m_pasteRow = 0;
    int m_pasteColumn = 0;
    QObject *m_pasteStop = nullptr;
    QPersistentModelIndex m_lastPastedCell;
    QString m_lastPastedText;
    bool m_pasteRetried = false;
    QPoint m_pressPosition;
    bool m_dragArmed = false;

    QPointer<QWidget> m_form;
    QString m_tableName;
    QMap<int, ColumnDefaults> m_columnDefaults;
    int m_stretchColumn = -1;
    QPointer<QWidget> m_cellEditor;
    QPersistentModelIndex m_cellEditorIndex;
    QPersistentModelIndex m_hoverIndex;

    bool m_inputArray = false;
    bool m_noNewLines = false;
    bool m_contextInactive = false;
    bool m_freshEntry = false;
    int m_arrCount = 0;
    int m_maxArrSize = 1;
    bool m_ignoreFocus = false;
    bool m_sendEvents = false;
    bool m_suppressEvents = false;
    bool m_beforeRowPending = true;
    bool m_deferredRowChange = false;
    bool m_rowChangedMark = false;
    Cell m_eventField;
    Cell m_pendingEventField;
    int m_pendingEventCount = 0;
    Cell m_pendingRowIndex;
    bool m_mousePressing = false;
    QPersistentModelIndex m_pressedCell;
};
