// nyx-bench: gui
//
// Screen-array tables with large arrays:
//  1. 20,000 rows x 8 columns loaded into a shown table (typed columns with formats), until the table has
//     painted: TableView::setRows (the bulk load) and, for comparison, the cell-by-cell load in one model
//     batch (remove all rows, insert, setText per cell).
//  2. 1,000,000 rows in the model, scrolled to the end: data() calls and time per full repaint, at the
//     top and at the end (they must not depend on the row count).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_table_model

#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/events/fglevent.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

// Measures a shown table around a model that counts how often it is read. Each load starts its
// clock on a finished, visible table and stops it after settle(), so layout and painting are part
// of the time. The load comparison builds a new Table for every measurement, while the scroll
// benchmark keeps a single one and hands it to measurePaint twice, before and after scrolling. The
// row data is generated before the clocks start.
constexpr int kColumns = 8;
constexpr int kLoadRows = 20000;
constexpr int kHugeRows = 1000000;
constexpr int kRuns = 5;
constexpr int kPaints = 20;

// The order of the fields gives the column numbers, so it has to match the order of the values in
// orderRows, and their number has to match kColumns. In the attribute &amp; stands for a plain &,
// so the delegate of betrag sees the format ---,---,--&.&&.
const char kTableXml[] = R"X(<Table tabName="s_auftrag" pageSize="15">
<FormField colName="nr" sqlType="INTEGER"><Edit width="8"/></FormField>
<FormField colName="kunde" sqlType="CHAR(30)"><Edit width="20"/></FormField>
<FormField colName="ort" sqlType="CHAR(20)"><Edit width="12"/></FormField>
<FormField colName="datum" sqlType="DATE"><Edit width="10"/></FormField>
<FormField colName="betrag" sqlType="DECIMAL(12,2)"><Edit width="12" format="---,---,--&amp;.&amp;&amp;"/></FormField>
<FormField colName="menge" sqlType="SMALLINT"><Edit width="6"/></FormField>
<FormField colName="status" sqlType="CHAR(10)"><Edit width="8"/></FormField>
<FormField colName="text" sqlType="CHAR(60)"><Edit width="30"/></FormField>
</Table>)X";

// The model counts its data() calls.
class CountingModel : public TableModel
{
public:
    using TableModel::TableModel;
    // Mutable because data() is const. measurePaint sets it back to 0 before its paints, so reads
    // made while loading or scrolling do not count.
    mutable qint64 calls = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++calls;
        return TableModel::data(index, role);
    }
};

struct Table
{
    // The form is a member and parent of model, proxy and view, so all of them go when the Table
    // leaves its scope.
    QWidget form;
    QDomDocument document;
    CountingModel *model = nullptr;
    MyFilter *proxy = nullptr;
    TableView *view = nullptr;

    Table()
    {
        document.setContent(QByteArray(kTableXml));
        // QDomDocument drops text that is only white space by default, so the line breaks between
        // the fields add no nodes and k serves as both node index and column number.
        const QDomNodeList columns = document.documentElement().childNodes();
        model = new CountingModel(15, kColumns, &form);
        view = new TableView(&form);
        proxy = new MyFilter(&form);
        proxy->setSourceModel(model);
        view->setModel(proxy);
        model->setTableView(view);
        // Has to follow setModel, because setModel gives the view a new selection model and a
        // connection to an earlier one would no longer report the current cell.
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         &TableView::fieldChanged);
        for (int k = 0; k < columns.count(); ++k) {
            const QDomElement column = columns.at(k).toElement();
            view->setColumnName(k, column.attribute(QStringLiteral("colName")));
            auto *delegate = new LineEditDelegate(column, view);
            delegate->setForm(&form);
            delegate->setColumn(k);
            // The view does not take ownership of a delegate set this way; the delegate is deleted
            // because the view was passed as its parent.
            view->setItemDelegateForColumn(k, delegate);
            view->horizontalHeader()->resizeSection(k, 110);
        }
        view->setInputEnabled(false);
        view->setEnabled(true);
        view->setGeometry(0, 0, 1000, 700);
        form.resize(1000, 700);
        form.show();
        // Handles the events of the first show here, so that their cost does not fall into the
        // caller's timing.
        QCoreApplication::processEvents();
    }

    // Lets the table lay out and paint what the load changed.
    void settle()
    {
        // The pending layout and update events are handled first; repaint() then paints at once
        // instead of queueing, so on return the new content has been drawn.
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    }
};

QList<QStringList> orderRows(int count)
{
    static const QStringList cities = {"Bremen", "Hamburg", "Luzern", "Graz", "Basel", "Linz"};
    static const QStringList states = {"ok", "offen", "pending", "error", "geliefert"};
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Row 5 becomes 100005, Kunde 5 GmbH, Linz, 6.6.2024, 35.05, 5, ok, Position 5 der
        // Bestellung. Days stop at 28, so each combination with a month is a valid date. The cents
        // are padded to two digits.
        rows.append({QString::number(100000 + i), QStringLiteral("Kunde %1 GmbH").arg(i % 4000),
                     cities.at(i % cities.size()),
                     QStringLiteral("%1.%2.2024").arg(1 + i % 28).arg(1 + i % 12),
                     QStringLiteral("%1.%2").arg(i * 7 % 100000).arg(i % 100, 2, 10, QLatin1Char('0')),
                     QString::number(i % 500), states.at(i % states.size()),
                     QStringLiteral("Position %1 der Bestellung").arg(i)});
    }
    return rows;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // With five runs this is index 2, the third smallest.
    return values.at(values.size() / 2);
}

void benchLoad()
{
    const QList<QStringList> rows = orderRows(kLoadRows);
    QList<double> bulk;
    QList<double> cellwise;
    for (int run = 0; run < kRuns; ++run) {
        {
            // Each variant has its own block, so its table is destroyed before the next one is
            // built and neither starts with rows left by the other.
            Table table;
            QElapsedTimer timer;
            timer.start();
            table.view->setRows(rows);
            table.settle();
            bulk.append(timer.nsecsElapsed() / 1e6);
        }
        {
            Table table;
            QElapsedTimer timer;
            timer.start();
            // The constructor made 15 rows. Without removing them the table would end up with
            // 20,015 rows instead of 20,000.
            table.model->removeRows(0, table.model->rowCount());
            // The batch encloses the insert and all 160,000 setText calls and must be closed by
            // endBatchUpdate before the table settles.
            table.model->beginBatchUpdate();
            table.model->insertRows(0, int(rows.size()));
            for (int row = 0; row < rows.size(); ++row) {
                for (int col = 0; col < kColumns; ++col)
                    table.view->setText(rows.at(row).at(col), row, col);
            }
            table.model->endBatchUpdate();
            table.view->resetCursor();
            table.settle();
            cellwise.append(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("load %d rows x %d columns, setRows -> painted:        median %.1f ms (min %.1f)\n",
                kLoadRows, kColumns, median(bulk), *std::min_element(bulk.begin(), bulk.end()));
    std::printf("load %d rows x %d columns, setText per cell in batch: median %.1f ms (min %.1f)\n",
                kLoadRows, kColumns, median(cellwise), *std::min_element(cellwise.begin(), cellwise.end()));
}

void measurePaint(Table &table, const char *where)
{
    TableView *view = table.view;
    const int firstRow = view->rowAt(0);
    // rowAt returns -1 where no row lies, which happens when the rows end above the lower edge;
    // the last model row is used then.
    int lastRow = view->rowAt(view->viewport()->height() - 1);
    if (lastRow < 0)
        lastRow = table.model->rowCount() - 1;
    // Rows that are only partly visible count in full. Rows 0 to 27, for example, make 28 * 8 =
    // 224 cells.
    const int visibleCells = (lastRow - firstRow + 1) * kColumns;
    // Painted into an image: the cost of the table's painting without the window system's flush.
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    table.model->calls = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kPaints; ++i)
        view->viewport()->render(&image);
    const double perPaint = timer.nsecsElapsed() / 1e6 / kPaints;
    // With 224 visible cells, 4,480 calls over 20 paints are 224 per paint, printed as 1.0 per
    // cell.
    const double callsPerPaint = double(table.model->calls) / kPaints;
    std::printf("1,000,000 rows, %-6s rows %d..%d: %.0f data() calls per paint for %d visible cells "
                "(%.1f per cell), %.2f ms per paint\n",
                where, firstRow, lastRow, callsPerPaint, visibleCells, callsPerPaint / visibleCells,
                perPaint);
}

void benchHugeScroll()
{
    // QString shares its data between copies, so the eight million cells refer to only 1,000 texts
    // and the memory goes into the lists. Row 999, column 1 takes entry (999 + 7) % 1000 = 6.
    QStringList pool;
    for (int i = 0; i < 1000; ++i)
        pool.append(QStringLiteral("Wert %1").arg(i));
    QList<QStringList> rows;
    rows.reserve(kHugeRows);
    for (int i = 0; i < kHugeRows; ++i) {
        QStringList row;
        row.reserve(kColumns);
        for (int col = 0; col < kColumns; ++col)
            row.append(col == 0 ? pool.at(i % pool.size()) : pool.at((i + col * 7) % pool.size()));
        rows.append(row);
    }

    Table table;
    QElapsedTimer timer;
    timer.start();
    // Goes to the model directly, unlike benchLoad, which loads through the view.
    table.model->setRows(rows);
    table.settle();
    std::printf("1,000,000 rows into the model (TableModel::setRows) -> painted: %.1f ms\n",
                timer.nsecsElapsed() / 1e6);
    measurePaint(table, "top");

    timer.restart();
    table.view->scrollToBottom();
    table.settle();
    std::printf("1,000,000 rows, scroll to the end -> painted: %.1f ms\n", timer.nsecsElapsed() / 1e6);
    measurePaint(table, "end");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default must be set
    // before. A value already given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fgl::registerEventMetaTypes();
    benchLoad();
    benchHugeScroll();
    return 0;
}
