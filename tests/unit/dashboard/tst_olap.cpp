// The OLAP pivot of a screen array: the axes and drill flags read from the form and the dimension table,
// the payload of the slice, and the real OLAP page pivoting it and sending drills back to the program.

#include "../../support/stderrcapture.h"
#include "dashboard/olap/olapslice.h"
#include "dashboard/olap/olapwidget.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"
#include "webengineenvironment.h"
#include "webpagescript.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Initialised as a namespace-scope constant so that the preparation runs before main() creates the
// application object; Qt WebEngine has to be set up ahead of it.
const bool kWebEngineReady = prepareWebEngineForTests();

using Meta = QList<OlapAxes::MetaRow>;

} // namespace

class TestOlap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void axes_data();
    void axes();
    void payload();
    void pagePivotsAndDrills();
};

// Each row gives the two axis texts in the form "dimension.level" and what OlapAxes::read must
// make of them. Going down needs a deeper level in the dimension's list, going up needs a higher
// one.
void TestOlap::axes_data()
{
    QTest::addColumn<QString>("rowAxis");
    QTest::addColumn<QString>("colAxis");
    QTest::addColumn<bool>("hasMeta");
    QTest::addColumn<QString>("rowDim");
    QTest::addColumn<QString>("colDim");
    QTest::addColumn<bool>("drillRow");
    QTest::addColumn<bool>("upRow");
    QTest::addColumn<bool>("drillCol");

    // An empty column axis takes the second dimension but keeps its drill flag: no drilling.
    QTest::newRow("middle level") << u" Region . Land "_s << u"Zeit.Jahr"_s << true << u"Region"_s
                                  << u"Zeit"_s << true << true << true;
    // Stadt and Monat are the last levels of their lists, so neither axis can drill further, while
    // the row axis can still go up.
    QTest::newRow("lowest level") << u"Region.Stadt"_s << u"Zeit.Monat"_s << true << u"Region"_s << u"Zeit"_s
                                  << false << true << false;
    // Dorf is not in Region's list, so the row flags stay at their defaults: drilling on, going up
    // off. Zeit names no level at all and may still drill.
    QTest::newRow("unknown level keeps defaults")
        << u"Region.Dorf"_s << u"Zeit"_s << true << u"Region"_s << u"Zeit"_s << true << false << true;
    QTest::newRow("empty axes take the dimensions in order")
        << QString() << QString() << true << u"Region"_s << u"Zeit"_s << true << false << false;
    // Without the dimension table the text before the dot is still the row dimension. Land is then
    // no known middle level, so upRow stays false, and nothing can fill the empty column axis.
    QTest::newRow("without meta table")
        << u"Region.Land"_s << QString() << false << u"Region"_s << QString() << true << false << false;
}

void TestOlap::axes()
{
    QFETCH(QString, rowAxis);
    QFETCH(QString, colAxis);
    QFETCH(bool, hasMeta);
    // The X row must not count as a dimension, otherwise the empty row axis would take Produkt
    // instead of Region. The padded " D " must count, and the gap between two separators must not
    // disturb the order of Land and Stadt.
    const Meta meta{{u"X"_s, u"Produkt"_s, u"A>B"_s},
                    {u" D "_s, u"Region"_s, u"Kontinent > Land >  > Stadt"_s},
                    {u"D"_s, u"Zeit"_s, u"Jahr>Monat"_s}};
    // The grand total is passed with blanks around it and must come back trimmed, whatever the
    // axes and the table hold.
    const OlapAxes axes = OlapAxes::read(rowAxis, colAxis, u" 22 "_s, hasMeta ? meta : Meta{}, hasMeta);
    QTEST(axes.rowDim, "rowDim");
    QTEST(axes.colDim, "colDim");
    QTEST(axes.drillRow, "drillRow");
    QTEST(axes.upRow, "upRow");
    QTEST(axes.drillCol, "drillCol");
    QCOMPARE(axes.grandTotal, u"22"_s);
}

void TestOlap::payload()
{
    QStandardItemModel model(4, 3);
    // The blank second row must vanish from the payload. The third has no members but a value, so
    // it stays with empty names, and its decimal comma becomes the number 1.5.
    const QList<QStringList> rows{{u"Nord"_s, u"2024"_s, u"10"_s},
                                  {u""_s, u""_s, u""_s},
                                  {u""_s, u""_s, u"1,5"_s},
                                  {u"Süd"_s, u"2025"_s, u"7"_s}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            model.setData(model.index(r, c), rows.at(r).at(c));
    }
    // The column names mix upper and lower case on purpose: detection must find O_DIM1 as well as
    // o_dim2.
    const OlapColumns columns = OlapColumns::detect({u"O_DIM1"_s, u"o_dim2"_s, u"o_wert1"_s});
    OlapAxes axes;
    axes.rowDim = u"Region"_s;
    // The whole script is compared as text, which works because QJsonObject writes its keys in
    // sorted order. Default axes allow only the row drill, and an unset grand total leaves no
    // "grand" key at all.
    QCOMPARE(
        buildOlapScript(&model, columns, axes),
        uR"(setOlap({"colDim":"","colLevel":"","drillCol":false,"drillRow":true,"rowDim":"Region","rowLevel":"","rows":[{"c":"2024","r":"Nord","v":10},{"c":"","r":"","v":1.5},{"c":"2025","r":"Süd","v":7}],"upCol":false,"upRow":false,"view":"cross"}))"_s);
    axes.grandTotal = u"30"_s;
    // Once set, the total goes out as a bare number, not as a quoted string.
    QVERIFY(buildOlapScript(&model, columns, axes).contains(u"\"grand\":30"_s));
    // Without recognisable dimension columns there is nothing to pivot, and the result is an empty
    // script rather than an empty table.
    QVERIFY(buildOlapScript(&model, OlapColumns::detect({u"a"_s, u"b"_s, u"o_wert1"_s}), axes).isEmpty());
}

// Runs the whole round trip: form and rows go in through the handler, the page pivots them, and a
// click in the page comes back as field values plus an event reply.
void TestOlap::pagePivotsAndDrills()
{
    // Created before anything else so that the lines logged while the form is built and filled are
    // captured too.
    StderrCapture log;
    auto handler = startedScreenProgram(1, 100);
    handler->createWindow(u"w_olap"_s, QString(), 0, 0, 0, 0, u"f_olap"_s, u"1"_s);
    handler->handleXMLForm(u"w_olap"_s, screenFixtureText(u"olap_form.xml"_s), true);
    handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
    // Binds the drill action to the id 61, which the reply to the click must carry at the end.
    handler->setEvent(u"ON_ACTION_EVENT"_s, u"olap_drill"_s, u"61"_s);
    handler->setScreenRecordEnabled(u"s_olap_result.*"_s, true, false);
    FglForm *form = handler->currentForm();
    auto *olap = form->findChild<OlapWidget *>(u"OlapWidget"_s);
    auto *result = form->findChild<TableView *>(u"s_olap_result"_s);
    auto *meta = form->findChild<TableView *>(u"s_olap_meta"_s);
    QVERIFY(olap && result && meta);
    // Land is the middle of Region's three levels and Jahr the first of Zeit's two. The expected
    // flags and the visibility of the two up buttons follow from this choice.
    setFieldText(form->findFieldByName(u"os_akt_zeilen"_s), u"Region.Land"_s);
    setFieldText(form->findFieldByName(u"os_akt_spalten"_s), u"Zeit.Jahr"_s);
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);
    handler->waitForEvent();
    form->resize(900, 500);
    form->show();

    // The dimension table is filled before the result, so the levels are there when the result
    // rows arrive.
    meta->tableModel()->setRows(
        {{u"D"_s, u"Region"_s, u"Kontinent>Land>Stadt"_s}, {u"D"_s, u"Zeit"_s, u"Jahr>Monat"_s}});
    // Nord/2024 appears twice to prove that the page adds up equal cells, and one member contains
    // markup to prove that names are shown as text.
    result->tableModel()->setRows({{u"Nord"_s, u"2024"_s, u"10"_s},
                                   {u"Nord"_s, u"2024"_s, u"5"_s},
                                   {u"Süd"_s, u"2025"_s, u"7"_s},
                                   {u"<b>x</b>"_s, u"2025"_s, u"0"_s}});
    QVERIFY(log.waitForLines(">>> Olap columns: dim1=0 dim2=1 wert1=2 (of 3)"));
    // The page loads asynchronously, and a first WebEngine start can be slow, hence the long
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(olap->isPageLoaded(), 30000);
    QVERIFY(olap->axes().upRow && olap->axes().drillRow);
    QWebEngineView *view = olap->webView();
    // Returns '#none' for a missing element, so an empty string means that the cell exists but has
    // no text. The selector is put inside a double-quoted script string and must not contain
    // double quotes itself.
    const auto text = [view](const QString &selector) {
        return evaluateInPage(
                   view,
                   u"(function () { var n = document.querySelector(\"%1\"); return n ? n.textContent : '#none'; })()"_s
                       .arg(selector))
            .toString();
    };
    QTRY_COMPARE(text(u"#cross tr:nth-child(2) th"_s), u"<b>x</b>"_s); // plain text order puts "<" first
    // Had the name been inserted as HTML, a b element would now exist in the table.
    QCOMPARE(evaluateInPage(view, u"document.querySelectorAll('#cross b').length"_s).toInt(), 0);
    QCOMPARE(text(u"#cross tr:nth-child(1) th.corner"_s), u"Land \\ Jahr"_s);
    QCOMPARE(text(u"#cross tr:nth-child(3) th"_s), u"Nord"_s);
    // 10 + 5 from the two Nord/2024 rows, shown with a decimal comma and two places.
    QCOMPARE(text(u"#cross tr:nth-child(3) td:nth-of-type(1)"_s), u"15,00"_s);
    // Nord has no row for 2025, so the cell stays empty instead of showing 0,00.
    QCOMPARE(text(u"#cross tr:nth-child(3) td:nth-of-type(2)"_s), QString());
    QCOMPARE(text(u"#cross tr:nth-child(3) td.rowtotal"_s), u"15,00"_s);
    QCOMPARE(text(u"#cross tr:nth-child(4) td.rowtotal"_s), u"7,00"_s);
    // 15 for Nord, 7 for Süd and 0 for the markup member.
    QCOMPARE(text(u"#cross td.grand"_s), u"22,00"_s);
    // An empty inline style means the button is not hidden: Land has Kontinent above it, while
    // Jahr is already the top level.
    QCOMPARE(evaluateInPage(view, u"document.getElementById('up-row').style.display"_s).toString(),
             QString());
    QCOMPARE(evaluateInPage(view, u"document.getElementById('up-col').style.display"_s).toString(),
             u"none"_s);

    // The heatmap draws the same matrix; the 3D view draws or, without WebGL, says why it cannot.
    evaluateInPage(view, u"setView('heatmap')"_s);
    // No chart instance may exist yet right after the switch; the script then yields an empty
    // string and the check is simply tried again.
    QTRY_COMPARE(
        evaluateInPage(
            view,
            u"echarts.getInstanceByDom(document.getElementById('chart')) ? "
            "echarts.getInstanceByDom(document.getElementById('chart')).getOption().series[0].type : ''"_s)
            .toString(),
        u"heatmap"_s);
    evaluateInPage(view, u"setView('bar3d')"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluateInPage(
            view, u"echarts.getInstanceByDom(document.getElementById('chart')).getOption().series[0].type"_s)
                    .toString() == u"bar3D"_s ||
            !log.linesContaining("olap: drawBar3d failed after retries: ").isEmpty(),
        10000);
    QVERIFY(log.linesContaining("echarts-gl FAILED").isEmpty());
    evaluateInPage(view, u"setView('cross')"_s);

    // A click on the row header Nord drills into it.
    replies.clear();
    evaluateInPage(view, u"document.querySelector('#cross tr:nth-child(3) th a').click()"_s);
    // The click reaches the program asynchronously, so the reply has to be waited for.
    QTRY_VERIFY(!replies.isEmpty());
    QCOMPARE(takeReplyElements(replies).first().attribute(u"ID"_s), u"61"_s);
    QCOMPARE(fieldText(form->findFieldByName(u"od_dim"_s)), u"Region"_s);
    // The level sent is the one on display, Land, not the next one down.
    QCOMPARE(fieldText(form->findFieldByName(u"od_ebene"_s)), u"Land"_s);
    QCOMPARE(fieldText(form->findFieldByName(u"od_member"_s)), u"Nord"_s);
    // A title the page sets for itself is no command.
    olap->onTitleChanged(u"OLAP"_s);
    // Gives a wrongly sent reply time to arrive before the spy is checked.
    QTest::qWait(20);
    QVERIFY(replies.isEmpty());
    deleteFormWindows();
}

QTEST_MAIN(TestOlap)
#include "tst_olap.moc"
