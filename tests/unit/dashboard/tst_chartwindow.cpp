// The chart window of a 4GL program: data files of the temporary folder turned into chart descriptions,
// and the real chart page drawing them.

#include "dashboard/chart/chartdatafile.h"
#include "dashboard/chart/chartwidget.h"

#include "webengineenvironment.h"
#include "webpagescript.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Initialised at namespace scope, so the call runs before the main() made by QTEST_MAIN creates
// the application object. Moving it into a test slot would run it only after that.
const bool kWebEngineReady = prepareWebEngineForTests();

// A failed QVERIFY returns from this helper only, not from the calling slot. The file is flushed
// and closed when the QFile leaves scope, so the code under test then finds the whole text.
void writeTempFile(const QString &name, const QByteArray &text)
{
    QFile file(QDir(QDir::tempPath()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class TestChartWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void descriptions_data();
    void descriptions();
    void unreadableNames_data();
    void unreadableNames();
    void pageDrawsTheChart();
};

void TestChartWindow::descriptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("json");

    // The first line gives the title, each later one a category and a value. 1200,5 has a decimal
    // comma and becomes 1200.5; "Mär" has no | and adds neither a category nor a value.
    QTest::newRow("bar, line without separator skipped")
        << u"bar"_s << QByteArray("Umsatz\nJan|1200,5\nFeb|7\nM\xc3\xa4r\n")
        << uR"({"categories":["Jan","Feb"],"kind":"bar","title":"Umsatz","values":[1200.5,7]})"_s;
    // A value that does not parse keeps its line and counts as 0, so categories and values stay
    // equally long. The \r of the line ends and the third field x do not reach the result.
    QTest::newRow("thousands point reads as 0")
        << u"bar"_s << QByteArray("T\r\nA|1.200,5|x\r\nB|abc\r\n")
        << uR"({"categories":["A","B"],"kind":"bar","title":"T","values":[0,0]})"_s;
    // The header's second field becomes yTitle, and an empty category is kept with its value. The
    // literal is split because the c of "ck" is a hex digit and would otherwise be taken into the
    // \xbc escape.
    QTest::newRow("line with y title")
        << u"line"_s
        << QByteArray("Absatz|St\xc3\xbc"
                      "ck\n|3\n")
        << uR"({"categories":[""],"kind":"line","title":"Absatz","values":[3],"yTitle":"Stück"})"_s;
    // A pie has slices in place of categories and values; with no data line the array is empty but
    // still present.
    QTest::newRow("pie of a header only")
        << u"pie"_s << QByteArray("Anteile") << uR"({"kind":"pie","slices":[],"title":"Anteile"})"_s;
}

void TestChartWindow::descriptions()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, file);
    QFETCH(QString, json);
    writeTempFile(u"chart_case.txt"_s, file);
    // Compared as plain text, so the order of the keys and the compact form without spaces count
    // as well as the values.
    QCOMPARE(ChartDataFile::description(kind, ChartDataFile::readLines(u"chart_case.txt"_s)), json);
}

void TestChartWindow::unreadableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << u"no_such_chart.txt"_s;
    QTest::newRow("parent folder") << u"../chart1.txt"_s;
    QTest::newRow("sub folder") << u"sub/chart1.txt"_s;
    QTest::newRow("backslash") << u"sub\\chart1.txt"_s;
    QTest::newRow("empty") << QString();
}

void TestChartWindow::unreadableNames()
{
    QFETCH(QString, name);
    // A readable file beside the temporary folder must stay out of reach.
    QDir(QDir::tempPath()).mkpath(u"sub"_s);
    writeTempFile(u"sub/chart1.txt"_s, "Umsatz\nJan|1\n");
    QFile beside(QDir(QDir::tempPath()).filePath(u"../chart1.txt"_s));
    // The folder above the temporary one may not be writable. The open then fails and the row runs
    // on without that file.
    if (beside.open(QIODevice::WriteOnly))
        beside.write("Umsatz\nJan|1\n");
    // Both messages must be announced before the call that logs them, and QtTest fails the row if
    // one of them does not come.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(u"Failed to read file: "_s + name));
    QTest::ignoreMessage(QtDebugMsg, "No values for barChart");
    ChartWidget chart;
    // 1 reports a failure, 0 a chart that was accepted. The empty pending script shows that a
    // failed call queues nothing for the page.
    QCOMPARE(chart.showBarChart(name), 1);
    QVERIFY(chart.pendingScript().isEmpty());
    beside.remove();
}

void TestChartWindow::pageDrawsTheChart()
{
    writeTempFile(u"chart1.txt"_s, "Umsatz\nJan|1200,5\nFeb|7\nM\xc3\xa4r\n");
    writeTempFile(u"chart2.txt"_s, "Anteile\n<b>Nord</b>|3\nS\xc3\xbc"
                                   "d|1\n");
    ChartWidget chart;
    chart.resize(600, 400);
    chart.show();
    QCOMPARE(chart.minimumSize(), QSize(400, 300));
    // Sent before the page has loaded: the chart follows the load.
    QCOMPARE(chart.showBarChart(u"chart1.txt"_s), 0);
    // The page loads asynchronously, hence the long wait before anything is read from it.
    QTRY_VERIFY_WITH_TIMEOUT(chart.isPageLoaded(), 30000);
    // Asks echarts what it holds rather than what was sent. The script gives an empty string while
    // there is no chart or no series, which the wait below relies on, and an empty x for a chart
    // without an x axis, such as the pie.
    const QString read = uR"((function () {
        var chart = echarts.getInstanceByDom(document.getElementById('chart'));
        var option = chart && chart.getOption();
        if (!option || !option.series.length) return '';
        return JSON.stringify({ type: option.series[0].type, x: option.xAxis ? option.xAxis[0].data : [],
                                data: option.series[0].data, name: option.series[0].name });
    })())"_s;
    QTRY_VERIFY(!evaluateInPage(chart.webView(), read).toString().isEmpty());
    QVariantMap drawn = QJsonDocument::fromJson(evaluateInPage(chart.webView(), read).toString().toUtf8())
                            .toVariant()
                            .toMap();
    QCOMPARE(drawn.value(u"type"_s).toString(), u"bar"_s);
    QCOMPARE(drawn.value(u"x"_s).toStringList(), (QStringList{u"Jan"_s, u"Feb"_s}));
    QCOMPARE(drawn.value(u"data"_s).toList(), (QVariantList{1200.5, 7}));
    QCOMPARE(drawn.value(u"name"_s).toString(), u"Umsatz"_s);

    // A pie replaces the bars; a label with markup stays text in the legend.
    QCOMPARE(chart.showPieChart(u"chart2.txt"_s), 0);
    // Waiting for any non-empty answer would not do here: the bars still answer until the pie has
    // taken their place, so the wait is for the type itself.
    QTRY_COMPARE(QJsonDocument::fromJson(evaluateInPage(chart.webView(), read).toString().toUtf8())
                     .toVariant()
                     .toMap()
                     .value(u"type"_s)
                     .toString(),
                 u"pie"_s);
    drawn = QJsonDocument::fromJson(evaluateInPage(chart.webView(), read).toString().toUtf8())
                .toVariant()
                .toMap();
    // Each pie entry is an object with its own name, unlike the bare numbers of the bars.
    QCOMPARE(drawn.value(u"data"_s).toList().first().toMap().value(u"name"_s).toString(), u"<b>Nord</b>"_s);
}

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
