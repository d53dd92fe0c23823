/*
 * Checks the table model's contracts: what is stored, what the roles return, which signals a
 * change sends, and how the proxy treats sorting. A typical test builds a bare TableModel on the
 * stack, attaches a QSignalSpy where notices matter, changes the model and compares the data and
 * the recorded signals. The alignment and flags tests use a TableFixture, because those answers
 * depend on the view and its column delegates. The expected colours and icons come from the same
 * theme functions that the program offers, so no pixel values are fixed here.
 */
#include "tablefixture.h"

#include "support/stderrcapture.h"
#include "widgets/fields/label.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tablestatusicons.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/attributecolors.h"

#include <QBrush>
#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

namespace {

// The order of the columns is a contract with alignment_data, which refers to them by index 0 to
// 6. A column has to be added at the end or the indexes there shift.
QString tableWithTypes()
{
    return QStringLiteral(R"X(<Table tabName="s_typen" pageSize="2">)X"
                          R"X(<FormField colName="i" sqlType="INTEGER"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="s" sqlType="SMALLINT"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="d" sqlType="DECIMAL(8,2)"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="m" sqlType="MONEY(8,2)"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="f" sqlType="FLOAT"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="c" sqlType="CHAR(4)"><Edit width="4"/></FormField>)X"
                          R"X(<FormField colName="k" sqlType="CHAR(4)"><ComboBox width="4"/></FormField>)X"
                          R"X(</Table>)X");
}

// Icons have no comparison of their own, so they are rendered at one size and brought into one
// pixel format. QImage then compares the pixels.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Here, too, the models are local to a test function, so no colour, batch or label carries over.
// The _data slots feed the slot of the same name.
class TestTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructionMakesPageSizeRows();
    void storedValuesAreTrimmed();
    void colours();
    void coloursFollowRows();
    void batches();
    void batchAnnouncesOnceCutToTable();
    void roles_data();
    void roles();
    void toolTipColumn();
    void alignment_data();
    void alignment();
    void flags();
    void headerData();
    void rowOperationsOutOfRange();
    void setRowsReplacesEverything();
    void filterRefusesColumnSorts();
};

void TestTableModel::constructionMakesPageSizeRows()
{
    TableModel model(5, 3);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.pageSize(), 5);
    QVERIFY(model.inputMode());
    // The last cell of the 5 by 3 table exists and holds no text.
    QCOMPARE(model.index(4, 2).data(TableModel::RawTextRole).toString(), QString());
}

// A stored text loses its outer blanks, so " 12 " is kept as "12". The change is announced for
// just that cell.
void TestTableModel::storedValuesAreTrimmed()
{
    TableModel model(2, 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral(" 12 ")));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("12"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 1));
    // Other roles and cells outside the table change nothing.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("x"), Qt::ToolTipRole));
    // Row 2 is outside the two rows, so index() returns an invalid index, and setData has to
    // refuse it without a signal.
    QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("x")));
    QCOMPARE(changed.size(), 1);
}

void TestTableModel::colours()
{
    TableModel model(5, 3);
    model.setRowColors(2, QStringLiteral("yellow"), QString());
    QCOMPARE(model.index(2, 1).data(Qt::BackgroundRole).value<QColor>(), attributeBackgroundColor("yellow"));
    // A missing colour is an invalid value, not a default colour, so the view goes on painting
    // with its own palette. The same holds for the empty text colour of row 2.
    QVERIFY(!model.index(1, 1).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(2, 1).data(Qt::ForegroundRole).isValid());

    // Names are stored trimmed and lower-cased; a cell's own name wins over its row's.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRowColors(3, QStringLiteral("Red "), QStringLiteral(" BLUE"));
    // Setting a row's two colours sends one signal over the whole row, from column 0 to column 2.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(3, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(3, 2));
    // " BLUE" is stored as "blue"; this role gives the name, while the foreground role below gives
    // the colour made from it.
    QCOMPARE(model.index(3, 0).data(TableModel::TextColorNameRole).toString(), QStringLiteral("blue"));
    QCOMPARE(model.index(3, 0).data(Qt::BackgroundRole).value<QColor>(), attributeBackgroundColor("red"));
    QCOMPARE(model.index(3, 0).data(Qt::ForegroundRole).value<QColor>(), attributeForegroundColor("blue"));

    // The cell's own green covers the row's red in column 1, while column 0 of the same row stays
    // red.
    model.setCellColors(3, 1, QStringLiteral("Green"), QStringLiteral("white"));
    QCOMPARE(model.index(3, 1).data(Qt::BackgroundRole).value<QColor>(), attributeBackgroundColor("green"));
    QCOMPARE(model.index(3, 1).data(TableModel::TextColorNameRole).toString(), QStringLiteral("white"));
    QCOMPARE(model.index(3, 0).data(Qt::BackgroundRole).value<QColor>(), attributeBackgroundColor("red"));

    // An empty name removes only the cell's own entry: the row colour shows again.
    model.setCellColors(3, 1, QString(), QStringLiteral("white"));
    // Background and text colour fall back separately: the background returns to the row's red
    // while the cell keeps its own white.
    QCOMPARE(model.index(3, 1).data(Qt::BackgroundRole).value<QColor>(), attributeBackgroundColor("red"));
    QCOMPARE(model.index(3, 1).data(TableModel::TextColorNameRole).toString(), QStringLiteral("white"));

    changed.clear();
    // Row and cell colours go together, with one signal that reaches the last cell (4, 2) instead
    // of one for the rows concerned.
    model.clearArrayColors();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(4, 2));
    for (int row = 0; row < 5; ++row) {
        QVERIFY(!model.index(row, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model.index(row, 1).data(TableModel::TextColorNameRole).isValid());
    }
}

// Colours belong to the row's content and not to its number, so they have to move when rows are
// inserted or removed above them.
void TestTableModel::coloursFollowRows()
{
    TableModel model(4, 2);
    model.setRowColors(0, QStringLiteral("red"), QString());
    model.setRowColors(1, QStringLiteral("green"), QString());
    model.setCellColors(2, 1, QStringLiteral("blue"), QStringLiteral("cyan"));
    // Turns a missing value into an invalid QColor, so isValid() tells "no colour" from a real
    // one.
    const auto background = [&model](int row, int col) {
        const QVariant value = model.index(row, col).data(Qt::BackgroundRole);
        return value.isValid() ? value.value<QColor>() : QColor();
    };

    // Two rows go in before row 1: red stays at 0, green moves from 1 to 3 and the cell colours
    // move from row 2 to row 4. The new rows 1 and 2 start without colours.
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(background(0, 0), attributeBackgroundColor("red"));
    QVERIFY(!background(1, 0).isValid());
    QVERIFY(!background(2, 0).isValid());
    QCOMPARE(background(3, 0), attributeBackgroundColor("green"));
    QCOMPARE(background(4, 1), attributeBackgroundColor("blue"));
    QCOMPARE(model.index(4, 1).data(TableModel::TextColorNameRole).toString(), QStringLiteral("cyan"));

    // Without row 0 and its red, green moves from 3 to 2 and blue from 4 to 3. The last check
    // makes sure that blue left nothing behind in row 4.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(!background(0, 0).isValid());
    QCOMPARE(background(2, 0), attributeBackgroundColor("green"));
    QCOMPARE(background(3, 1), attributeBackgroundColor("blue"));
    QVERIFY(!background(4, 1).isValid());
}

// A batch holds back the change signals and sends one for the area that covers them. Batches nest,
// and the outermost end does the sending.
void TestTableModel::batches()
{
    TableModel model(4, 4);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.endBatchUpdate(); // without a batch: nothing
    QCOMPARE(changed.size(), 0);

    // Two begins need two ends. The change to (1, 2) is made in the inner batch and still has to
    // count when the outer one ends.
    model.beginBatchUpdate();
    model.beginBatchUpdate();
    model.setData(model.index(1, 2), QStringLiteral("a"));
    model.endBatchUpdate();
    QCOMPARE(changed.size(), 0); // the inner end announces nothing
    model.setData(model.index(3, 0), QStringLiteral("b"));
    model.endBatchUpdate();
    QCOMPARE(changed.size(), 1);
    // The changes at (1, 2) and (3, 0) give the rectangle from (1, 0) to (3, 2). Neither corner
    // was changed itself; they come from the smallest and largest row and column.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(3, 2));
    // To Qt an empty role list means that any role may have changed.
    QVERIFY(changed.at(0).at(2).value<QList<int>>().isEmpty());

    // A batch that changed nothing announces nothing.
    changed.clear();
    model.beginBatchUpdate();
    model.endBatchUpdate();
    QCOMPARE(changed.size(), 0);
}

void TestTableModel::batchAnnouncesOnceCutToTable()
{
    TableModel model(10, 5);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.beginBatchUpdate();
    // The rows run from 2 to 7 and the columns from 1 to 3, so 50 writes add up to the area (2, 1)
    // to (7, 3).
    for (int i = 0; i < 50; ++i)
        model.setData(model.index(2 + i % 6, 1 + i % 3), QString::number(i));
    // Rows removed during the batch: the rectangle is cut to what is left.
    model.removeRows(5, 5);
    model.endBatchUpdate();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(2, 1));
    // Rows 0 to 4 are left, so the area ends at row 4. Its old last row 7 no longer exists and
    // would give an invalid index in the signal.
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(4, 3));
}

// The rows pair a stored text with what display, edit and tool tip make of it, and with whether an
// icon appears. The raw text is not listed, because it has to equal the input in each row.
void TestTableModel::roles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("decorated");

    QTest::newRow("plain") << "Meier"
                           << "Meier"
                           << "Meier"
                           << "" << false;
    // A carriage return with its line feed counts as one break and becomes one blank. The edit
    // text and the tip keep the breaks, so nothing is lost when the cell is edited.
    QTest::newRow("line breaks") << "eins\r\nzwei\ndrei"
                                 << "eins zwei drei"
                                 << "eins\r\nzwei\ndrei"
                                 << "eins\r\nzwei\ndrei" << false;
    // A lone carriage return is a break as well, and the blanks around it merge with it into a
    // single one.
    QTest::newRow("carriage return and blanks") << "a \r  b"
                                                << "a b"
                                                << "a \r  b"
                                                << "a \r  b" << false;
    // This status word gets an icon and keeps its text, unlike the mark word in the next row.
    QTest::newRow("status word") << "ok"
                                 << "ok"
                                 << "ok"
                                 << "" << true;
    QTest::newRow("mark word shows no text") << "x"
                                             << ""
                                             << ""
                                             << "" << true;
    // Status words are matched with their case, so "OK" is ordinary text.
    QTest::newRow("status word in capitals") << "OK"
                                             << "OK"
                                             << "OK"
                                             << "" << false;
    // The name of a status picture's file is not a status word and gets no icon.
    QTest::newRow("status picture file name") << "array_ok.svg"
                                              << "array_ok.svg"
                                              << "array_ok.svg"
                                              << "" << false;
    // A picture that is found replaces its name in display and edit text; a name without a
    // picture, as in the next row, stays visible as text.
    QTest::newRow("picture") << "blank.png"
                             << ""
                             << ""
                             << "" << true;
    QTest::newRow("missing picture") << "fehlt.png"
                                     << "fehlt.png"
                                     << "fehlt.png"
                                     << "" << false;
}

void TestTableModel::roles()
{
    QFETCH(QString, text);
    TableModel model(1, 1);
    model.setData(model.index(0, 0), text);
    const QModelIndex cell = model.index(0, 0);
    QFETCH(QString, display);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), display);
    QFETCH(QString, edit);
    QCOMPARE(cell.data(Qt::EditRole).toString(), edit);
    // The raw role returns the stored text even where display and edit are empty, so code that
    // needs the real value has to ask for this role.
    QCOMPARE(cell.data(TableModel::RawTextRole).toString(), text);
    QFETCH(QString, toolTip);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), toolTip);
    const QVariant decoration = cell.data(Qt::DecorationRole);
    QFETCH(bool, decorated);
    // Just the presence of an icon is checked here, not which one it is.
    QCOMPARE(decoration.isValid(), decorated);
}

// A column named like another plus "_tip" supplies the tool tips of that column. The pairing
// ignores case: "ARTIKEL_TIP" belongs to "artikel".
void TestTableModel::toolTipColumn()
{
    TableModel model(2, 4);
    model.setColumnName(0, QStringLiteral("artikel"));
    model.setColumnName(1, QStringLiteral("menge"));
    model.setColumnName(2, QStringLiteral("ARTIKEL_TIP"));
    model.setColumnName(3, QStringLiteral("menge_tip"));
    model.setData(model.index(0, 0), QStringLiteral("Schraube"));
    model.setData(model.index(0, 2), QStringLiteral("  M6 | verzinkt "));
    model.setData(model.index(0, 1), QStringLiteral("1\n2"));

    // Storing trims the tip to "M6 | verzinkt", and the bar becomes a line break. The blanks
    // beside the bar stay, which is why they appear on both sides of the break.
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("M6 \n verzinkt"));
    // An empty tip column leaves the cell's own multi-line text as its tip; tip columns have none.
    QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("1\n2"));
    QVERIFY(model.index(0, 2).data(Qt::ToolTipRole).toString().isEmpty());
    // Row 1 has neither a tip text nor a line break in its cell, so there is nothing to show.
    QVERIFY(model.index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
}

// The column numbers follow the order in tableWithTypes. INTEGER, DECIMAL and FLOAT go to the
// right; SMALLINT and MONEY stay on the left like CHAR.
void TestTableModel::alignment_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("alignment");
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("INTEGER") << 0 << right;
    QTest::newRow("SMALLINT") << 1 << left;
    QTest::newRow("DECIMAL") << 2 << right;
    QTest::newRow("MONEY") << 3 << left;
    QTest::newRow("FLOAT") << 4 << right;
    QTest::newRow("CHAR") << 5 << left;
    // 0 stands for no alignment flag at all. A missing value reads as 0 too, so this row accepts
    // either answer.
    QTest::newRow("combo box column") << 6 << 0;
}

void TestTableModel::alignment()
{
    QFETCH(int, column);
    // A fixture is needed here because the model gets the alignment by way of its view.
    TableFixture table(tableWithTypes());
    const QVariant value = table.model->index(0, column).data(Qt::TextAlignmentRole);
    QFETCH(int, alignment);
    QCOMPARE(int(value.value<Qt::Alignment>()), alignment);
    // Without a view the model has no alignment to give.
    TableModel bare(1, 1);
    QVERIFY(!bare.index(0, 0).data(Qt::TextAlignmentRole).isValid());
}

void TestTableModel::flags()
{
    TableFixture table(threeColumnTable());
    auto *delegate = qobject_cast<LineEditDelegate *>(table.view->itemDelegateForColumn(1));
    QVERIFY(delegate);
    // The read-only state belongs to the delegate of column 1, so the model has to look there when
    // it works out the flags.
    delegate->setReadOnly(true);
    const Qt::ItemFlags dragDrop = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

    table.model->setInputMode(true);
    // In input mode the read-only column loses drag and drop together with the edit flag, and
    // keeps just selection and the enabled state.
    QCOMPARE(table.model->flags(table.model->index(0, 0)), plain | Qt::ItemIsEditable | dragDrop);
    QCOMPARE(table.model->flags(table.model->index(0, 1)), plain);
    table.model->setInputMode(false);
    // Outside input mode no cell is editable, and read-only makes no difference: both columns can
    // be selected, dragged and dropped on.
    QCOMPARE(table.model->flags(table.model->index(0, 0)), plain | dragDrop);
    QCOMPARE(table.model->flags(table.model->index(0, 1)), plain | dragDrop);
    // An invalid index stands for the empty area of the view, which still takes part in drag and
    // drop.
    QCOMPARE(table.model->flags(QModelIndex()), dragDrop);
}

void TestTableModel::headerData()
{
    TableModel model(1, 3);
    // The labels are locals declared after the model, so they are destroyed before it. The model
    // must not own or delete them.
    Label plain;
    Label named;
    named.setAccessibleName(QStringLiteral("kunde.ort"));
    plain.setText(QStringLiteral("Name"));
    model.setHeaderLabel(1, &plain);
    model.setHeaderLabel(2, &named);

    // Column 0 has no label: the mark icon and no text.
    const QIcon mark = model.headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    // The icon is compared with the one for the mark word "x", which is also what a cell with that
    // text shows.
    QCOMPARE(iconImage(mark), iconImage(tableStatusIcon(QStringLiteral("x"))));
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // This label has no text, so its accessible name takes the place of the title.
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("kunde.ort"));

    QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());
    QSignalSpy headerChanged(&model, &QAbstractItemModel::headerDataChanged);
    // Colouring the label is enough: the model listens to it and announces the header section
    // itself.
    plain.setHeaderColor(QColor(Qt::red));
    QCOMPARE(headerChanged.size(), 1);
    // First and last section are both 1, so the neighbouring headers are not repainted.
    QCOMPARE(headerChanged.at(0).at(1).toInt(), 1);
    QCOMPARE(headerChanged.at(0).at(2).toInt(), 1);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));

    // A label replaced by another no longer repaints the section.
    model.setHeaderLabel(1, nullptr);
    plain.setHeaderColor(QColor(Qt::blue));
    // The count stays at 1, which shows that the model stopped listening to the label when it let
    // go of it.
    QCOMPARE(headerChanged.size(), 1);
}

void TestTableModel::rowOperationsOutOfRange()
{
    TableModel model(3, 1);
    // With three rows the valid places for an insertion are 0 to 3, where 3 appends. Row 3 is no
    // valid start for a removal, and a count of 0 is refused in both directions.
    QVERIFY(!model.insertRows(4, 1));
    QVERIFY(!model.insertRows(0, 0));
    QVERIFY(!model.removeRows(3, 1));
    QVERIFY(!model.removeRows(0, 0));
    QCOMPARE(model.rowCount(), 3);
    // A removal reaching beyond the last row removes the rows that exist, and the count stays true.
    model.setData(model.index(0, 0), QStringLiteral("bleibt"));
    // Five rows are asked for from row 1 on, but just rows 1 and 2 exist. The call succeeds and
    // leaves one row.
    QVERIFY(model.removeRows(1, 5));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("bleibt"));
    // Position 1 equals the row count, so the two rows are added at the end, and they start empty.
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(model.index(2, 0).data().toString(), QString());
}

void TestTableModel::setRowsReplacesEverything()
{
    TableModel model(3, 2);
    model.setRowColors(1, QStringLiteral("red"), QString());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The rows are uneven on purpose. The third value of row 0 has no column and is dropped, the
    // short row is filled up with empty cells, and the row without values still counts as a row.
    model.setRows({{QStringLiteral(" a "), QStringLiteral("b"), QStringLiteral("zu viel")},
                   {QStringLiteral("c")},
                   {},
                   {QStringLiteral("d"), QStringLiteral("e")}});
    // Loading resets the model once and sends no separate cell changes, so a view reads everything
    // anew.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a"));
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("e"));
    // The red of row 1 belonged to the old content and goes with it.
    QVERIFY(!model.index(1, 0).data(Qt::BackgroundRole).isValid());
    // Four rows were loaded, yet the page size keeps the 3 from the constructor; it is no limit
    // for the number of rows.
    QCOMPARE(model.pageSize(), 3);
}

// Sorting a column on the client is refused with a message, so the rows keep the order in which
// the program holds them.
void TestTableModel::filterRefusesColumnSorts()
{
    QWidget form;
    TableModel model(3, 1);
    model.setData(model.index(0, 0), QStringLiteral("c"));
    model.setData(model.index(1, 0), QStringLiteral("a"));
    model.setData(model.index(2, 0), QStringLiteral("b"));
    MyFilter proxy(&form);
    proxy.setSourceModel(&model);
    // Joins the rows as the proxy presents them. The model's order reads "cab", an ascending sort
    // would give "abc" and a descending one "cba".
    const auto order = [&proxy] {
        QString text;
        for (int row = 0; row < proxy.rowCount(); ++row)
            text += proxy.index(row, 0).data().toString();
        return text;
    };

    // The capture has to exist before the first sort, because the messages are written during the
    // calls.
    StderrCapture capture;
    // The refusal does not depend on the column: 2 does not exist in this one-column model and is
    // reported just like column 0.
    proxy.sort(2, Qt::DescendingOrder);
    proxy.sort(0);
    QCOMPARE(order(), QStringLiteral("cab"));
    QVERIFY(capture.text().contains(">>> MyFilter::sort col=2 \xE2\x80\x94 BLOCKED (client reorder desyncs "
                                    "the 4GL order; sort is server-side via F29)\n"));
    // One line for each of the two refused sorts; the same count after the sort by -1 shows that
    // this one was let through.
    QCOMPARE(capture.linesContaining("BLOCKED").size(), 2);

    // Column -1 goes to the base proxy: the model's order.
    proxy.sort(-1);
    QCOMPARE(order(), QStringLiteral("cab"));
    QCOMPARE(capture.linesContaining("BLOCKED").size(), 2);
    // Row numbers in the vertical header start at 0, whereas Qt's default header would show 1 for
    // the first row.
    QCOMPARE(proxy.headerData(0, Qt::Vertical).toInt(), 0);
}

// As with the delegate tests, the caller provides the QApplication and gets the result of qExec,
// which is 0 when the tests pass.
int runTableModelTests(int argc, char **argv)
{
    TestTableModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tablemodeltest.moc"
