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

QString cleanedForTable(QString text)
{
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\n'));
    return text;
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
        // The stored texts are read from the model behind the proxy, one row mapping per row.
        const int sourceRow = tm && proxy ? proxy->mapToSource(m->index(row, 0)).row() : -1;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            const QModelIndex index =
                sourceRow >= 0 ? tm->index(sourceRow, columns.at(i)) : m->index(row, columns.at(i));
            text += cleanedForTable(cellCopyText(index));
        }
        text += QLatin1Char('\n');
    }
    toClipboard(text);
}

void TableView::dragSuccess()
{
    qDebug() << "Done";
}
