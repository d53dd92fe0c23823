/*
 * Exercises the table view together with its model, filter proxy and form. Most cases build a
 * fixture from a table description, load rows or start a dialog, and then compare view properties,
 * model contents or pixels of the grabbed viewport. Grid lines are checked twice: as y positions
 * computed by tableGridRowLines, and as red lines actually painted. Pixel tests set the palette
 * and clear the selection before grabbing, because a highlighted row would hide the expected
 * colours.
 */
#include "tablefixture.h"

#include "core/settings/localsettings.h"
#include "core/values/programenvironment.h"
#include "widgets/fields/label.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablegrid.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// A grid line is the palette's mid colour at half opacity over the cell background; with a white base
// and a pure red mid colour it reads as a light red.
bool isGridPixel(const QColor &color)
{
    // Half-opaque red over white gives about (255, 127, 127), which passes; plain white fails on
    // green and blue.
    return color.red() > 200 && color.green() < 200 && color.blue() < 200;
}

// The limits leave a gap to isGridPixel: green above 240 here, below 200 there, so no pixel can
// count as both.
bool isWhite(const QColor &color)
{
    return color.red() > 240 && color.green() > 240 && color.blue() > 240;
}

void paintWithRedGrid(TableView *view)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // Display mode alternates the row colours, so both base colours must be white or every second
    // row would have another background.
    palette.setColor(QPalette::AlternateBase, Qt::white);
    palette.setColor(QPalette::Mid, Qt::red);
    view->setPalette(palette);
}

QImage viewportImage(TableView *view)
{
    // Grabbing the viewport leaves out the headers, so image coordinates equal those of
    // rowViewportPosition and visualRect.
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows whose bottom pixel row at x = 2 shows a grid line.
QList<int> gridRowsAt(const QImage &image, const QList<int> &candidates)
{
    QList<int> found;
    // Candidates below the image are dropped, but there is no lower check: callers must pass y
    // values of 0 or more.
    for (int y : candidates) {
        if (y < image.height() && isGridPixel(image.pixelColor(2, y)))
            found.append(y);
    }
    return found;
}

} // namespace

class TestTableView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void constructedDisabledInDisplayMode();
    void headerClickSelectsNoColumn();
    void modes_data();
    void modes();
    void columnsFromDescriptors();
    void stretchWidestColumn_data();
    void stretchWidestColumn();
    void sizeHintCountsStretchDefault();
    void setTextFormatsByColumn();
    void setRowsLoadsAndResetsCursor();
    void clearArrayRowsFrom_data();
    void clearArrayRowsFrom();
    void gridWalkStartsAtFirstVisibleRow_data();
    void gridWalkStartsAtFirstVisibleRow();
    void paintedGridOfScrolledTable();
    void displayModePadsInputArrayToPageSize();
    void statusIconIsPainted();
    void proxyGoesWithItsForm();
};

// Qt Test calls this before each slot and each data row. A failed comparison leaves its slot
// early, so clearing the setting here, and not at the end of modes, keeps a written value from
// reaching the next row.
void TestTableView::init()
{
    NYX::removeLocalSetting(QStringLiteral("NYX"), QStringLiteral("zebraRows"));
}

void TestTableView::constructedDisabledInDisplayMode()
{
    // No dialog is started, so these are the values the view has before any mode switch.
    TableFixture table(threeColumnTable());
    TableView *view = table.view;
    QVERIFY(!view->isEnabled());
    QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    QCOMPARE(view->horizontalHeader()->focusPolicy(), Qt::NoFocus);
    QVERIFY(view->verticalHeader()->isHidden());
    // Qt's own grid is off; the lines found by the pixel tests are painted separately.
    QVERIFY(!view->showGrid());
    QVERIFY(!view->tabKeyNavigation());
    QVERIFY(view->hasMouseTracking());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(view->verticalHeader()->defaultSectionSize(), QFontMetrics(view->font()).height() + 2);
    QCOMPARE(view->getForm(), &table.form);
    // A table whose parent is no form has none.
    TableView loose;
    QVERIFY(!loose.getForm());
}

void TestTableView::headerClickSelectsNoColumn()
{
    TableFixture table(threeColumnTable());
    table.loadRows(4);
    table.startDialog(Context::DisplayArray);
    table.show();
    // A row selected when the dialog started would make the final check fail without any header
    // click.
    table.view->clearSelection();
    QHeaderView *header = table.view->horizontalHeader();
    // A header receives its mouse events through its viewport. Five pixels into section 1 keeps
    // the click clear of the edge, where a press can grab the resize handle.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QVERIFY(table.view->selectionModel()->selectedIndexes().isEmpty());
}

void TestTableView::modes_data()
{
    QTest::addColumn<QString>("zebra");   // "NYX/zebraRows"; "absent" for none
    QTest::addColumn<bool>("inputZebra"); // alternating rows in input mode

    // A missing entry counts as off, just like "0". Display mode needs no column here because its
    // rows alternate in each of these cases.
    QTest::newRow("zebraRows absent") << "absent" << false;
    QTest::newRow("zebraRows 1") << "1" << true;
    QTest::newRow("zebraRows 0") << "0" << false;
}

void TestTableView::modes()
{
    QFETCH(QString, zebra);
    // The setting is written before the fixture exists, so it is in place when the view is built
    // as well as when the mode changes. "absent" is a marker and is not written.
    if (zebra != QLatin1String("absent"))
        NYX::writeLocalSetting(QStringLiteral("NYX"), QStringLiteral("zebraRows"), zebra);
    TableFixture table(threeColumnTable());
    TableView *view = table.view;

    view->setInputEnabled(true);
    QVERIFY(table.model->inputMode());
    QFETCH(bool, inputZebra);
    QCOMPARE(view->alternatingRowColors(), inputZebra);
    QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(view->editTriggers(), QAbstractItemView::AllEditTriggers);
    QVERIFY(!view->isSortingEnabled());
    QVERIFY(!view->horizontalHeader()->sectionsClickable());
    QVERIFY(!view->horizontalHeader()->isSortIndicatorShown());

    // Switching back on the same view shows that everything input mode changed is reversed,
    // including sorting and clickable headers.
    view->setInputEnabled(false);
    QVERIFY(!table.model->inputMode());
    QVERIFY(view->alternatingRowColors());
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(view->isSortingEnabled());
    QVERIFY(view->horizontalHeader()->sectionsClickable());
    QVERIFY(view->horizontalHeader()->isSortIndicatorShown());
}

void TestTableView::columnsFromDescriptors()
{
    // A hidden field still takes a column index: nr is 0, key is 1 and text is 2.
    TableFixture table(QStringLiteral(
        R"X(<Table tabName="s_pos" pageSize="3">)X"
        R"X(<FormField name="pos.nr" colName="nr" sqlType="INTEGER" text="Pos"><Edit width="4"/></FormField>)X"
        R"X(<FormField name="pos.key" colName="key" hidden="1"><Edit width="6"/></FormField>)X"
        R"X(<FormField name="pos.text" colName="text" noEntry="1" text="Text"><Edit width="20"/></FormField>)X"
        R"X(</Table>)X"));
    TableView *view = table.view;
    QCOMPARE(view->getColumnName(0), QStringLiteral("nr"));
    QCOMPARE(view->getColumnName(1), QStringLiteral("key"));
    QCOMPARE(view->getColumnName(2), QStringLiteral("text"));
    // An index just outside either end gives an empty name.
    QCOMPARE(view->getColumnName(-1), QString());
    QCOMPARE(view->getColumnName(3), QString());
    QVERIFY(view->isColumnHidden(1));
    QVERIFY(view->columnDefaults(1).hidden);
    // The Edit width of 20 in the description becomes a default width of 200.
    QCOMPARE(view->columnDefaults(2).width, 200);
    QCOMPARE(view->getColumnLabel(0)->text(), QStringLiteral("Pos"));
    QVERIFY(!view->getColumnLabel(1));
    QCOMPARE(table.model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // The read-only state comes from the column's noEntry attribute.
    QVERIFY(!view->isReadOnlyColumn(0));
    QVERIFY(view->isReadOnlyColumn(2));
    // Column 7 does not exist and counts as not read-only.
    QVERIFY(!view->isReadOnlyColumn(7));
    // Renaming replaces, the next index appends.
    view->setColumnName(1, QStringLiteral("schluessel"));
    QCOMPARE(view->getColumnName(1), QStringLiteral("schluessel"));
}

void TestTableView::stretchWidestColumn_data()
{
    QTest::addColumn<QList<int>>("widths"); // a negative width: hidden with that width; 0: no defaults
    QTest::addColumn<int>("stretch");

    // In the first row, column 1 is as wide as column 2 (300) but hidden, so 2 wins. With equal
    // visible widths, a later column must be strictly wider to replace an earlier one. If all
    // columns are hidden or without defaults, the result is -1.
    QTest::newRow("widest visible") << QList<int>{120, -300, 300, 90} << 2;
    QTest::newRow("tie keeps the earlier") << QList<int>{200, 200, 100, 0} << 0;
    QTest::newRow("hidden widest skipped") << QList<int>{-500, 10, 20, 30} << 3;
    QTest::newRow("nothing qualifies") << QList<int>{0, 0, 0, -50} << -1;
}

void TestTableView::stretchWidestColumn()
{
    QFETCH(QList<int>, widths);
    // Declaration order matters: locals are destroyed in reverse, so the view goes first, then the
    // proxy, then the model beneath them.
    TableModel model(1, int(widths.size()));
    MyFilter proxy(nullptr);
    proxy.setSourceModel(&model);
    TableView view;
    view.setModel(&proxy);
    for (int col = 0; col < widths.size(); ++col) {
        // A width of -300 turns into default width 300 with the hidden flag set; 0 skips the call,
        // so that column has no defaults.
        if (widths.at(col) != 0)
            view.setColumnDefaults(col, qAbs(widths.at(col)), widths.at(col) < 0);
    }
    view.stretchWidestColumn();
    QFETCH(int, stretch);
    QCOMPARE(view.stretchColumn(), stretch);
    // Exactly the chosen column may stretch; with -1 the right side is false for each column, so
    // none may.
    for (int col = 0; col < widths.size(); ++col) {
        QCOMPARE(view.horizontalHeader()->sectionResizeMode(col) == QHeaderView::Stretch, col == stretch);
    }
}

void TestTableView::sizeHintCountsStretchDefault()
{
    TableFixture table(threeColumnTable(4));
    TableView *view = table.view;
    // The default of 200 must be set before stretchWidestColumn, which picks its column by these
    // defaults.
    view->setColumnDefaults(1, 200, false);
    view->stretchWidestColumn();
    view->setColumnHidden(2, true);
    // With both scroll bars off, the expected size consists of headers, cells and frame alone.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * view->frameWidth();
    // The stretch column counts with its default width whatever it is stretched to; hidden columns not.
    const int width = view->verticalHeader()->width() + view->columnWidth(0) + 200 + frame;
    int height = view->horizontalHeader()->height() + frame;
    for (int row = 0; row < 4; ++row)
        height += view->rowHeight(row);
    QCOMPARE(view->sizeHint(), QSize(width, height));
    // Without a model there is nothing to measure, and the hint is zero by zero.
    TableView loose;
    QCOMPARE(loose.sizeHint(), QSize(0, 0));
}

void TestTableView::setTextFormatsByColumn()
{
    // Makes the comma the decimal sign, and has to be set before the text is formatted. The
    // format's comma and point then trade places: "1234.5" becomes "1.234,50", with the second
    // decimal filled in.
    NYX::setProgramEnvironmentValue(QStringLiteral("DBMONEY"), QStringLiteral(","));
    TableFixture table(QStringLiteral(
        R"X(<Table tabName="s_betrag" pageSize="2">)X"
        R"X(<FormField colName="betrag" sqlType="DECIMAL(10,2)"><Edit width="10" format="---,--&amp;.&amp;&amp;"/></FormField>)X"
        R"X(<FormField colName="text" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"
        R"X(</Table>)X"));
    table.view->setText(QStringLiteral("1234.5"), 0, 0);
    // The CHAR column has no format, yet its surrounding blanks are removed.
    table.view->setText(QStringLiteral("  Meier  "), 1, 1);
    QCOMPARE(table.model->index(0, 0).data().toString(), QStringLiteral("1.234,50"));
    QCOMPARE(table.model->index(1, 1).data().toString(), QStringLiteral("Meier"));
    // Outside the table nothing is stored.
    table.view->setText(QStringLiteral("x"), 5, 0);
    QCOMPARE(table.model->rowCount(), 2);
}

void TestTableView::setRowsLoadsAndResetsCursor()
{
    TableFixture table(threeColumnTable());
    table.startDialog(Context::DisplayArray);
    // Moving the cursor to row 3 first makes the later check for row 0 prove a reset. The index
    // comes from the proxy because that is the model the view shows.
    table.view->setCurrentIndex(table.proxy->index(3, 2));
    table.loadRows(20);
    QCOMPARE(table.model->rowCount(), 20);
    QCOMPARE(table.model->index(19, 2).data().toString(), QStringLiteral("r19c2"));
    QCOMPARE(table.view->currentIndex().row(), 0);
    QVERIFY(table.view->beforeRowPending());
    QCOMPARE(table.form.context->getOption(ContextOption::ScrLine), 1);
    QCOMPARE(table.form.context->getOption(ContextOption::ArrLine), 1);
}

void TestTableView::clearArrayRowsFrom_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("firstEmpty");
    // A negative start is treated as 0. A start of 9 lies beyond the four rows, so nothing is
    // cleared and firstEmpty equals the row count.
    QTest::newRow("negative row: everything") << -5 << 0;
    QTest::newRow("from row 2") << 2 << 2;
    QTest::newRow("beyond the rows") << 9 << 4;
}

void TestTableView::clearArrayRowsFrom()
{
    TableFixture table(threeColumnTable());
    table.loadRows(4);
    // Created after loading, so the spy sees just the signals of the clearing.
    QSignalSpy changed(table.model, &QAbstractItemModel::dataChanged);
    QFETCH(int, from);
    table.view->clearArrayRowsFrom(from);
    QFETCH(int, firstEmpty);
    // Clearing empties the cells but keeps the rows.
    QCOMPARE(table.model->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            QCOMPARE(table.model->index(row, col).data().toString().isEmpty(), row >= firstEmpty);
    }
    // The whole block may be announced with one signal at most, not one per cell; none is also
    // accepted, as when nothing is cleared.
    QVERIFY(changed.size() <= 1);
}

void TestTableView::gridWalkStartsAtFirstVisibleRow_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QList<int>>("expected");

    // Rows of 20 pixels, the viewport 95 pixels high, scrolled so that row firstRow starts at y -5.
    QTest::newRow("top") << 10 << 10 << 0 << QList<int>{14, 34, 54, 74, 94};
    QTest::newRow("far down a million rows")
        << 1000000 << 1000000 << 999990 << QList<int>{14, 34, 54, 74, 94};
    // Rows 999997 to 999999 are all that is left, so the walk ends after three lines although the
    // viewport has room for more.
    QTest::newRow("last rows") << 1000000 << 1000000 << 999997 << QList<int>{14, 34, 54};
    // Only two model rows exist, giving 14 and 34; the other lines continue from there in steps of
    // the row height.
    QTest::newRow("padded after model rows") << 6 << 2 << 0 << QList<int>{14, 34, 54, 74, 94};
    // With no model row, firstRow is -1 and the lines start from the top of the viewport: 20 - 1 =
    // 19, then 39 and 59.
    QTest::newRow("padding only") << 3 << 0 << -1 << QList<int>{19, 39, 59};
}

void TestTableView::gridWalkStartsAtFirstVisibleRow()
{
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(int, firstRow);
    constexpr int rowHeight = 20;
    constexpr int viewportHeight = 95;
    const int offset = qMax(firstRow, 0) * rowHeight + 5;
    int calls = 0;
    // Stands in for the view's geometry and counts how often it is asked, so that a walk over all
    // million rows would be noticed.
    const auto rowBottom = [&](int row) {
        ++calls;
        return row * rowHeight - offset + rowHeight - 1;
    };
    int lastY = 0;
    const QList<int> result =
        tableGridRowLines(lines, rows, firstRow, rowHeight, viewportHeight, rowBottom, &lastY);
    QFETCH(QList<int>, expected);
    QCOMPARE(result, expected);
    // Only the visible rows and the first one below the viewport are measured.
    QVERIFY2(calls <= viewportHeight / rowHeight + 2, qPrintable(QString::number(calls)));
    // Calling last() needs a non-empty list; the comparison above ensures it, since each expected
    // list has entries.
    QVERIFY(lastY >= result.last());
}

void TestTableView::paintedGridOfScrolledTable()
{
    TableFixture table(threeColumnTable());
    table.loadRows(1000);
    table.startDialog(Context::DisplayArray);
    table.show();
    paintWithRedGrid(table.view);
    table.view->clearSelection();
    table.view->scrollToBottom();
    // Lets pending layout and scroll events finish before row positions are read and the viewport
    // is grabbed.
    QCoreApplication::processEvents();

    TableView *view = table.view;
    const int first = view->rowAt(0);
    // Guards the test itself: without real scrolling it would merely repeat the unscrolled case.
    QVERIFY(first > 900);
    const QImage image = viewportImage(view);
    QList<int> bottoms;
    for (int row = first; row < 1000; ++row) {
        // A row's line lies on its last pixel row, hence the - 1. Rows whose bottom falls outside
        // the image are left out, since no line can be seen there.
        const int y = view->rowViewportPosition(row) + view->rowHeight(row) - 1;
        if (y >= 0 && y < image.height())
            bottoms.append(y);
    }
    QVERIFY(bottoms.size() > 3);
    QCOMPARE(gridRowsAt(image, bottoms), bottoms);
    // Between the lines the cells keep their background.
    QVERIFY(isWhite(image.pixelColor(2, bottoms.first() - 3)));
    // The vertical lines close each visible column.
    const int x = view->columnViewportPosition(0) + view->columnWidth(0) - 1;
    QVERIFY(isGridPixel(image.pixelColor(x, bottoms.first() - 3)));
}

void TestTableView::displayModePadsInputArrayToPageSize()
{
    TableFixture table(threeColumnTable(10));
    table.startDialog(Context::InputArray, 20, 3);
    table.loadRows(3);
    QCOMPARE(table.model->rowCount(), 3);
    // Leaving input mode fills the three loaded rows up to the page size of 10.
    table.view->setInputEnabled(false);
    QCOMPARE(table.model->rowCount(), 10);

    // The grid draws the page: ten lines.
    table.model->removeRows(3, 7);
    // Room for twelve rows, so that lines beyond the tenth would show if they were drawn.
    table.view->setFixedHeight(table.view->horizontalHeader()->height() + 12 * table.view->rowHeight(0));
    table.show();
    paintWithRedGrid(table.view);
    table.view->clearSelection();
    QCoreApplication::processEvents();
    const QImage image = viewportImage(table.view);
    const int rowHeight = table.view->verticalHeader()->defaultSectionSize();
    QList<int> candidates;
    // Twelve possible line positions are probed, starting at rowHeight - 1 since the table is not
    // scrolled. With a row height of 19 they are 18, 37, 56 and so on; just the first ten may be
    // red.
    for (int line = 0; line < 12; ++line)
        candidates.append((line + 1) * rowHeight - 1);
    QCOMPARE(gridRowsAt(image, candidates), candidates.mid(0, 10));
}

void TestTableView::statusIconIsPainted()
{
    TableFixture table(threeColumnTable());
    table.loadRows(2);
    table.view->setText(QStringLiteral("ok"), 1, 2);
    table.startDialog(Context::DisplayArray);
    table.show();
    table.view->clearSelection();
    QCoreApplication::processEvents();
    // The rectangle is in viewport coordinates, so it can cut the cell straight out of the grabbed
    // image.
    const QRect cell = table.view->visualRect(table.proxy->index(1, 2));
    const QImage image = viewportImage(table.view).copy(cell);
    // The icon's green (#2e9d4f) shows in the cell.
    bool green = false;
    for (int y = 0; y < image.height() && !green; ++y) {
        for (int x = 0; x < image.width() && !green; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 23, which leaves room for smoothing: red 0x2e is
            // 46, so 23 to 69 passes. One matching pixel is enough and ends both loops.
            green = qAbs(c.red() - 0x2e) < 24 && qAbs(c.green() - 0x9d) < 24 && qAbs(c.blue() - 0x4f) < 24;
        }
    }
    QVERIFY(green);
}

void TestTableView::proxyGoesWithItsForm()
{
    auto *form = new QWidget;
    // QPointer turns null when its object is destroyed, so it can be checked safely after the form
    // is gone.
    QPointer<MyFilter> proxy = new MyFilter(form);
    delete form;
    // No event loop runs here, so a deletion requested with deleteLater would stay pending unless
    // it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(proxy.isNull());
}

// An application object must exist before this call, because the slots create widgets. The result
// is 0 when all tests pass.
int runTableViewTests(int argc, char **argv)
{
    TestTableView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tableviewtest.moc"
