#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>
#include <QStringList>

class Label;
class QMimeData;
class TableView;

// The rows of one screen array as text, with background and text colour names per cell and per row and
// the column header labels. The screen controller fills it through the view (TableView::setText, or
// TableView::setRows for a whole array) and colours it; the view works on it through a MyFilter proxy.
// Colour names are stored trimmed and in lower case, as the 4GL program sends them; a cell's own name
// wins over its row's. Rows are counted from 0. GUI thread only.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Roles beyond Qt's: the text colour name of a cell (cell first, then row) and its raw text.
    static constexpr int TextColorNameRole = Qt::UserRole + 1;
    static constexpr int RawTextRole = Qt::UserRole + 2;

    // A model of rows empty rows (made one at a time) and columns columns; the column count never
    // changes. pageSize is rows. The model starts in input mode.
    TableModel(int rows, int columns, QObject *parent = nullptr);
    explicit TableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Display and edit role: stores the value trimmed. Inside a batch only the changed rectangle grows.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows of empty cells; the colours of the rows at and after position move down with them. False for
    // a position outside 0..rowCount or fewer than 1 row.
    bool insertRows(int position, int rows, const QModelIndex &index = QModelIndex()) override;
    // The colours of removed rows go, those after them move up. A count reaching beyond the last row is
    // cut to the rows that exist; false for fewer than 1 row or a position outside the rows.
    bool removeRows(int position, int rows, const QModelIndex &index = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Drags carry plain text: the trimmed text of the cell the mouse last entered, and with a pressed cell
    // its table-cell reference (the index list is not used).
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // Replaces every row at once (one model reset): the values trimmed, each row cut or filled to the
    // column count; all colours go with the old rows. The fast way to load a whole array.
    void setRows(const QList<QStringList> &rows);

    // Colour names; an empty name removes the entry. The changed cells are announced.
    void setCellColors(int row, int col, const QString &background, const QString &textColor);
    void setRowColors(int row, const QString &background, const QString &textColor);
    void clearArrayColors();

    // Between the outermost begin and end, stored values announce one change covering the changed
    // rectangle (cut to the table) instead of one per cell. Batches nest.
    void beginBatchUpdate();
    void endBatchUpdate();
    bool inBatch() const { return m_batchDepth > 0; }

    // Set once by the form layout: the model asks the view for a column's delegate (alignment, read-only
    // columns).
    void setTableView(TableView *view);
    TableView *tableView() const { return m_tableView; }

    int pageSize() const { return m_pageSize; }
    bool inputMode() const { return m_inputMode; }
    void setInputMode(bool input) { m_inputMode = input; }

    // The field names of the columns, set through the view.
    void setColumnName(int col, const QString &name);
    QString columnName(int col) const;
    int columnNameCount() const { return int(m_columnNames.size()); }
    const QStringList &columnNames() const { return m_columnNames; }

    // The header label of a column (owned by the form; null allowed). The label's headerColorChanged
    // signal announces a header change of that section.
    void setHeaderLabel(int col, Label *label);
    Label *headerLabel(int col) const;
    // The object names of the header labels by column (empty where there is none), kept current as labels
    // are set, renamed or destroyed: a layout restore reads them all without visiting every label.
    const QStringList &headerLabelNames() const { return m_headerLabelNames; }
    // The stored text of a cell (what RawTextRole gives); empty outside the table.
    QString cellText(int row, int col) const;

private:
    using CellKey = QPair<int, int>;

    QString cellToolTip(int row, int col) const;
    QString backgroundName(int row, int col) const;
    QString textColorName(int row, int col) const;
    QVariant alignment(int col) const;
    void growDirtyRect(int row, int col);
    void setHeaderLabelName(int col, const QString &name);

    QStringList m_columnNames;
    QMap<int, QPointer<Label>> m_headerLabels;
    QStringList m_headerLabelNames;
    // Header colour, rename and destruction of each column's label.
    QMap<int, QList<QMetaObject::Connection>> m_headerLabelConnections;
    // One list per row; a row never written to holds no strings at all and reads as empty cells, so that
    // large arrays of padding rows cost little.
    QList<QStringList> m_cells;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_pageSize = 0;
    bool m_inputMode = true;
    QPointer<TableView> m_tableView;
    int m_batchDepth = 0;
    int m_dirtyTop = 0;
    int m_dirtyBottom = -1;
    int m_dirtyLeft = 0;
    int m_dirtyRight = -1;
    QMap<CellKey, QString> m_cellBackground;
    QMap<CellKey, QString> m_cellForeground;
    QMap<int, QString> m_rowBackground;
    QMap<int, QString> m_rowForeground;
};
