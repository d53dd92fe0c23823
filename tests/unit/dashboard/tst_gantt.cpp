// The Gantt board over a screen array, driven as a program drives it: the form s_plan_gantt is opened by
// the screen controller, its hidden table filled, and the board's scene, time arithmetic, click, drop
// places and drops checked.

#include "../../support/stderrcapture.h"
#include "core/settings/settingsini.h"
#include "core/values/programenvironment.h"
#include "dashboard/gantt/ganttbaritem.h"
#include "dashboard/gantt/ganttboard.h"
#include "dashboard/gantt/ganttwidget.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/table/tablecelldata.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fixture's columns in order.
enum Column {
    // The values are used as column indexes of the table, so their order must match the fixture
    // form. The log line checked in sceneOfTheBoard() confirms some of them, for example Tag as 3
    // and Start as 10.
    Art,
    Linie,
    Text,
    Tag,
    Von,
    Bis,
    Farbe,
    Rahmen,
    Tip,
    Fest,
    Start,
    Tage,
    Tagesbeginn,
    Baender,
    BandStd,
    // Stays last, as it gives the length of a row.
    ColumnCount
};

// Builds a full table row from the cells that matter. Columns not named stay empty, and if a
// column is named twice the later value wins.
QStringList row(std::initializer_list<std::pair<Column, QString>> cells)
{
    QStringList values(ColumnCount);
    for (const auto &[column, value] : cells)
        values[column] = value;
    return values;
}

// Start 01.03.2025, two days from 6 o'clock, three bands of 8 hours, lines M1 and M2.
QList<QStringList> planRows(const QList<QStringList> &more = {})
{
    // The two line rows take model rows 0 and 1, so the first row passed in as "more" is model row
    // 2. The tests rely on this when they look for bars by row number. The settings of the whole
    // board stand in the first row, and the bands carry a blank and an empty entry on purpose, to
    // be dropped when the board reads them.
    QList<QStringList> rows{
        row({{Art, u"L"_s},
             {Linie, u"M1"_s},
             {Text, u"Maschine 1"_s},
             {Start, u"01.03.2025"_s},
             {Tage, u"2"_s},
             {Tagesbeginn, u"6"_s},
             {Baender, u"Früh, Spät,,Nacht"_s},
             {BandStd, u"8"_s}}),
        row({{Art, u"L"_s}, {Linie, u"M2"_s}, {Text, u"Maschine 2"_s}}),
    };
    return rows + more;
}

// The board marks its scene items with a name in data(0), and some with a number in data(1), such
// as the model row of a bar. The items come in stacking order, lowest first, which need not be
// left to right.
QList<QGraphicsItem *> named(const GanttWidget *gantt, const QString &name)
{
    QList<QGraphicsItem *> found;
    const QList<QGraphicsItem *> all = gantt->scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : all) {
        if (item->data(0).toString() == name)
            found.append(item);
    }
    return found;
}

// Returns null if the row has no bar on the scene, which some tests expect. The cast is unchecked
// and relies on items named "bar" being rectangle items.
QGraphicsRectItem *barOfRow(const GanttWidget *gantt, int modelRow)
{
    const QList<QGraphicsItem *> bars = named(gantt, u"bar"_s);
    for (QGraphicsItem *bar : bars) {
        if (bar->data(1).toInt() == modelRow)
            return static_cast<QGraphicsRectItem *>(bar);
    }
    return nullptr;
}

// A cell holds its caption as its first child; a cell without children gives an empty string, so
// the result has as many entries as the argument. The children must be simple text items, since
// the cast does not check.
QStringList cellTexts(const QList<QGraphicsItem *> &cells)
{
    QStringList texts;
    for (const QGraphicsItem *cell : cells) {
        const QList<QGraphicsItem *> children = cell->childItems();
        texts.append(children.isEmpty() ? QString()
                                        : static_cast<QGraphicsSimpleTextItem *>(children.first())->text());
    }
    return texts;
}

// The form with the board, its program waiting for input with ON ACTION "dragdrop" registered.
class PlanBoard
{
public:
    PlanBoard()
        : handler(startedScreenProgram(1, 100))
    {
        // Sets day, month and four-digit year with dots, the form in which the tests write their
        // dates and in which a drop reports its day. It is set before the form is opened and
        // filled.
        NYX::setProgramEnvironmentValue(u"DBDATE"_s, u"DMY4."_s);
        handler->createWindow(u"w_plan"_s, QString(), 0, 0, 0, 0, u"f_plan"_s, u"1"_s);
        handler->handleXMLForm(u"w_plan"_s, screenFixtureText(u"gantt_form.xml"_s), true);
        handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
        // The reply id 51 is what dropsGoToTheForm() expects after a drop has raised the action.
        handler->setEvent(u"ON_ACTION_EVENT"_s, u"dragdrop"_s, u"51"_s);
        handler->setScreenRecordEnabled(u"s_plan_gantt.*"_s, true, false);
        form = handler->currentForm();
        table = form->findChild<TableView *>(u"s_plan_gantt"_s);
        gantt = form->findChild<GanttWidget *>(u"GanttWidget"_s);
        // Created after the setup calls, so replies to those are not recorded.
        replies = std::make_unique<QSignalSpy>(handler.get(), &ScreenHandler::fglFormResponse);
        // Puts the program into the waiting state. Drop places are valid only while it waits.
        handler->waitForEvent();
        // The width decides the scale of the board: two days are stretched to fill it, while a
        // longer plan falls back to 8 pixels per hour and scrolls.
        form->resize(900, 400);
        form->show();
        // A failing QVERIFY would leave just this constructor and the test would carry on with
        // null pointers. The result is therefore kept, and each test checks it right after
        // creating the board.
        ready = table && gantt && QTest::qWaitForWindowExposed(form);
    }

    // Runs before the members are destroyed, so the handler still exists while its form is
    // deleted.
    ~PlanBoard() { deleteFormWindows(); }

    // Fills the hidden table and waits for the coalesced rebuild.
    void load(const QList<QStringList> &rows)
    {
        table->tableModel()->setRows(rows);
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    // The viewport point of board hours on a line.
    QPoint pointAt(double boardHours, int line) const
    {
        // Goes through displayHours(), so the point is also right when non-working time is hidden.
        // Half a pixel keeps it from falling just before the hour through rounding, and 14 pixels
        // down lies within the bars of the line.
        const double x = gantt->board().displayHours(boardHours) * gantt->pixelsPerHour();
        return gantt->mapFromScene(QPointF(x + 0.5, line * GanttBoard::lineHeight + 14));
    }

    // Declared first and so destroyed last, after the spy that is connected to it.
    std::unique_ptr<ScreenHandler> handler;
    // The form and the two widgets found in it are not owned here. They go with the form window,
    // so they must not be used after deleteFormWindows().
    FglForm *form = nullptr;
    TableView *table = nullptr;
    GanttWidget *gantt = nullptr;
    std::unique_ptr<QSignalSpy> replies;
    bool ready = false;
};

} // namespace

class TestGantt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nonWorkingTime_data();
    void nonWorkingTime();
    void dropPlaces_data();
    void dropPlaces();
    void sceneOfTheBoard();
    void barCaptions_data();
    void barCaptions();
    void barWidthsAndFixedCells();
    void hidingNonWorkingTimeIsStored();
    void currentFrameAndClicks();
    void dropsGoToTheForm();
    void insertMarkerOnlyWhereADropIsTaken_data();
    void insertMarkerOnlyWhereADropIsTaken();
    void removedRowsRebuildTheBoard();
};

namespace {

// Two days from 6 o'clock with lines M1 and M2.
GanttBoard twoDayBoard(const QList<GanttItem> &items)
{
    // A board without widget or table, for the time arithmetic alone. Board hours count from the
    // day start: hour 0 is 6 o'clock on 1 March, and hour 48 is 6 o'clock on 3 March, where the
    // board ends.
    GanttBoard board;
    board.startDate = QDate(2025, 3, 1);
    board.days = 2;
    board.dayStartHour = 6;
    board.setItems(items, {u"M1"_s, u"M2"_s});
    return board;
}

GanttItem working(const QString &line, int day, double from, double to)
{
    // Kind A is a working-time span. Its row is -1, as it stands for no row a drop could be placed
    // before.
    return {QLatin1Char('A'), line, {}, QDate(2025, 3, 1).addDays(day), from, to, {}, {}, {}, false, -1};
}

GanttItem bar(const QString &line, double from, double to, int row)
{
    // Kind B is a bar, on the first day. Its row comes back as insertBeforeRow when a drop goes in
    // front of it.
    return {QLatin1Char('B'), line, {}, QDate(2025, 3, 1), from, to, {}, {}, {}, false, row};
}

using Segments = QList<GanttBoard::Segment>;

} // namespace

void TestGantt::nonWorkingTime_data()
{
    QTest::addColumn<QList<GanttItem>>("items");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Segments>("gaps");

    // From 7 to 16 o'clock is board hours 1 to 10 on the first day and 25 to 34 on the second.
    // What is left of the 48 hours are the gaps 0 to 1, 10 to 25 and 34 to 48.
    const QList<GanttItem> bothLines{working(u"M1"_s, 0, 7, 16), working(u"M1"_s, 1, 7, 16),
                                     working(u"M2"_s, 0, 7, 16), working(u"M2"_s, 1, 7, 16)};
    QTest::newRow("every line has working time")
        << bothLines << QString() << Segments{{0, 1}, {10, 25}, {34, 48}};
    // With an empty line name only gaps shared by the whole board count. M2 has no spans and so no
    // non-working time, which leaves nothing in common.
    QTest::newRow("one line of two") << bothLines.mid(0, 2) << QString() << Segments{};
    QTest::newRow("that line alone") << bothLines.mid(0, 2) << u"M1"_s
                                     << Segments{{0, 1}, {10, 25}, {34, 48}};
    QTest::newRow("line without spans") << bothLines.mid(0, 2) << u"M2"_s << Segments{};
    // 4 to 10 o'clock is board hours -2 to 4 and is cut to 0 to 4; 8 to 9 lies inside it. On the
    // second day 20 to 40 is 38 to 58, cut at 48. Between them remains the one gap from 4 to 38.
    QTest::newRow("overlapping and clamped spans")
        << QList<GanttItem>{working(u"M1"_s, 0, 4, 10), working(u"M1"_s, 0, 8, 9),
                            working(u"M1"_s, 1, 20, 40)}
        << u"M1"_s << Segments{{4, 38}};
    // A span without length is as good as none: the line then counts as having no working time
    // entered, and no gap appears, instead of one over both days.
    QTest::newRow("empty span dropped")
        << QList<GanttItem>{working(u"M1"_s, 0, 9, 9)} << u"M1"_s << Segments{};
}

void TestGantt::nonWorkingTime()
{
    QFETCH(QList<GanttItem>, items);
    QFETCH(QString, line);
    QFETCH(Segments, gaps);

    GanttBoard board = twoDayBoard(items);
    QCOMPARE(board.nonWorkingSegments(line), gaps);
    // Hiding the gaps shrinks the board; hidden hours map onto the start of what follows them.
    board.hiddenSegments = gaps;
    double hidden = 0;
    for (const GanttBoard::Segment &gap : gaps)
        hidden += gap.second - gap.first;
    // For the three gaps of the first row 1 + 15 + 14 = 30 hours are hidden, which leaves 18.
    // Without gaps the board keeps its 48.
    QCOMPARE(board.displayHours(board.totalHours()), 48 - hidden);
    // Hours before the start of the board are held at its left edge.
    QCOMPARE(board.displayHours(-5), 0.0);
}

void TestGantt::dropPlaces_data()
{
    QTest::addColumn<QList<GanttItem>>("items");
    QTest::addColumn<double>("boardHours");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<double>("hourOfDay");
    QTest::addColumn<double>("insertHours");
    QTest::addColumn<int>("insertBeforeRow");

    // Listed against their order in time, so the place must be found by the hours and not by the
    // position in the list. On the board the bars lie at 4 to 6 (row 7) and 2 to 4 (row 5).
    const QList<GanttItem> bars{bar(u"M1"_s, 10, 12, 7), bar(u"M1"_s, 8, 10, 5)};
    const QDate first(2025, 3, 1);
    QTest::newRow("before the first bar") << bars << 2.5 << true << first << 8.5 << 2.0 << 5;
    // 3.5 lies in the second half of the bar from 2 to 4, so the drop goes behind it. That is
    // where the next bar starts: hour 4, before row 7.
    QTest::newRow("before the second bar") << bars << 3.5 << true << first << 9.5 << 4.0 << 7;
    QTest::newRow("after the last bar") << bars << 5.5 << true << first << 11.5 << 6.0 << -1;
    // Hour 9 is in the second band, 8 to 16, which holds no bar. The place is the start of the
    // band, while the bars of the first band have no say.
    QTest::newRow("empty band starts at the band") << bars << 9.0 << true << first << 15.0 << 8.0 << -1;
    QTest::newRow("late evening keeps the date")
        << QList<GanttItem>{} << 17.5 << true << first << 23.5 << 16.0 << -1;
    // 23.5 plus the day start of 6 is 29.5, so 5:30 on the next date. The band does not change at
    // midnight: it runs from 16 to 24 and still gives 16 as the place.
    QTest::newRow("after midnight the next date")
        << QList<GanttItem>{} << 23.5 << true << first.addDays(1) << 5.5 << 16.0 << -1;
    // Hour 11 is 17 o'clock, after the end of work at 16. Day and hour are filled in all the same;
    // the last two values are placeholders that are not compared for an invalid place.
    QTest::newRow("outside working time")
        << QList<GanttItem>{working(u"M1"_s, 0, 7, 16)} << 11.0 << false << first << 17.0 << 0.0 << -1;
    QTest::newRow("inside working time")
        << QList<GanttItem>{working(u"M1"_s, 0, 7, 16)} << 9.0 << true << first << 15.0 << 8.0 << -1;
    // M1 has no spans of its own and takes drops at any hour; the working time of M2 does not
    // restrict it.
    QTest::newRow("working time of another line")
        << QList<GanttItem>{working(u"M2"_s, 0, 7, 16)} << 11.0 << true << first << 17.0 << 8.0 << -1;
}

void TestGantt::dropPlaces()
{
    QFETCH(QList<GanttItem>, items);
    QFETCH(double, boardHours);
    QFETCH(bool, valid);
    QFETCH(QDate, day);
    QFETCH(double, hourOfDay);
    QFETCH(double, insertHours);
    QFETCH(int, insertBeforeRow);

    GanttBoard board = twoDayBoard(items);
    board.bands = {u"Früh"_s, u"Spät"_s, u"Nacht"_s};
    board.bandHours = 8;
    const GanttDropTarget target = board.locate(boardHours, 0);
    QCOMPARE(target.valid, valid);
    QCOMPARE(target.line, u"M1"_s);
    QCOMPARE(target.day, day);
    QCOMPARE(target.hourOfDay, hourOfDay);
    if (valid) {
        QCOMPARE(target.insertHours, insertHours);
        QCOMPARE(target.insertBeforeRow, insertBeforeRow);
    }
    // Past the last line or the last day there is no place.
    QVERIFY(board.locate(boardHours, 2).line.isEmpty());
    QVERIFY(!board.locate(48, 0).valid);
}

void TestGantt::sceneOfTheBoard()
{
    // Started before the board is created, so that nothing logged during the setup is missed.
    StderrCapture log;
    PlanBoard plan;
    QVERIFY(plan.ready);
    // Three rows with something special: a kind in lower case that still counts as a bar, a bar on
    // a line that does not exist, and a row without a kind, whose line M3 must not appear.
    plan.load(planRows(
        {row({{Art, u"b"_s},
              {Linie, u"M2"_s},
              {Text, u"Auftrag 7"_s},
              {Tag, u"01.03.2025"_s},
              {Von, u"8"_s},
              {Bis, u"12"_s},
              {Farbe, u"green"_s},
              {Tip, u"Kunde|Termin"_s}}),
         row({{Art, u"B"_s}, {Linie, u"M9"_s}, {Tag, u"01.03.2025"_s}, {Von, u"8"_s}, {Bis, u"9"_s}}),
         row({{Art, u""_s}, {Linie, u"M3"_s}})}));
    GanttWidget *gantt = plan.gantt;

    // Column roles by the endings of the field names, upper case and "tag_von" included.
    QVERIFY(log.waitForLines(">>> Gantt: art=0 linie=1 tag=3 von=4 bis=5 start=10 tage=11 tagesbeginn=12"));
    QCOMPARE(gantt->board().lines(), (QStringList{u"M1"_s, u"M2"_s}));
    QCOMPARE(gantt->board().bands, (QStringList{u"Früh"_s, u"Spät"_s, u"Nacht"_s}));
    QCOMPARE(gantt->board().items().size(), 4); // the row without kind is skipped
    QCOMPARE(gantt->topMargin(), 54.0);

    QCOMPARE(cellTexts(named(gantt, u"day"_s)), (QStringList{u"Sa 01.03."_s, u"So 02.03."_s}));
    QCOMPARE(cellTexts(named(gantt, u"band"_s)),
             (QStringList{u"Früh"_s, u"Spät"_s, u"Nacht"_s, u"Früh"_s, u"Spät"_s, u"Nacht"_s}));
    QList<QGraphicsItem *> labels = named(gantt, u"ticklabel"_s);
    QVERIFY(!labels.isEmpty());
    // Sorted by position because the scene's order need not run from left to right. The first
    // label then shows the day start, 6.
    std::sort(labels.begin(), labels.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    QCOMPARE(labels.first()->data(1).toInt(), 6);
    // One rule more than there are lines.
    QCOMPARE(named(gantt, u"rowline"_s).size(), 3);

    // The bar of M2 on 01.03. from 8 to 12: board hours 2 to 6, the second line, 20 high.
    const double pph = gantt->pixelsPerHour();
    // 8 pixels per hour is the scale of a board that has to scroll. A greater value shows that the
    // two days were stretched to the width.
    QVERIFY(pph > 8); // 48 hours fit the 900 pixels
    QGraphicsRectItem *bar = barOfRow(gantt, 2);
    QVERIFY(bar);
    // The width is four hours less one pixel for the border.
    QCOMPARE(bar->rect(), QRectF(2 * pph, 32, 4 * pph - 1, 20));
    QCOMPARE(bar->toolTip(), u"Kunde\nTermin"_s);
    QCOMPARE(named(gantt, u"bar"_s).size(), 1); // the bar on the unknown line M9 is not drawn
    QCOMPARE(named(gantt, u"headercolumn"_s).size(), 1);
    QCOMPARE(named(gantt, u"header"_s).size(), 2);
    // The item is expected whatever the date of the test run, so it does not depend on the present
    // lying within the two days.
    QCOMPARE(named(gantt, u"now"_s).size(), 1);

    // Without a start date the board stays empty.
    plan.load({row({{Art, u"L"_s}, {Linie, u"M1"_s}, {Tage, u"2"_s}})});
    // Not even headers or lines are left of the previous plan.
    QVERIFY(gantt->scene()->items().isEmpty());
}

void TestGantt::barCaptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPen>("pen");

    QTest::newRow("short caption") << u"Auftrag 7"_s << QPen(Qt::NoPen);
    QTest::newRow("caption cut at the edge") << u"Auftrag 4711 Kunde Müller"_s << QPen(Qt::NoPen);
    // With a frame the clipping edge differs from the bare rectangle, so a long caption is
    // compared with a pen as well.
    QTest::newRow("cut at the frame") << u"Auftrag 4711 Kunde Müller"_s << QPen(QColor(200, 0, 0), 2);
    QTest::newRow("two lines") << u"Auftrag\nTermin"_s << QPen(Qt::NoPen);
}

void TestGantt::barCaptions()
{
    QFETCH(QString, text);
    QFETCH(QPen, pen);

    // A bar draws its caption as a bar rectangle with a clipped text item 4 pixels in, centred in height.
    const QRectF rect(10.25, 4, 60, 20);
    QFont font;
    font.setPointSize(9);
    const QColor ink(20, 20, 160);
    // Source and target are the same size, so the scene is drawn unscaled and both images can be
    // compared pixel by pixel.
    const auto render = [](QGraphicsScene &scene) {
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 100, 40), QRectF(0, 0, 100, 40));
        return image;
    };

    QGraphicsScene expected;
    auto *cell = expected.addRect(rect, pen, QColor(120, 220, 120));
    // Cuts the text off at the cell, the behaviour GanttBarItem has to match with its own
    // painting.
    cell->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    auto *label = new QGraphicsSimpleTextItem(text, cell);
    label->setFont(font);
    label->setBrush(ink);
    // The cell stays at position 0,0, so the coordinates of its rectangle are valid for its child
    // as they are.
    label->setPos(rect.left() + 4, rect.center().y() - label->boundingRect().height() / 2);

    QGraphicsScene drawn;
    auto *bar = new GanttBarItem(rect, text, font, ink);
    bar->setPen(pen);
    bar->setBrush(QColor(120, 220, 120));
    // The scene takes ownership of the bar, as addRect() did for the reference cell; the label
    // goes with the cell.
    drawn.addItem(bar);

    QCOMPARE(bar->text(), text);
    // The caption is painted by the bar itself and not held as a text item, which is what the
    // comparison with the reference is about.
    QVERIFY(bar->childItems().isEmpty());
    const QImage image = render(drawn);
    QCOMPARE(image, render(expected));
    // Something of the caption is drawn inside the bar, nothing right of it.
    bool inked = false;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Finds the ink by colour: its blue is 140 above its green. White, the green filling
            // and the red frame have no more blue than green and are passed over.
            if (pixel.blue() > pixel.green() + 40) {
                // The bar ends at 70.25, so pixels up to column 71 are allowed.
                QVERIFY2(x < rect.right() + 1, qPrintable(u"ink at x %1"_s.arg(x)));
                inked = true;
            }
        }
    }
    // Without this two images that both lack the caption would count as equal.
    QVERIFY(inked);
}

void TestGantt::barWidthsAndFixedCells()
{
    PlanBoard plan;
    QVERIFY(plan.ready);
    const auto barRow = [](const QString &from, const QString &to, const QString &fixed) {
        return row(
            {{Art, u"B"_s}, {Linie, u"M1"_s}, {Tag, u"01.03.2025"_s}, {Von, from}, {Bis, to}, {Fest, fixed}});
    };
    // Covers both decimal signs, "8,25" and "9.05", and two ways to fill the column for fixed
    // bars: "j" counts as fixed, "Ja" does not.
    QList<QStringList> rows = planRows({barRow(u"8"_s, u"8,25"_s, u"j"_s), barRow(u"9"_s, u"9.05"_s, u"Ja"_s),
                                        barRow(u"10"_s, u"11"_s, QString())});
    rows[0][Tage] = u"30"_s; // 720 hours: the board scrolls at 8 pixels per hour
    plan.load(rows);
    GanttWidget *gantt = plan.gantt;
    QCOMPARE(gantt->pixelsPerHour(), 8.0);
    QVERIFY(gantt->horizontalScrollBar()->maximum() > 0);

    QGraphicsRectItem *quarter = barOfRow(gantt, 2);
    QVERIFY(quarter);
    // A quarter of an hour at 8 pixels is 2. Taking off the border pixel, as for the 8 pixel bar
    // of row 4, would halve it.
    QCOMPARE(quarter->rect().width(), 2.0); // not reduced by the border pixel
    QVERIFY(!barOfRow(gantt, 3));           // 0.4 pixels wide
    QCOMPARE(barOfRow(gantt, 4)->rect().width(), 7.0);

    QCOMPARE(gantt->board().itemForRow(2)->fixed, true);
    // Row 3 is too narrow to be drawn but is still an item of the board, so its fixed flag can be
    // read.
    QCOMPARE(gantt->board().itemForRow(3)->fixed, false);
}

void TestGantt::hidingNonWorkingTimeIsStored()
{
    // Declared outside the block so that the second board is filled with the same plan.
    QList<QStringList> rows;
    {
        // The block ends the first board before the second is created, so the option can only come
        // from the settings.
        PlanBoard plan;
        QVERIFY(plan.ready);
        QList<QStringList> working;
        for (const QString &line : {u"M1"_s, u"M2"_s}) {
            for (const QString &day : {u"01.03.2025"_s, u"02.03.2025"_s})
                working.append(
                    row({{Art, u"A"_s}, {Linie, line}, {Tag, day}, {Von, u"7"_s}, {Bis, u"16"_s}}));
        }
        rows = planRows(working);
        plan.load(rows);
        GanttWidget *gantt = plan.gantt;
        QVERIFY(!gantt->hidesNonWorkingTime());
        // Three gaps on each of the two lines.
        QCOMPARE(named(gantt, u"shade"_s).size(), 6);
        QVERIFY(named(gantt, u"jump"_s).isEmpty());

        auto *toggle = gantt->findChild<QToolButton *>(u"ganttHideToggle"_s);
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), u"Arbeitszeit"_s);
        toggle->click();
        QVERIFY(gantt->hidesNonWorkingTime());
        QCOMPARE(gantt->board().hiddenSegments, (Segments{{0, 1}, {10, 25}, {34, 48}}));
        QCOMPARE(gantt->board().displayHours(48), 18.0);
        const QList<QGraphicsItem *> jumps = named(gantt, u"jump"_s);
        // Gaps at the start and end of the board leave no mark, as nothing is skipped between
        // visible hours. The one from 10 to 25 does, at 9, because the hidden first hour lies
        // before it.
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(static_cast<QGraphicsLineItem *>(jumps.first())->line().x1(), 9 * gantt->pixelsPerHour());
        for (const QGraphicsItem *tick : named(gantt, u"tick"_s)) {
            const double hoursShown =
                static_cast<const QGraphicsLineItem *>(tick)->line().x1() / gantt->pixelsPerHour();
            // The small allowance covers the division that turns pixels back into hours.
            QVERIFY(hoursShown <= 18.0 + 1e-9);
        }
        // The option is stored per form and, within the form, per table.
        const QString key = plan.table->accessibleName() + u"/ganttHideNonWorking"_s;
        QCOMPARE(NYX::readSettingsFromIni(plan.form->settingsKey(), key), u"1"_s);
    }
    // A new board of the same form reads the option back.
    StderrCapture log;
    PlanBoard again;
    QVERIFY(again.ready);
    again.load(rows);
    QVERIFY(again.gantt->hidesNonWorkingTime());
    QVERIFY(again.gantt->findChild<QToolButton *>(u"ganttHideToggle"_s)->isChecked());
    QCOMPARE(again.gantt->board().displayHours(48), 18.0);
    QVERIFY(log.waitForLines(">>> Gantt: hide non-working time 1"));
    // Switches the option off again, which also puts the stored setting back: this test expects it
    // off when it starts.
    again.gantt->findChild<QToolButton *>(u"ganttHideToggle"_s)->click();
    QVERIFY(!again.gantt->hidesNonWorkingTime());
}

void TestGantt::currentFrameAndClicks()
{
    StderrCapture log;
    PlanBoard plan;
    QVERIFY(plan.ready);
    plan.load(planRows({row({{Art, u"B"_s},
                             {Linie, u"M1"_s},
                             {Text, u"A"_s},
                             {Tag, u"01.03.2025"_s},
                             {Von, u"8"_s},
                             {Bis, u"12"_s}}),
                        row({{Art, u"B"_s},
                             {Linie, u"M2"_s},
                             {Text, u"B"_s},
                             {Tag, u"02.03.2025"_s},
                             {Von, u"8"_s},
                             {Bis, u"12"_s}})}));
    GanttWidget *gantt = plan.gantt;

    // The frame follows the table's current row; a row without a bar has none.
    plan.table->setCurrentIndex(plan.table->model()->index(3, 0));
    QList<QGraphicsItem *> frames = named(gantt, u"current"_s);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first()->data(1).toInt(), 3);
    QCOMPARE(static_cast<QGraphicsRectItem *>(frames.first())->rect(), barOfRow(gantt, 3)->rect());
    plan.table->setCurrentIndex(plan.table->model()->index(0, 0));
    QVERIFY(named(gantt, u"current"_s).isEmpty());

    // A click on the caption of the first bar makes its row current; the header column selects nothing.
    const QPoint onCaption = gantt->mapFromScene(barOfRow(gantt, 2)->rect().topLeft() + QPointF(6, 10));
    QCOMPARE(gantt->barRowAt(onCaption), 2);
    QTest::mouseClick(gantt->viewport(), Qt::LeftButton, {}, onCaption);
    QCOMPARE(plan.table->currentIndex().row(), 2);
    // The log counts rows from 1, the model from 0.
    QVERIFY(log.waitForLines(">>> Gantt: click on the bar of row 3"));
    QCOMPARE(named(gantt, u"current"_s).first()->data(1).toInt(), 2);
    // The frame lies over the bar and still selects it.
    QCOMPARE(gantt->barRowAt(onCaption), 2);
    // The header column lies left of hour 0, so its scene coordinates are negative.
    const QPoint inHeader = gantt->mapFromScene(QPointF(-gantt->headerWidth() + 4, 14));
    QCOMPARE(gantt->barRowAt(inHeader), -1);

    // Drag edges: the header's right edge plus 24 scrolls left, the bottom zone down.
    const QRect area = gantt->viewport()->rect();
    // 20 pixels beside the header is within the zone of 24 and scrolls by 16; the height of 100 is
    // in neither vertical zone.
    QCOMPARE(gantt->autoScrollStep(QPoint(int(gantt->headerWidth()) + 20, 100)), QPoint(-16, 0));
    QCOMPARE(gantt->autoScrollStep(QPoint(area.right() - 10, area.bottom() - 10)), QPoint(16, 16));
    // 40 pixels from the header is outside the zone, and 60 down, just below the top margin of 54,
    // does not scroll up.
    QCOMPARE(gantt->autoScrollStep(QPoint(int(gantt->headerWidth()) + 40, 60)), QPoint(0, 0));
}

namespace {

// Model row 2 is a fixed bar of M1 from 8 to 10 o'clock; M1 works from 7 to 16, M2 has no working time.
void loadFixedBarPlan(PlanBoard &plan)
{
    plan.load(planRows(
        {row({{Art, u"B"_s},
              {Linie, u"M1"_s},
              {Text, u"fest"_s},
              {Tag, u"01.03.2025"_s},
              {Von, u"8"_s},
              {Bis, u"10"_s},
              {Fest, u"J"_s}}),
         row({{Art, u"A"_s}, {Linie, u"M1"_s}, {Tag, u"01.03.2025"_s}, {Von, u"7"_s}, {Bis, u"16"_s}})}));
}

// The drag data of a model row, as a drag out of the board's table carries it.
std::unique_ptr<QMimeData> dragOf(const PlanBoard &plan, int modelRow)
{
    // The caller owns the data and must keep it for the length of the drag calls. The reference
    // points to the first column, which is why the drop reports "p_art".
    auto data = std::make_unique<QMimeData>();
    setCellMimeData(data.get(), plan.table->cellReference(plan.table->model()->index(modelRow, 0)));
    return data;
}

} // namespace

void TestGantt::dropsGoToTheForm()
{
    StderrCapture log;
    PlanBoard plan;
    QVERIFY(plan.ready);
    loadFixedBarPlan(plan);
    GanttWidget *gantt = plan.gantt;
    GanttDropTarget target;

    // The fixed bar stays on its line; on M1 only its working time takes it.
    QVERIFY(!gantt->dropTargetAt(plan.pointAt(3.5, 1), 2, &target));
    // A refusal because of the fixed bar clears the target, while a refusal because of the working
    // time two checks below still names the line.
    QVERIFY(target.line.isEmpty());
    QVERIFY(gantt->dropTargetAt(plan.pointAt(3.5, 0), 2, &target));
    QVERIFY(!gantt->dropTargetAt(plan.pointAt(11, 0), 2, &target));
    QCOMPARE(target.line, u"M1"_s);
    // From another table of the form (no dragged row) the fixed-bar rule does not apply.
    QVERIFY(gantt->dropTargetAt(plan.pointAt(3.5, 1), -1, &target));
    QCOMPARE(target.line, u"M2"_s);
    // The viewport point is in whole pixels, so the hour can be off by the width of one pixel. The
    // exact 9.5 is checked separately on a target built by hand.
    QVERIFY(qAbs(target.hourOfDay - 9.5) <= 1 / gantt->pixelsPerHour());
    GanttDropTarget exact;
    exact.line = u"M2"_s;
    exact.day = QDate(2025, 3, 1);
    exact.hourOfDay = 9.5;
    QCOMPARE(GanttWidget::ganttDropFields(exact), (QStringList{u"M2"_s, u"01.03.2025"_s, u"9.50"_s}));
    // Uses the hour actually found, so the texts below match in spite of the rounding.
    const QString hour = QString::number(target.hourOfDay, 'f', 2);

    // A drop of another bar onto M2 at 9:30 hands the place to the form and raises "dragdrop".
    takeReplyIds(*plan.replies);
    const std::unique_ptr<QMimeData> data = dragOf(plan, 0);
    QVERIFY(gantt->dropBar(plan.table, data.get(), plan.pointAt(3.5, 1)));
    QCOMPARE(plan.form->lastGanttDrop(), (QStringList{u"M2"_s, u"01.03.2025"_s, hour}));
    // The dragged model row 0 is reported as "1", counted from 1 as programs count array rows.
    QCOMPARE(plan.form->lastTableDrop().mid(0, 3), (QStringList{u"s_plan_gantt"_s, u"1"_s, u"p_art"_s}));
    QTRY_VERIFY(!plan.replies->isEmpty());
    QCOMPARE(takeReplyIds(*plan.replies), QStringList{u"51"_s});
    QVERIFY(log.waitForLines(">>> Gantt: drop on line M2, 2025-03-01 " + hour.toLatin1()));

    // While the program works no place is valid, and the form keeps its last drop.
    QVERIFY(!gantt->dropTargetAt(plan.pointAt(5.5, 1), -1, &target));
    QVERIFY(!gantt->dropBar(plan.table, data.get(), plan.pointAt(5.5, 1)));
    QCOMPARE(plan.form->lastGanttDrop(), (QStringList{u"M2"_s, u"01.03.2025"_s, hour}));
    // Data from a table of another window is refused even while the program waits.
    plan.handler->waitForEvent();
    // The form is declared before its table, so the table is destroyed first and takes itself off
    // its parent. In the other order the form would delete a table on the stack.
    FglForm elsewhere(u"w_other"_s);
    TableView stranger(&elsewhere);
    QVERIFY(!gantt->dropBar(&stranger, data.get(), plan.pointAt(5.5, 1)));
    QVERIFY(gantt->dropBar(plan.table, data.get(), plan.pointAt(5.5, 1)));
    // 5.5 board hours is 11:30. The decimals are left open because of the pixel rounding.
    QVERIFY(plan.form->lastGanttDrop().at(2).startsWith(u"11."_s));
}

void TestGantt::insertMarkerOnlyWhereADropIsTaken_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("fromBoardTable");
    QTest::addColumn<int>("draggedRow");
    QTest::addColumn<double>("boardHours");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("entered");
    // "entered" is the result of enterDrag(); "marker" tells whether the insert marker shows and
    // is also the result of moveDrag().
    QTest::addColumn<bool>("marker");
    // Board hour 3.5 is 9:30, hour 11 is 17:00 (day start 6).
    QTest::newRow("waiting, free place") << true << true << 0 << 3.5 << 1 << true << true;
    // Entering and dropping are judged apart: a drag from the board's table is let in while the
    // program works, but gets no marker.
    QTest::newRow("program not waiting") << false << true << 0 << 3.5 << 1 << true << false;
    QTest::newRow("outside the line's working time") << true << true << 0 << 11.0 << 0 << true << false;
    QTest::newRow("fixed bar over another line") << true << true << 2 << 3.5 << 1 << true << false;
    QTest::newRow("fixed bar on its own line") << true << true << 2 << 3.5 << 0 << true << true;
    // The sole case in which the drag is turned away on entering.
    QTest::newRow("table of another window") << true << false << 0 << 3.5 << 1 << false << false;
}

void TestGantt::insertMarkerOnlyWhereADropIsTaken()
{
    QFETCH(bool, waiting);
    QFETCH(bool, fromBoardTable);
    QFETCH(int, draggedRow);
    QFETCH(double, boardHours);
    QFETCH(int, line);
    QFETCH(bool, entered);
    QFETCH(bool, marker);
    PlanBoard plan;
    QVERIFY(plan.ready);
    loadFixedBarPlan(plan);
    GanttWidget *gantt = plan.gantt;
    const std::unique_ptr<QMimeData> data = dragOf(plan, draggedRow);
    FglForm elsewhere(u"w_other"_s);
    TableView stranger(&elsewhere);
    // The cast gives both branches a common pointer type, which the conditional operator needs
    // here.
    const QObject *source = fromBoardTable ? static_cast<QObject *>(plan.table) : &stranger;
    // Sets the waiting state directly and after the plan is loaded, so nothing during the loading
    // can change it.
    plan.form->b_getch_swin = waiting;
    const QPoint at = plan.pointAt(boardHours, line);

    // Entering: the drag is taken from the board's own table even while the program works.
    QCOMPARE(gantt->enterDrag(source, data.get(), at), entered);
    QCOMPARE(named(gantt, u"insertmarker"_s).size(), marker ? 1 : 0);
    // Moving on to the same place: taken exactly where the marker shows.
    QCOMPARE(gantt->moveDrag(source, data.get(), at), marker);
    QCOMPARE(named(gantt, u"insertmarker"_s).size(), marker ? 1 : 0);
    // A drag that was never let in has no later re-entry to check.
    if (!entered)
        return;
    // A marker left by a move goes when the drag enters again where no drop is taken.
    plan.form->b_getch_swin = true;
    const QPoint free = plan.pointAt(3.5, 1);
    const std::unique_ptr<QMimeData> other = dragOf(plan, 0);
    QVERIFY(gantt->moveDrag(plan.table, other.get(), free));
    QCOMPARE(named(gantt, u"insertmarker"_s).size(), 1);
    // Back to the state of the case, so the re-entry must give the same result as the first one
    // and take the marker away where no drop is possible.
    plan.form->b_getch_swin = waiting;
    QVERIFY(gantt->enterDrag(source, data.get(), at));
    QCOMPARE(named(gantt, u"insertmarker"_s).size(), marker ? 1 : 0);
}

void TestGantt::removedRowsRebuildTheBoard()
{
    PlanBoard plan;
    QVERIFY(plan.ready);
    plan.load(planRows(
        {row({{Art, u"B"_s}, {Linie, u"M1"_s}, {Tag, u"01.03.2025"_s}, {Von, u"8"_s}, {Bis, u"10"_s}}),
         row({{Art, u"B"_s}, {Linie, u"M2"_s}, {Tag, u"01.03.2025"_s}, {Von, u"12"_s}, {Bis, u"14"_s}})}));
    GanttWidget *gantt = plan.gantt;
    // Board hour 7 is 13 o'clock, in the middle of the bar from 12 to 14. The point stays right
    // after the removal, as neither the scale nor the lines change.
    const QPoint onSecond = plan.pointAt(7, 1);
    QCOMPARE(gantt->barRowAt(onSecond), 3);
    plan.table->tableModel()->removeRows(2, 1);
    // The rebuild is deferred to the event loop, so the old bars are still there directly after
    // removeRows().
    QTRY_COMPARE(named(gantt, u"bar"_s).size(), 1);
    // The bar that stays is now row 2, and a click acts on that row.
    QCOMPARE(gantt->barRowAt(onSecond), 2);
}

// The tests open real windows, so main() has to create a QApplication. The moc output is included
// afterwards because TestGantt is declared in a source file.
QTEST_MAIN(TestGantt)
#include "tst_gantt.moc"
