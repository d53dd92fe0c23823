// Pasting a clipboard grid into an INPUT ARRAY: the values are typed into the open cell editor one cell
// after the other and the cursor moves on as if the user typed, so that the program's AFTER FIELD,
// BEFORE FIELD and row logic runs for every cell. Between cells the paste waits for the program; it
// stops with a toast as soon as the program skips a value, moves the cursor elsewhere or a cell refuses
// its value.

#include "widgets/table/tableview.h"

#include "core/text/textcleaning.h"
#include "core/values/fieldvalueformatter.h"
#include "widgets/context/dialogform.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/clipboardgrid.h"
#include "widgets/table/tableformlink.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tabletoast.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int kInputArrayMode = 5;
constexpr int kDateType = 7;

// The outer widget counts as inside itself, and a null on either side gives false. isAncestorOf()
// does not look across window borders, so a separate window has to be passed as the outer widget
// itself.
bool containsWidget(const QWidget *outer, const QWidget *widget)
{
    return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

// The stop filter of a running paste: Escape, and keys or presses outside the program's windows, end it.
class PasteStop : public QObject
{
public:
    // Being a child of the table, the filter cannot outlive the table it points to.
    explicit PasteStop(TableView *table)
        : QObject(table)
        , m_table(table)
    {
    }

    // The form's dialog, the program's open prompt, or the program's current window when that is not the
    // table's form; nothing without a program.
    bool isProgramWidget(const QWidget *widget) const
    {
        const TableFormLink *form = tableFormLink(m_table->getForm());
        if (!form || !form->hasProgram() || !widget)
            return false;
        const QWidget *current = form->programCurrentForm();
        return containsWidget(form->formDialogWidget(), widget) || containsWidget(form->programPrompt(), widget) ||
               (current && current != m_table->getForm() && containsWidget(current, widget));
    }

protected:
    // Installed on the application, so it sees the events of all its windows. The paste itself
    // inserts text directly and sends no key events, and so does not stop itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched)
        // A key that is some window's shortcut never becomes a key press: its override is looked at too.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Meta:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
                // A modifier alone types nothing, so pressing one does not end the paste.
                return false;
            default:
                break;
            }
            // Covers a paste shortcut that is still held down when the steps begin.
            if (key->isAutoRepeat())
                return false;
            if (key->key() == Qt::Key_Escape) {
                // The override is taken, so that Escape arrives as a key press and is consumed there.
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return true;
                }
                stop();
                return true;
            }
            // The key is passed on in either case; inside the program's windows the paste simply
            // continues.
            if (!isProgramWidget(QApplication::focusWidget()))
                stop();
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Looks up what lies under the mouse, not the receiver of the event. A point outside
            // the application's widgets gives null, which counts as outside and stops the paste.
            if (!isProgramWidget(QApplication::widgetAt(mouse->globalPosition().toPoint())))
                stop();
        }
        return false;
    }

private:
    // The stop deletes this filter later, so the event in hand finishes with it.
    void stop() { m_table->stopPaste(TableView::tr("Einfügen abgebrochen")); }

    TableView *m_table;
};

// The key of the number an editor shows, for editors of numeric types (and formatted CHAR).
QString editorNumberKey(const LineEdit *edit, const QString &text)
{
    const int type = edit->sqlTypeCode();
    const bool numeric = (type >= 1 && type <= 6) || type == 8 || type == 16 || type == 17 ||
                         (type == 0 && !edit->format.isEmpty());
    if (!numeric)
        return QString();
    // Shown and pasted text both go through this, so two spellings of one number can compare equal
    // although the editor has reformatted it. An empty key means that there is no number to
    // compare.
    return ClipboardGrid::numberKey(NYX::normalizeNumberText(edit->format, text.trimmed(), type));
}

} // namespace

// False leaves the text to the caller's ordinary paste. True means the text has been dealt with,
// which includes the cases refused with a toast. All checks come before the first change to the
// table, so a refused grid leaves no partly filled rows; the typing itself starts later from the
// event loop.
bool TableView::pasteText(const QString &text)
{
    // Text without a tab or line break is a single value and not a grid.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return false;
    const QList<QStringList> grid = ClipboardGrid::parse(text);
    if (grid.isEmpty() || (grid.size() == 1 && grid.first().size() == 1 && grid.first().first() == text))
        return false;
    const DialogForm *form = dialogForm();
    const QModelIndex current = currentIndex();
    if (!getForm() || !form || !m_inputArray || form->currentMode() != kInputArrayMode || !current.isValid())
        return false;
    // A second paste during a running one is swallowed, so that its text does not land in the cell
    // being filled.
    if (isPasting())
        return true;

    int n = 0;
    for (const QStringList &row : grid)
        n = qMax(n, int(row.size()));
    // Positions are visual throughout, so columns the user has moved are filled in the order seen
    // on the screen.
    const QHeaderView *header = horizontalHeader();
    const int positions = header->count();
    QStringList headerKeys;
    for (int visual = 0; visual < positions; ++visual)
        headerKeys.append(ClipboardGrid::headerKey(
            model()->headerData(header->logicalIndex(visual), Qt::Horizontal, Qt::DisplayRole).toString()));

    // Is the first row a header row? Each clipboard column's candidates are the positions whose key equals
    // its own, else the one position whose key starts with it.
    QList<QList<int>> candidates(n);
    int filled = 0;
    int matched = 0;
    for (int j = 0; j < n; ++j) {
        const QString key = j < grid.first().size() ? ClipboardGrid::headerKey(grid.first().at(j)) : QString();
        if (key.isEmpty())
            continue;
        ++filled;
        for (int p = 0; p < positions; ++p) {
            if (headerKeys.at(p) == key)
                candidates[j].append(p);
        }
        // A prefix needs at least two characters and exactly one match: "na" finds "name", but
        // with "nation" also present it finds nothing.
        if (candidates.at(j).isEmpty() && key.size() >= 2) {
            QList<int> prefixed;
            for (int p = 0; p < positions; ++p) {
                if (headerKeys.at(p).startsWith(key))
                    prefixed.append(p);
            }
            if (prefixed.size() == 1)
                candidates[j] = prefixed;
        }
        if (!candidates.at(j).isEmpty())
            ++matched;
    }
    // One match is enough only when it is the sole filled cell. A single match among three filled
    // cells may be chance, and the row is treated as data.
    const bool headerRow = matched >= 2 || (matched == 1 && filled == 1);

    QList<int> columns;
    QList<QStringList> rows;
    QStringList unplaced;
    if (headerRow) {
        // The map sorts by visual position, so the cursor runs from left to right even if the
        // clipboard has its columns in another order.
        QMap<int, int> assigned; // visual position -> clipboard column
        for (int m = 0; m < n; ++m) {
            bool placed = false;
            for (int p : candidates.at(m)) {
                const int logical = header->logicalIndex(p);
                // Taken positions are passed over, so two clipboard columns with the same title
                // fill two table columns: with candidates 2 and 5, the first gets 2 and the second
                // 5.
                if (assigned.contains(p) || isColumnHidden(logical) || isReadOnlyColumn(logical))
                    continue;
                assigned.insert(p, m);
                placed = true;
                break;
            }
            if (!placed) {
                const QString name = m < grid.first().size() ? grid.first().at(m).trimmed() : QString();
                unplaced.append(name.isEmpty() ? tr("Spalte %1").arg(m + 1) : name);
            }
        }
        if (assigned.isEmpty()) {
            TableToast::error(tr("Einfügen nicht möglich: keine Spalte der Kopfzeile ist eine Eingabespalte"));
            return true;
        }
        if (grid.size() == 1) {
            TableToast::error(tr("Einfügen nicht möglich: nur eine Kopfzeile in der Zwischenablage"));
            return true;
        }
        for (auto it = assigned.cbegin(); it != assigned.cend(); ++it)
            columns.append(header->logicalIndex(it.key()));
        for (qsizetype r = 1; r < grid.size(); ++r) {
            QStringList values;
            // A short row is filled up with empty values, so that every row has one value per
            // target column.
            for (auto it = assigned.cbegin(); it != assigned.cend(); ++it)
                values.append(it.value() < grid.at(r).size() ? grid.at(r).at(it.value()) : QString());
            rows.append(values);
        }
    } else {
        // Without a header row the values go to the editable columns from the cursor rightwards;
        // hidden and read-only ones are passed over.
        for (int p = header->visualIndex(current.column()); p < positions; ++p) {
            const int logical = header->logicalIndex(p);
            if (!isColumnHidden(logical) && !isReadOnlyColumn(logical))
                columns.append(logical);
        }
        if (columns.size() < n) {
            TableToast::error(tr("Einfügen nicht möglich: %1 Spalten in der Zwischenablage, ab hier nur %2 "
                                 "Eingabespalten")
                                  .arg(n)
                                  .arg(columns.size()));
            return true;
        }
        rows = grid;
    }

    const TableModel *tm = tableModel();
    int capacity = m_maxArrSize;
    if (m_noNewLines) {
        capacity = tm ? tm->rowCount() : 0;
        if (m_inputArray)
            capacity = qMax(1, qMin(capacity, m_arrCount));
    }
    // Row numbers start at 0: from row 8, three rows need 11 places, so a list for 10 is refused
    // and the message names row 9.
    if (current.row() + rows.size() > capacity) {
        TableToast::error(tr("Einfügen nicht möglich: %1 Zeilen ab Zeile %2, die Liste fasst nur %3 Zeilen")
                              .arg(rows.size())
                              .arg(current.row() + 1)
                              .arg(capacity));
        return true;
    }
    // Only a warning: the columns that found a place are still pasted.
    if (!unplaced.isEmpty())
        TableToast::show(tr("Nicht eingefügt, keine passende Eingabespalte: %1").arg(unplaced.join(QStringLiteral(", "))),
                         TableToast::warningType, TableToast::warningMs);

    m_pasteRows = rows;
    m_pasteColumns = columns;
    m_pasteStartRow = current.row();
    m_pasteRow = 0;
    m_pasteColumn = 0;
    m_pasteRetried = false;
    m_pasteStop = new PasteStop(this);
    qApp->installEventFilter(m_pasteStop);
    startPasteSteps(current, model()->index(current.row(), columns.first()));
    return true;
}

void TableView::startPasteSteps(const QModelIndex &start, const QModelIndex &firstTarget)
{
    const QPersistentModelIndex from(start);
    const QPersistentModelIndex to(firstTarget);
    QPointer<TableView> guard(this);
    // The first step waits for the event loop, so that the event that started the paste is
    // finished. The persistent indexes follow their cells if rows are inserted or removed
    // meanwhile.
    QTimer::singleShot(0, this, [guard, from, to] {
        if (!guard)
            return;
        // The cursor is moved only if it is still where the paste began; otherwise continuePaste()
        // judges the new position.
        if (guard->isPasting() && guard->currentIndex() == from && to.isValid() && QModelIndex(to) != from) {
            guard->movePasteCursor(to);
            // A disarmed form means the program handles the move; its next input wait continues.
            if (guard->formWaitsForInput())
                guard->continuePaste();
            return;
        }
        guard->continuePaste();
    });
}

// The field call counts from 1, the model from 0: row 0, column 0 becomes 1, 1.
void TableView::movePasteCursor(const QModelIndex &target)
{
    setCurrentField(target.row() + 1, target.column() + 1, true);
}

// m_pasteColumn is a place in the list of target columns, not a table column; the list translates
// it.
QModelIndex TableView::pasteTarget() const
{
    if (!model() || m_pasteColumn >= m_pasteColumns.size())
        return QModelIndex();
    return model()->index(m_pasteStartRow + m_pasteRow, m_pasteColumns.at(m_pasteColumn));
}

// Queues the next cell instead of calling it, so a large grid does not nest one call per cell and
// events are handled in between.
void TableView::postPasteStep()
{
    if (!formWaitsForInput())
        return;
    QPointer<TableView> guard(this);
    QTimer::singleShot(0, this, [guard] {
        if (guard)
            guard->continuePaste();
    });
}

// Handles one cell per call: finds the cursor on the target or explains why it is not, inserts the
// value, and moves on. The position is kept in the members, so a call that returns early because
// the program is busy, or has a dialog or prompt open, loses nothing and the paste goes on with a
// later call.
void TableView::continuePaste()
{
    const DialogForm *form = dialogForm();
    const TableFormLink *link = tableFormLink(getForm());
    if (!isPasting() || !form || !link || !formWaitsForInput() || form->hasDialog() || link->programPrompt())
        return;
    if (form->currentMode() != kInputArrayMode) {
        stopPaste();
        return;
    }
    const QModelIndex target = pasteTarget();
    const QString where = cellDescription(target);
    const QModelIndex current = currentIndex();
    auto *edit = qobject_cast<LineEdit *>(m_cellEditor.data());

    if (current != target) {
        const QString editorKey = edit ? editorNumberKey(edit, edit->text()) : QString();
        // Tells whether the cursor still stands in the cell filled last with the pasted value in
        // it. The number comparison covers an editor that has reformatted the value.
        const bool stillShown =
            edit && QModelIndex(m_cellEditorIndex) == current &&
            (edit->text().trimmed().compare(m_lastPastedText.trimmed(), Qt::CaseInsensitive) == 0 ||
             (!editorKey.isEmpty() && editorKey == editorNumberKey(edit, m_lastPastedText)));
        // The move is tried a second time and no more; m_pasteRetried is cleared once the next
        // value has been inserted.
        if (!m_pasteRetried && m_lastPastedCell.isValid() && QModelIndex(m_lastPastedCell) == current && stillShown) {
            m_pasteRetried = true;
            movePasteCursor(target);
            postPasteStep();
            return;
        }
        // The program may jump forward within the row. With the columns 2, 4, 6, the target 2 and
        // the cursor on 6, the paste continues at 6 if the values for 2 and 4 are blank; otherwise
        // it stops at the first that is not.
        const int found = m_pasteColumns.indexOf(current.column(), m_pasteColumn + 1);
        const QStringList &values = m_pasteRows.at(m_pasteRow);
        if (current.row() != target.row() || found < 0 || found >= values.size()) {
            stopPaste(tr("Einfügen abgebrochen vor %1: das Programm hat den Cursor versetzt").arg(where));
            return;
        }
        for (int i = m_pasteColumn; i < found; ++i) {
            if (!values.at(i).trimmed().isEmpty()) {
                const QModelIndex skipped = model()->index(target.row(), m_pasteColumns.at(i));
                stopPaste(tr("Einfügen abgebrochen: das Programm hat %1 übersprungen, \"%2\" ist nicht eingefügt")
                              .arg(cellDescription(skipped), values.at(i).trimmed()));
                return;
            }
        }
        m_pasteColumn = found;
        // Goes one level deep, because the target is now the current cell.
        continuePaste();
        return;
    }

    if (!edit || QModelIndex(m_cellEditorIndex) != target || edit->isReadOnly()) {
        stopPaste(tr("Einfügen abgebrochen: %1 nimmt keinen Text an").arg(where));
        return;
    }
    QString text = NYX::cleanTextForServer(m_pasteRows.at(m_pasteRow).at(m_pasteColumn), false, false);
    // Replaced before the single characters, so that a Windows line end becomes one blank and not
    // two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
        text.replace(c, QLatin1Char(' '));
    const QString trimmed = text.trimmed();
    const bool digitsOnly = !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(),
                                                             [](QChar c) { return c.isDigit(); });
    // A date of digits alone must have 6 or 8 of them: "010224" goes on, "1224" stops the paste.
    if (edit->sqlTypeCode() == kDateType && digitsOnly && trimmed.size() != 6 && trimmed.size() != 8) {
        stopPaste(tr("Einfügen abgebrochen: \"%1\" ist kein Datum für %2").arg(text, where));
        return;
    }
    const bool masked = !edit->inputMask().isEmpty();
    // With an input mask the mask sets the length, so the limit is tested only without one.
    if (!masked && edit->maxLength() < text.size()) {
        stopPaste(tr("Einfügen abgebrochen: \"%1\" passt nicht in %2").arg(text, where));
        return;
    }
    edit->selectAll();
    edit->insert(text);
    // Reads back what the editor kept. A change of case is allowed, including upper-casing that
    // alters the length, as "ß" to "SS"; anything else means that part of the value was refused.
    if (!masked && edit->text().compare(text, Qt::CaseInsensitive) != 0 && edit->text() != text.toUpper()) {
        stopPaste(tr("Einfügen abgebrochen: \"%1\" passt nicht in %2").arg(text, where));
        return;
    }

    m_lastPastedCell = target;
    m_lastPastedText = text;
    m_pasteRetried = false;
    // The row's own length decides: a row of two values goes on to the next row after the second,
    // even if other rows have three.
    if (++m_pasteColumn >= m_pasteRows.at(m_pasteRow).size()) {
        m_pasteColumn = 0;
        ++m_pasteRow;
    }
    if (m_pasteRow >= m_pasteRows.size()) {
        // The last value stays in the open editor, and the cursor is not moved on.
        stopPaste();
        return;
    }
    TableModel *tm = tableModel();
    // The next row must exist before it can be a target. pasteText() has already checked that the
    // whole grid fits.
    if (tm && m_pasteStartRow + m_pasteRow >= tm->rowCount())
        tm->insertRows(tm->rowCount(), 1);
    const QModelIndex next = pasteTarget();
    if (!next.isValid()) {
        stopPaste(tr("Einfügen abgebrochen nach %1").arg(where));
        return;
    }
    // Leaving the cell lets the program's field logic run. If that keeps the form busy,
    // postPasteStep() queues nothing and the paste resumes at a later input wait.
    movePasteCursor(next);
    postPasteStep();
}

// Ends the paste but keeps what has been typed so far; only the remaining values are discarded. An
// empty message ends it without a toast.
void TableView::stopPaste(const QString &message)
{
    if (!isPasting())
        return;
    qApp->removeEventFilter(m_pasteStop);
    // The filter may be the caller, in the middle of its own event, so it is deleted later while
    // the member is cleared at once.
    std::exchange(m_pasteStop, nullptr)->deleteLater();
    m_pasteRows.clear();
    m_pasteColumns.clear();
    m_lastPastedCell = QPersistentModelIndex();
    m_lastPastedText.clear();
    m_pasteRetried = false;
    if (!message.isEmpty())
        TableToast::error(message);
}
