// The chart of a screen array: the series payload built from table rows, and the real chart page in Qt
// WebEngine drawing it with the vendored ECharts.

#include "../../support/stderrcapture.h"
#include "dashboard/chart/chartseriesbuilder.h"
#include "dashboard/chart/kpigraphwidget.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"
#include "webengineenvironment.h"
#include "webpagescript.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Initialised at namespace scope, so the preparation runs before main and thus before QTEST_MAIN
// creates the application object.
const bool kWebEngineReady = prepareWebEngineForTests();

// The page's answer to a script, waited for with a bound.
std::unique_ptr<QStandardItemModel> modelOf(const QList<QStringList> &rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), columns);
    for (int row = 0; row < rows.size(); ++row) {
        // Cells a short row does not have become empty strings, because value() returns a default
        // beyond the end. A row of two texts in a four-column table therefore has two empty cells.
        for (int column = 0; column < columns; ++column)
            model->setData(model->index(row, column), rows.at(row).value(column));
    }
    return model;
}

} // namespace

// The tests go from the inside out: the data-driven ones call ChartSeriesBuilder directly and
// compare text and numbers, chartPageDrawsTheTable sends table rows through a real form into the
// loaded page, and surfaceTakesOnlyHexColours loads the page alone. The last two wait on
// asynchronous page loads, hence the long timeouts.
class TestKpiChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seriesScript_data();
    void seriesScript();
    void numbersAndDates_data();
    void numbersAndDates();
    void chartPageDrawsTheTable();
    void surfaceTakesOnlyHexColours();
};

void TestKpiChart::seriesScript_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("payload"); // empty: no script

    const QStringList yearMonth{u"jahr"_s, u"monat"_s, u"umsatz"_s, u"marge"_s};
    // Year 2024 and month 7 join to the category 07/24. The row with 0 for both is dropped along
    // with its values, while the 2025 row stays although its values are zero, as it has a valid
    // month.
    QTest::newRow("year and month, empty row skipped")
        << u"graph"_s << yearMonth
        << QList<QStringList>{{u"2024"_s, u"7"_s, u"100"_s, u"40"_s},
                              {u"0"_s, u"0"_s, u"5"_s, u"5"_s},
                              {u"2025"_s, u"1"_s, u"0"_s, u"0"_s}}
        << uR"({"axis":"cat","cats":["07/24","01/25"],"presets":[],"series":[{"data":[100,0],"name":"Umsatz","role":"bar"},{"data":[40,0],"name":"Rohertrag","role":"line"}]})"_s;
    // The umsatz column is zero in all charted rows, so its bar series disappears; the line from
    // marge remains and the category is kept.
    QTest::newRow("bar of zeros left out")
        << u"graph"_s << yearMonth << QList<QStringList>{{u"2024"_s, u"7"_s, u"0"_s, u"3"_s}}
        << uR"({"axis":"cat","cats":["07/24"],"presets":[],"series":[{"data":[3],"name":"Rohertrag","role":"line"}]})"_s;
    // Here the only series is all zeros and still drawn, because it is a line. Its name comes from
    // the x_label cell with the blanks around it trimmed.
    QTest::newRow("kind line keeps zero lines")
        << u"line"_s << QStringList{u"jahr"_s, u"monat"_s, u"wert"_s, u"x_label"_s}
        << QList<QStringList>{{u"2024"_s, u"12"_s, u"0"_s, u" Kosten "_s}}
        << uR"({"axis":"cat","cats":["12/24"],"presets":[],"series":[{"data":[0],"name":"Kosten","role":"line"}]})"_s;
    // The row with an empty date is skipped, so its 9 is not charted, and "abc" counts as 0. Of
    // the presets only "6 M" and "12 M" survive: the empty entry, "alle" without a number and "0
    // x" with a zero are dropped.
    QTest::newRow("dates on a day axis, labels and presets")
        << u"graph"_s << QStringList{u"b_datum"_s, u"umsatz"_s, u"LABEL1"_s, u"u_presets"_s}
        << QList<QStringList>{{u"03.02.2025"_s, u"1.234,5"_s, u"Netto"_s, u"6 M, 12 M,, alle,0 x"_s},
                              {u""_s, u"9"_s},
                              {u"2025-02-04"_s, u"abc"_s}}
        << uR"({"axis":"day","cats":["2025-02-03","2025-02-04"],"presets":[{"label":"6 M","n":6},{"label":"12 M","n":12}],"series":[{"data":[1234.5,0],"name":"Netto","role":"bar"}]})"_s;
    // "KW 6" is no date, so the whole axis falls back from days to categories. The other cell is
    // still written in ISO form, and the undecodable one is passed on as it is.
    QTest::newRow("one undecodable date makes categories")
        << u"line"_s << QStringList{u"datum"_s, u"wert"_s}
        << QList<QStringList>{{u"03.02.2025"_s, u"1"_s}, {u"KW 6"_s, u"2"_s}}
        << uR"({"axis":"cat","cats":["2025-02-03","KW 6"],"presets":[],"series":[{"data":[1,2],"name":"","role":"line"}]})"_s;
    QTest::newRow("no charted row") << u"graph"_s << yearMonth
                                    << QList<QStringList>{{u"0"_s, u"0"_s, u"5"_s, u"5"_s}} << QString();
    QTest::newRow("no value column") << u"graph"_s << QStringList{u"jahr"_s, u"monat"_s}
                                     << QList<QStringList>{{u"2024"_s, u"1"_s}} << QString();
    // With the zero bar left out no series remains, so the result is no script at all rather than
    // one with an empty series list.
    QTest::newRow("only a bar of zeros") << u"graph"_s << QStringList{u"jahr"_s, u"monat"_s, u"umsatz"_s}
                                         << QList<QStringList>{{u"2024"_s, u"1"_s, u"0"_s}} << QString();
}

void TestKpiChart::seriesScript()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, payload);

    ChartSeriesBuilder builder(kind);
    QVERIFY(builder.detectColumns(columns));
    // Columns are detected once for each builder. A second call reports false, and the script
    // built below still uses the columns found by the first.
    QVERIFY(!builder.detectColumns(columns));
    const auto model = modelOf(rows, int(columns.size()));
    // The script is compared as text, so the order of the JSON keys counts too; the expected
    // payloads list them alphabetically, as QJsonObject does.
    QCOMPARE(builder.buildSeriesScript(model.get()),
             payload.isEmpty() ? QString() : u"setSeries("_s + payload + u")"_s);
}

// Each row goes through both parsers, so the date rows also state that a date reads as the number
// 0, and the number rows that a number yields no date.
void TestKpiChart::numbersAndDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("date");

    QTest::newRow("C number") << u" 12.5 "_s << 12.5 << QString();
    QTest::newRow("German number") << u"1.234,5"_s << 1234.5 << QString();
    QTest::newRow("no number") << u"abc"_s << 0.0 << QString();
    QTest::newRow("ISO date") << u"2025-02-04"_s << 0.0 << u"2025-02-04"_s;
    QTest::newRow("German date") << u"03.02.2025"_s << 0.0 << u"2025-02-03"_s;
    // Both readings are possible here; month first wins, which gives 3 February and not 2 March.
    QTest::newRow("American before British") << u"02/03/2025"_s << 0.0 << u"2025-02-03"_s;
    // 25 cannot be a month, so the text falls through to the day-first reading.
    QTest::newRow("British when American fails") << u"25/03/2025"_s << 0.0 << u"2025-03-25"_s;
    QTest::newRow("year first") << u"2025/03/25"_s << 0.0 << u"2025-03-25"_s;
    QTest::newRow("dashes") << u"25-03-2025"_s << 0.0 << u"2025-03-25"_s;
    // The pattern fits, but February has no 31st, so the result is empty and not a shifted date.
    QTest::newRow("no date") << u"31.02.2025"_s << 0.0 << QString();
}

void TestKpiChart::numbersAndDates()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(QString, date);
    QCOMPARE(ChartSeriesBuilder::parseChartNumber(text), number);
    QCOMPARE(ChartSeriesBuilder::normalizeChartDate(text), date);
}

void TestKpiChart::chartPageDrawsTheTable()
{
    // Created ahead of the form so that the chart's log line, checked further down, is captured.
    StderrCapture log;
    auto handler = startedScreenProgram(1, 100);
    handler->createWindow(u"w_umsatz"_s, QString(), 0, 0, 0, 0, u"f_umsatz"_s, u"1"_s);
    handler->handleXMLForm(u"w_umsatz"_s, screenFixtureText(u"umsatz_form.xml"_s), true);
    FglForm *form = handler->currentForm();
    auto *table = form->findChild<TableView *>(u"s_umsatz_graph"_s);
    auto *chart = form->findChild<KpiGraphWidget *>(u"KpiGraphWidget"_s);
    QVERIFY(table && chart);
    QCOMPARE(chart->kind(), u"graph"_s);
    // Attached before the rows are set and the page has loaded, so that entry 0 is really the
    // first script sent.
    QSignalSpy sent(chart, &KpiGraphWidget::scriptSent);
    form->resize(800, 500);
    form->show();

    // Rows before the page has loaded are sent when it has.
    table->tableModel()->setRows({{u"2024"_s, u"7"_s, u"100"_s, u"40"_s, u"6 M, 12 M, alle"_s},
                                  {u"0"_s, u"0"_s, u"5"_s, u"5"_s},
                                  {u"2025"_s, u"1"_s, u"0"_s, u"0"_s}});
    // The numbers are column positions, with -1 for a column the table lacks: there is no date
    // column, so jahr and monat form the axis. Position 4 is the fifth cell of the first row,
    // which holds the presets.
    QVERIFY(log.waitForLines(">>> Chart(graph): datum=-1 jahr=0 monat=1 values=2 label=-1/-1/-1 presets=4"));
    QTRY_VERIFY_WITH_TIMEOUT(chart->isPageLoaded(), 30000);
    // At least two scripts are due: the surface colour first, then the series.
    QTRY_VERIFY(sent.size() >= 2);
    QVERIFY(sent.at(0).at(0).toString().startsWith(u"setSurface('#"_s));
    QCOMPARE(sent.last().at(0).toString(), chart->lastScript());

    QWebEngineView *view = chart->webView();
    // Pins the bundled ECharts release; replacing the library means changing this text as well.
    QCOMPARE(evaluateInPage(view, u"echarts.version"_s).toString(), u"6.1.0"_s);
    const QString read = uR"((function () {
        var option = echarts.getInstanceByDom(document.getElementById('chart')).getOption();
        var active = document.querySelector('#range button.active');
        return JSON.stringify({ types: option.series.map(function (s) { return s.type; }),
                                x: option.xAxis[0].data, active: active ? active.textContent : '',
                                buttons: document.querySelectorAll('#range button').length });
    })())"_s;
    // The page draws in its own time, so the script is repeated until it returns text; only then
    // is the answer parsed.
    QTRY_VERIFY(!evaluateInPage(view, read).toString().isEmpty());
    const QVariantMap drawn =
        QJsonDocument::fromJson(evaluateInPage(view, read).toString().toUtf8()).toVariant().toMap();
    QCOMPARE(drawn.value(u"types"_s).toStringList(), (QStringList{u"bar"_s, u"line"_s}));
    QCOMPARE(drawn.value(u"x"_s).toStringList(), (QStringList{u"07/24"_s, u"01/25"_s}));
    // Of the two presets the longer one is active at the start. "alle" carries no number and gets
    // no button, which leaves two.
    QCOMPARE(drawn.value(u"active"_s).toString(), u"12 M"_s);
    QCOMPARE(drawn.value(u"buttons"_s).toInt(), 2);
    // The y axis writes thousands, the tooltip the number itself.
    const QString formats = uR"((function () {
        var option = echarts.getInstanceByDom(document.getElementById('chart')).getOption();
        return option.yAxis[0].axisLabel.formatter(1234567.5) + '|' + option.tooltip[0].valueFormatter(1234567.5)
            + '|' + option.tooltip[0].valueFormatter(['07/24', 40.125]);
    })())"_s;
    // The axis divides by 1000 and rounds to two places: 1234567.5 becomes 1234.5675 and then
    // 1.234,57 T. The tooltip keeps the full number, and from a pair such as ['07/24', 40.125] it
    // takes the value and rounds it to 40,13.
    QCOMPARE(evaluateInPage(view, formats).toString(), u"1.234,57 T|1.234.567,5|40,13"_s);

    // Server texts stay text: a label with markup is shown as typed.
    evaluateInPage(
        view,
        uR"(setSeries({"axis":"cat","cats":["a"],"presets":[{"label":"<b>x</b>","n":1}],"series":[{"data":[1],"name":"n","role":"line"}]}))"_s);
    QCOMPARE(evaluateInPage(view, u"document.querySelector('#range button').textContent"_s).toString(),
             u"<b>x</b>"_s);
    // The text alone would not prove this: a b element inside the range bar would mean that the
    // label had been parsed as HTML.
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('#range b').length"_s).toInt(), 0);

    // Removing every row keeps the last chart.
    const QString last = chart->lastScript();
    const qsizetype before = sent.size();
    table->tableModel()->removeRows(0, 3);
    // Gives a delayed send time to happen; without the wait the count would be compared before the
    // event loop had run.
    QTest::qWait(50);
    QCOMPARE(sent.size(), before);
    QCOMPARE(chart->lastScript(), last);
    deleteFormWindows();
}

void TestKpiChart::surfaceTakesOnlyHexColours()
{
    QWebEngineView view;
    // The spy has to exist before load() so that the signal cannot be missed.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl(u"qrc:/web/nyx_chart.html"_s));
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());
    // The computed style reports colours as rgb(...) whatever notation was set, so the comparisons
    // below use that form.
    const QString surface = u"getComputedStyle(document.body).backgroundColor"_s;
    evaluateInPage(&view, u"setSurface('#ffffff')"_s);
    QCOMPARE(evaluateInPage(&view, surface).toString(), u"rgb(255, 255, 255)"_s);
    // A colour name, a hex text of five digits and a missing argument each have to leave the white
    // set before unchanged.
    evaluateInPage(&view, u"setSurface('red'); setSurface('#12345'); setSurface()"_s);
    QCOMPARE(evaluateInPage(&view, surface).toString(), u"rgb(255, 255, 255)"_s);
}

QTEST_MAIN(TestKpiChart)
#include "tst_kpichart.moc"
