// Clipboard copies of a screen-array table: a cell, a column, a row, the whole table; and the texts
// that name a cell.

#include "widgets/table/tableview.h"

#include "widgets/fields/label.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

void toClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Appends a cell without its double quotes and line feeds (most cells hold neither and go as they are).
void appendCleanedForTable(QString &text, const QString &cell)
{
    if (!cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))) {
        text += cell;
        return;
    }
    QString cleaned = cell;
    cleaned.remove(QLatin1Char('"'));
    cleaned.remove(QLatin1Char('\n'));
    text += cleaned;
}

} // namespace

QString TableView::cellCopyText(const QModelIndex &index) const
{
    const QVariant raw = index.data(TableModel::RawTextRole);
    if (raw.isValid() && !raw.isNull())
        return raw.toString();
    return index.data(Qt::DisplayRole).toString();
}

QStringList TableView::cellReference(const QModelIndex &index) const
{
    if (!index.isValid())
        return {m_tableName, QStringLiteral("0"), QString()};
    const MyFilter *proxy = filter();
    const int row = proxy && index.model() == proxy ? proxy->mapToSource(index).row() : index.row();
    return {m_tableName, QString::number(row + 1), getColumnName(index.column())};
}

QString TableView::cellDescription(const QModelIndex &index) const
{
    const Label *label = getColumnLabel(index.column());
    QString column = label ? label->text().trimmed() : QString();
    if (column.isEmpty())
        column = QString::number(index.column() + 1);
    return tr("Zeile %1, Spalte %2").arg(index.row() + 1).arg(column);
}

void TableView::copyCell(const QModelIndex &cell)
{
    toClipboard(cellCopyText(cell));
}

void TableView::copyColumn(int column)
{
    const QAbstractItemModel *m = model();
    if (!m)
        return;
    QString text;
    for (int row = 0; row < m->rowCount(); ++row)
        text += cellCopyText(m->index(row, column)) + QLatin1Char('\n');
    toClipboard(text);
}

void TableView::copyRow(const QModelIndex &cell)
{
    const QAbstractItemModel *m = model();
    if (!m || !cell.isValid())
        return;
    // Empty cells at either end keep their tabs, so that the row pastes back into its own columns.
    const QHeaderView *header = horizontalHeader();
    QStringList cells;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (!isColumnHidden(col))
            cells.append(cellCopyText(m->index(cell.row(), col)));
    }
    toClipboard(cells.join(QLatin1Char('\t')));
}

void TableView::copyTable()
{
    const QAbstractItemModel *m = model();
    const TableModel *tm = tableModel();
    if (!m)
        return;
    const QHeaderView *header = horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (!isColumnHidden(col))
            columns.append(col);
    }
    QStringList headers;
    for (int col : columns) {
        const Label *label = getColumnLabel(col);
        headers.append(label ? label->text() : QString());
    }
    QString text = headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    const MyFilter *proxy = filter();
    const int rows = m->rowCount();
    text.reserve(text.size() + qsizetype(rows) * columns.size() * 8);
    for (int row = 0; row < rows; ++row) {
        // The stored texts (what cellCopyText gives for the table model) are read from the model behind
        // the proxy, one row mapping per row.
        const int sourceRow = tm && proxy ? proxy->mapToSource(m->index(row, 0)).row() : -1;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            appendCleanedForTable(text, sourceRow >= 0 ? tm->cellText(sourceRow, columns.at(i))
                                                       : cellCopyText(m->index(row, columns.at(i))));
        }
        text += QLatin1Char('\n');
    }
    toClipboard(text);
}

void TableView::dragSuccess()
{
    qDebug() << "Done";
}
