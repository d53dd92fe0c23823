/*
 * Holds a screen array's cell texts and answers the view's role queries from them, choosing
 * between text, icon, picture, colour and tooltip on each call. Colours live in separate maps
 * keyed by row or by row and column, so inserting and removing rows must shift those keys along
 * with the texts. Single writes announce themselves at once, or are gathered into one rectangle
 * between beginBatchUpdate and endBatchUpdate. Header texts and colours come from label widgets
 * the model watches, while alignment and editability are asked of the attached table view.
 */
#include "widgets/table/tablemodel.h"

#include "core/log/functiontrace.h"
#include "core/values/sqltypes.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/cellpicture.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tablecelldata.h"
#include "widgets/table/tablestatusicons.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/attributecolors.h"

#include <QBrush>
#include <QMimeData>

namespace {

const char kTraceClass[] = "TableModel";
const char kRowArguments[] = "int position, int rows, const QModelIndex &index";
const QLatin1String kTipSuffix("_tip");
// The status word whose icon marks a column without header label; it shows no text of its own.
const QLatin1String kMarkWord("x");

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A multi-line text on one line: each CR LF and each remaining line break becomes a blank, then runs of
// white space shrink to one.
QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.simplified();
}

QString colourName(const QString &name)
{
    return name.trimmed().toLower();
}

// A blank name removes the entry instead of storing an empty one. That matters for cells, because
// a stored empty name would hide the row's colour in the lookups. " Red " is stored as "red".
template<typename Key>
void storeName(QMap<Key, QString> &map, const Key &key, const QString &name)
{
    const QString stored = colourName(name);
    if (stored.isEmpty())
        map.remove(key);
    else
        map.insert(key, stored);
}

// Keys with a row at or after position move by delta; with a negative delta the keys of the removed rows
// (position .. position - delta - 1) go.
int rowOf(int key)
{
    return key;
}
int rowOf(const QPair<int, int> &key)
{
    return key.first;
}
int shifted(int key, int delta)
{
    return key + delta;
}
QPair<int, int> shifted(const QPair<int, int> &key, int delta)
{
    return {key.first + delta, key.second};
}

// Builds a new map because shifting keys in place could overwrite entries not yet visited.
// Inserting one row at 2 (delta 1) moves key 2 to 3. Removing two rows at 2 (delta -2) drops keys
// 2 and 3, and key 4, the first at or above 2 - (-2), becomes 2.
template<typename Key>
void shiftRows(QMap<Key, QString> &map, int position, int delta)
{
    if (map.isEmpty())
        return;
    QMap<Key, QString> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int row = rowOf(it.key());
        if (row < position)
            result.insert(it.key(), it.value());
        else if (delta > 0 || row >= position - delta)
            result.insert(shifted(it.key(), delta), it.value());
    }
    map.swap(result);
}

} // namespace

// The starting rows go through insertRows, so each begins as an empty list of cells. The page size
// is remembered apart from the row count, and later inserts and removals here leave it alone.
TableModel::TableModel(int rows, int columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columnCount(qMax(0, columns))
{
    NYX::traceFunction(kTraceClass, "TableModel", "int rows, int columns, QObject *parent");
    for (int row = 0; row < rows; ++row)
        insertRows(row, 1);
    m_pageSize = qMax(0, rows);
}

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    NYX::traceFunction(kTraceClass, "TableModel", "QObject *parent");
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_rowCount;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_columnCount;
}

// Rows may be shorter than the column count, since new rows start with no cells at all. Anything
// outside the stored texts therefore reads as an empty string, and callers need no range check.
QString TableModel::cellText(int row, int col) const
{
    if (row < 0 || row >= m_cells.size())
        return QString();
    const QStringList &cells = m_cells.at(row);
    return col >= 0 && col < cells.size() ? cells.at(col) : QString();
}

// A cell's own colour wins over its row's; with neither set, the map's default value gives an
// empty name.
QString TableModel::backgroundName(int row, int col) const
{
    const auto cell = m_cellBackground.constFind({row, col});
    if (cell != m_cellBackground.constEnd())
        return cell.value();
    return m_rowBackground.value(row);
}

QString TableModel::textColorName(int row, int col) const
{
    const auto cell = m_cellForeground.constFind({row, col});
    if (cell != m_cellForeground.constEnd())
        return cell.value();
    return m_rowForeground.value(row);
}

// Looks for a companion column named after this one plus the suffix: a cell under "price" takes
// its tip from "price_tip" in the same row, and "a|b" there becomes two lines. The suffix columns
// themselves get no tip, nor do unnamed columns. Case is ignored and the first match wins.
QString TableModel::cellToolTip(int row, int col) const
{
    const QString name = columnName(col);
    if (name.isEmpty() || name.endsWith(kTipSuffix, Qt::CaseInsensitive))
        return QString();
    const QString tipName = name + kTipSuffix;
    for (int tipColumn = 0; tipColumn < m_columnNames.size(); ++tipColumn) {
        if (m_columnNames.at(tipColumn).compare(tipName, Qt::CaseInsensitive) == 0)
            return cellText(row, tipColumn).trimmed().replace(QLatin1Char('|'), QLatin1Char('\n'));
    }
    return QString();
}

// The SQL type of the column's template editor decides: numbers go right, other types left.
// Without a view, a LineEditDelegate or a LineEdit template the result is invalid, which leaves
// the alignment to the view's default.
QVariant TableModel::alignment(int col) const
{
    if (!m_tableView)
        return QVariant();
    auto *delegate = qobject_cast<LineEditDelegate *>(m_tableView->itemDelegateForColumn(col));
    auto *edit = delegate ? qobject_cast<LineEdit *>(delegate->templateEditor()) : nullptr;
    if (!edit)
        return QVariant();
    switch (edit->sqlTypeCode()) {
    case NYX::SqlType::Integer:
    case NYX::SqlType::Float:
    case NYX::SqlType::Decimal:
    case NYX::SqlType::Serial:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int col = index.column();
    // Only negative positions need refusing here, because the text and colour lookups answer rows
    // and columns beyond the end with empty strings.
    if (row < 0 || col < 0)
        return QVariant();

    switch (role) {
    case Qt::BackgroundRole: {
        const QString name = backgroundName(row, col);
        return name.isEmpty() ? QVariant() : QVariant(attributeBackgroundColor(name));
    }
    case Qt::ForegroundRole: {
        const QString name = textColorName(row, col);
        if (name.isEmpty())
            return QVariant();
        // A name that yields no valid colour counts as no colour, so the view keeps its normal
        // text colour.
        const QColor color = attributeForegroundColor(name);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case TextColorNameRole: {
        const QString name = textColorName(row, col);
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    // Gives the stored text even where the display role hides it behind an icon or a picture.
    case RawTextRole:
        return cellText(row, col);
    case Qt::ToolTipRole: {
        const QString tip = cellToolTip(row, col);
        if (!tip.isEmpty())
            return tip;
        // The companion column's tip comes first. Otherwise a multi-line text is its own tip,
        // because the display role squeezes it onto one line.
        const QString text = cellText(row, col);
        return hasLineBreak(text) ? QVariant(text) : QVariant();
    }
    case Qt::DecorationRole: {
        const QString text = cellText(row, col);
        if (isTableStatusName(text))
            return tableStatusIcon(text);
        if (isImageName(text)) {
            const QPixmap picture = cellPixmap(text);
            if (!picture.isNull())
                return picture;
        }
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        return alignment(col);
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QString text = cellText(row, col);
        if (isTableStatusName(text))
            return text == kMarkWord ? QString() : text;
        // The name is hidden only if the picture really loads; otherwise it stays readable as
        // text, matching the decoration role, which then shows nothing.
        if (isImageName(text) && !cellPixmap(text).isNull())
            return QString();
        // Only the display is flattened. The edit role keeps the line breaks, so an editor that
        // loads the text and writes it back does not lose them.
        if (role == Qt::DisplayRole && hasLineBreak(text))
            return singleLine(text);
        return text;
    }
    default:
        return QVariant();
    }
}

void TableModel::growDirtyRect(int row, int col)
{
    // A bottom above the top, or a right before the left, marks the rectangle as empty; the first
    // cell then sets all four edges. Writes to (2,1) and (5,0) give rows 2 to 5 and columns 0 to
    // 1.
    if (m_dirtyBottom < m_dirtyTop || m_dirtyRight < m_dirtyLeft) {
        m_dirtyTop = m_dirtyBottom = row;
        m_dirtyLeft = m_dirtyRight = col;
        return;
    }
    m_dirtyTop = qMin(m_dirtyTop, row);
    m_dirtyBottom = qMax(m_dirtyBottom, row);
    m_dirtyLeft = qMin(m_dirtyLeft, col);
    m_dirtyRight = qMax(m_dirtyRight, col);
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    NYX::traceFunction(kTraceClass, "setData", "const QModelIndex &index, const QVariant &value, int role");
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // The index check above guarantees the row exists, but its list may still be empty or short,
    // so it is widened before the column is addressed.
    QStringList &cells = m_cells[index.row()];
    if (cells.size() < m_columnCount)
        cells.resize(m_columnCount);
    cells[index.column()] = value.toString().trimmed();
    if (m_batchDepth > 0)
        growDirtyRect(index.row(), index.column());
    else
        Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside the cells; its flags let a drop land there
    // too.
    if (!index.isValid())
        return Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_inputMode)
        return plain | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // During input a read-only column can be selected but neither edited nor used for drag and
    // drop. Outside input mode no column is editable and all take part in dragging.
    if (m_tableView && m_tableView->isReadOnlyColumn(index.column()))
        return plain;
    return plain | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TableModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

// The passed indexes are ignored: the plain text comes from the cell the view reports under the
// mouse, the cell reference from the pressed cell. The caller owns the returned object.
QMimeData *TableModel::mimeData(const QModelIndexList &indexes) const
{
    Q_UNUSED(indexes)
    auto *data = new QMimeData;
    const QModelIndex hover = m_tableView ? m_tableView->getMousePos() : QModelIndex();
    data->setText(hover.isValid() ? hover.data(Qt::DisplayRole).toString().trimmed() : QString());
    if (m_tableView && m_tableView->pressedCell().isValid())
        setCellMimeData(data, m_tableView->cellReference(m_tableView->pressedCell()));
    return data;
}

// A label with empty text falls back to its accessible name. The mark icon appears only over the
// first column, and only while that has no label. Vertical headers show the row number counted
// from 0.
QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const Label *label = orientation == Qt::Horizontal ? headerLabel(section) : nullptr;
    switch (role) {
    case Qt::DecorationRole:
        if (orientation == Qt::Horizontal && section == 0 && !label)
            return tableStatusIcon(kMarkWord);
        return QVariant();
    case Qt::ForegroundRole:
        if (label && label->headerColor().isValid())
            return QBrush(label->headerColor());
        return QVariant();
    case Qt::DisplayRole:
        if (orientation == Qt::Vertical)
            return section;
        if (label)
            return label->text().isEmpty() ? label->accessibleName() : label->text();
        return QVariant();
    default:
        return QVariant();
    }
}

// The table is flat, so a valid parent is refused, as is a position past the end; a position equal
// to the row count appends. Texts and all four colour maps must move together, or colours would
// stick to the wrong rows.
bool TableModel::insertRows(int position, int rows, const QModelIndex &index)
{
    NYX::traceFunction(kTraceClass, "insertRows", kRowArguments);
    if (index.isValid() || rows < 1 || position < 0 || position > m_rowCount)
        return false;
    m_rowCount += rows;
    beginInsertRows(QModelIndex(), position, position + rows - 1);
    m_cells.insert(position, rows, QStringList());
    shiftRows(m_cellBackground, position, rows);
    shiftRows(m_cellForeground, position, rows);
    shiftRows(m_rowBackground, position, rows);
    shiftRows(m_rowForeground, position, rows);
    endInsertRows();
    return true;
}

bool TableModel::removeRows(int position, int rows, const QModelIndex &index)
{
    NYX::traceFunction(kTraceClass, "removeRows", kRowArguments);
    if (index.isValid() || rows < 1 || position < 0 || position >= m_rowCount)
        return false;
    // A count reaching past the end is cut: removing 5 rows at 8 from 10 removes 2. The clamped
    // count must also be the one used for shifting the colours.
    rows = qMin(rows, m_rowCount - position);
    m_rowCount -= rows;
    beginRemoveRows(QModelIndex(), position, position + rows - 1);
    m_cells.remove(position, rows);
    shiftRows(m_cellBackground, position, -rows);
    shiftRows(m_cellForeground, position, -rows);
    shiftRows(m_rowBackground, position, -rows);
    shiftRows(m_rowForeground, position, -rows);
    endRemoveRows();
    return true;
}

// Replaces the whole array and drops all colours, so colours for the new rows must be set
// afterwards. With three columns, a row {"a"} is padded to three cells and a fourth value is
// discarded; an empty row stays an empty list.
void TableModel::setRows(const QList<QStringList> &rows)
{
    NYX::traceFunction(kTraceClass, "setRows", "const QList<QStringList> &rows");
    beginResetModel();
    m_cells.clear();
    m_cells.reserve(rows.size());
    for (const QStringList &values : rows) {
        QStringList cells;
        if (!values.isEmpty()) {
            cells.reserve(m_columnCount);
            for (int col = 0; col < m_columnCount; ++col)
                cells.append(col < values.size() ? values.at(col).trimmed() : QString());
        }
        m_cells.append(cells);
    }
    m_rowCount = int(rows.size());
    m_cellBackground.clear();
    m_cellForeground.clear();
    m_rowBackground.clear();
    m_rowForeground.clear();
    // The reset announced every cell already.
    m_dirtyTop = 0;
    m_dirtyBottom = -1;
    m_dirtyLeft = 0;
    m_dirtyRight = -1;
    endResetModel();
}

// Names are stored even for a cell that does not exist at the moment; only the change signal needs
// a valid index. An empty name takes back that cell's own colour, and the row's shows again.
void TableModel::setCellColors(int row, int col, const QString &background, const QString &textColor)
{
    storeName(m_cellBackground, CellKey(row, col), background);
    storeName(m_cellForeground, CellKey(row, col), textColor);
    const QModelIndex cell = index(row, col);
    if (cell.isValid())
        Q_EMIT dataChanged(cell, cell);
}

void TableModel::setRowColors(int row, const QString &background, const QString &textColor)
{
    storeName(m_rowBackground, row, background);
    storeName(m_rowForeground, row, textColor);
    if (m_columnCount > 0 && row >= 0 && row < m_rowCount)
        Q_EMIT dataChanged(index(row, 0), index(row, m_columnCount - 1));
}

void TableModel::clearArrayColors()
{
    m_cellBackground.clear();
    m_cellForeground.clear();
    m_rowBackground.clear();
    m_rowForeground.clear();
    // Limiting the signal to the colour roles tells listeners that the texts are unchanged.
    if (m_rowCount > 0 && m_columnCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
}

// Batches nest, and only the outermost call empties the rectangle, so an inner batch keeps what
// was gathered before it.
void TableModel::beginBatchUpdate()
{
    if (m_batchDepth++ == 0) {
        m_dirtyTop = 0;
        m_dirtyBottom = -1;
        m_dirtyLeft = 0;
        m_dirtyRight = -1;
    }
}

void TableModel::endBatchUpdate()
{
    // An end without a matching begin is ignored, which keeps the depth from going negative.
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0 || m_dirtyBottom < m_dirtyTop || m_dirtyRight < m_dirtyLeft)
        return;
    // Rows may have been removed since the cells were written, so the rectangle is cut to the
    // present size; if nothing remains, no signal is sent.
    const int bottom = qMin(m_dirtyBottom, m_rowCount - 1);
    const int right = qMin(m_dirtyRight, m_columnCount - 1);
    if (bottom >= m_dirtyTop && right >= m_dirtyLeft)
        Q_EMIT dataChanged(index(m_dirtyTop, m_dirtyLeft), index(bottom, right));
}

void TableModel::setTableView(TableView *view)
{
    m_tableView = view;
}

// Names can be replaced or appended at the next free position, but not set beyond it: with two
// names, column 2 is accepted and column 3 ignored. Columns must therefore be named in ascending
// order.
void TableModel::setColumnName(int col, const QString &name)
{
    if (col >= 0 && col < m_columnNames.size())
        m_columnNames[col] = name;
    else if (col == m_columnNames.size())
        m_columnNames.append(name);
}

QString TableModel::columnName(int col) const
{
    return col >= 0 && col < m_columnNames.size() ? m_columnNames.at(col) : QString();
}

void TableModel::setHeaderLabel(int col, Label *label)
{
    // The previous label's connections have to go first, or it could still rename this column
    // after being replaced.
    for (const QMetaObject::Connection &connection : m_headerLabelConnections.take(col))
        disconnect(connection);
    m_headerLabels.insert(col, label);
    setHeaderLabelName(col, label ? label->objectName() : QString());
    if (!label)
        return;
    // The label's name is held as a copy that follows renames and is emptied when the label dies.
    // The destroyed handler uses only the column number, since the label is no longer usable by
    // then.
    m_headerLabelConnections.insert(
        col, {connect(label, &Label::headerColorChanged, this,
                      [this, col] { Q_EMIT headerDataChanged(Qt::Horizontal, col, col); }),
              connect(label, &QObject::objectNameChanged, this,
                      [this, col](const QString &name) { setHeaderLabelName(col, name); }),
              connect(label, &QObject::destroyed, this, [this, col] {
                  m_headerLabelConnections.remove(col);
                  setHeaderLabelName(col, QString());
              })});
}

void TableModel::setHeaderLabelName(int col, const QString &name)
{
    if (col < 0)
        return;
    // Grows to the full column count at once where possible: with 5 columns, naming column 2 makes
    // five entries, the others empty.
    if (col >= m_headerLabelNames.size())
        m_headerLabelNames.resize(qMax(qsizetype(col) + 1, qsizetype(m_columnCount)));
    m_headerLabelNames[col] = name;
}

Label *TableModel::headerLabel(int col) const
{
    // No copy of the guard: the restore asks for every column.
    const auto label = m_headerLabels.constFind(col);
    // Null covers both a column never given a label and one whose label was set to null.
    return label != m_headerLabels.constEnd() ? label->data() : nullptr;
}
