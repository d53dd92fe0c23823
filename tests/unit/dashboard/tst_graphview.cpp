// The graph view's Qt Charts scene: axes fitted to the data, the fixed sets of bars and lines, pie slices,
// the off-screen picture, and the label that stands in for a scene that does not load.

#include "documents/diagram/graphview.h"

#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The colour is left invalid, so what the view draws for such a series is its own default;
// seriesTakeTheFixedSets relies on this when it checks the colour of line0.
GraphSeries line(QList<double> values, const QString &name = QString())
{
    return GraphSeries{GraphSeries::Line, name, QColor(), values};
}

// Looks each name up in the loaded scene and keeps the order line0 to line3, so callers can
// compare whole lists. A name with no object counts as not visible.
QStringList visibleLines(const GraphView &view)
{
    QStringList names;
    for (const QString &name : {u"line0"_s, u"line1"_s, u"line2"_s, u"line3"_s}) {
        QObject *series = view.findQmlChild(name);
        if (series && series->property("visible").toBool())
            names.append(name);
    }
    return names;
}

} // namespace

// Each test builds its own GraphView, feeds it through setCategoryData or setPieData, and then
// reads the result back from the QML objects by name. No state passes between the tests except the
// render backend set in initTestCase.
class TestGraphView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Quick reads this variable when it picks its renderer, so it has to be set before the
    // first view exists. QTest runs initTestCase ahead of the other slots.
    void initTestCase() { QVERIFY(qputenv("QT_QUICK_BACKEND", "software")); }
    void axisFitsTheValues_data();
    void axisFitsTheValues();
    void seriesTakeTheFixedSets();
    void pieAndPicture();
    void brokenSceneShowsTheLabel();
};

void TestGraphView::axisFitsTheValues_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Both ends lie 1.96 outside the data: -2 becomes -3.96 and 10 becomes 11.96.
    QTest::newRow("negative value") << QList<double>{5, 10, -2} << -3.96 << 11.96;
    // The low end stays on zero without a margin, while the high end gains a tenth: 50 becomes 55.
    QTest::newRow("from zero") << QList<double>{0, 25, 50} << 0.0 << 55.0;
}

void TestGraphView::axisFitsTheValues()
{
    QFETCH(QList<double>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    GraphView view;
    QVERIFY(view.isReady());
    view.setCategoryData({u"a"_s, u"b"_s, u"c"_s},
                         {GraphSeries{GraphSeries::Bar, u"Umsatz"_s, QColor(), values}});
    QObject *axis = view.findQmlChild(u"yAxis"_s);
    QVERIFY(axis);
    // QCOMPARE on doubles is relative, so an expected 0.0 is met only by exactly zero.
    QCOMPARE(axis->property("min").toDouble(), low);
    QCOMPARE(axis->property("max").toDouble(), high);
    QCOMPARE(view.findQmlChild(u"xAxis"_s)->property("categories").toStringList(),
             (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(view.findQmlChild(u"barSet0"_s)->property("label").toString(), u"Umsatz"_s);
    QCOMPARE(view.findQmlChild(u"barSet0"_s)->property("count").toInt(), 3);
}

void TestGraphView::seriesTakeTheFixedSets()
{
    GraphView view;
    QVERIFY(view.isReady());
    QList<GraphSeries> five;
    // One line more than the four fixed ones: L0 to L3 land in line0 to line3, and L4 finds no
    // place.
    for (int i = 0; i < 5; ++i)
        five.append(line({double(i), double(i + 1)}, u"L%1"_s.arg(i)));
    view.setCategoryData({u"a"_s, u"b"_s}, five);
    QCOMPARE(visibleLines(view), (QStringList{u"line0"_s, u"line1"_s, u"line2"_s, u"line3"_s}));
    QCOMPARE(view.findQmlChild(u"line3"_s)->property("name").toString(), u"L3"_s);
    QCOMPARE(view.findQmlChild(u"line3"_s)->property("count").toInt(), 2);
    QCOMPARE(view.findQmlChild(u"line0"_s)->property("color").value<QColor>(), QColor(u"#199e70"_s));

    // A later call with one line and two bars hides the lines it does not use and empties the third set.
    view.setCategoryData({u"a"_s},
                         {line({7}), GraphSeries{GraphSeries::Bar, {}, QColor(Qt::red), {1}},
                          GraphSeries{GraphSeries::Bar, {}, QColor(), {2}}, GraphSeries{7, {}, {}, {9}}});
    // The series of kind 7 must leave no trace: its value 9 shows up neither in line1 nor in
    // barSet2.
    QCOMPARE(visibleLines(view), QStringList{u"line0"_s});
    QCOMPARE(view.findQmlChild(u"line1"_s)->property("count").toInt(), 0);
    QCOMPARE(view.findQmlChild(u"barSet0"_s)->property("color").value<QColor>(), QColor(Qt::red));
    // The first bar brings its own red; the second has no valid colour and gets the default.
    QCOMPARE(view.findQmlChild(u"barSet1"_s)->property("color").value<QColor>(), QColor(u"#3987e5"_s));
    QCOMPARE(view.findQmlChild(u"barSet2"_s)->property("count").toInt(), 0);
}

void TestGraphView::pieAndPicture()
{
    GraphView view;
    QVERIFY(view.isReady());
    // Two slices but one colour, so the second slice has to be drawn without a given one.
    view.setPieData({{u"Nord"_s, 3}, {u"Süd"_s, 1}}, {QColor(Qt::darkGreen)});
    QObject *pie = view.findQmlChild(u"pie"_s);
    QVERIFY(pie);
    QCOMPARE(pie->property("count").toInt(), 2);
    // The pie and the axis chart share the view, and only one of them is shown at a time.
    QVERIFY(view.findQmlChild(u"pieView"_s)->property("visible").toBool());
    QVERIFY(!view.findQmlChild(u"graphsView"_s)->property("visible").toBool());

    // Off screen, at the size asked for, with the chart drawn in it.
    view.setCategoryData({u"a"_s, u"b"_s},
                         {GraphSeries{GraphSeries::Bar, {}, QColor(), {4, 9}}, line({2, 6})});
    const QImage image = view.grabImage(QSize(980, 760));
    QCOMPARE(image.size(), QSize(980, 760));
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to meet the bar's area. The mask drops the
    // alpha byte, so only red, green and blue are compared.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y) & 0xffffff);
    }
    QVERIFY(colours.size() > 3);
    QVERIFY(colours.contains(QColor(u"#3987e5"_s).rgb() & 0xffffff));
    QVERIFY(!view.isVisible());
}

void TestGraphView::brokenSceneShowsTheLabel()
{
    // Must be registered before the constructor runs, as that is when the warning comes; QTest
    // also fails the test if the message never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"graphview-missing"_s));
    GraphView view(nullptr, GraphView::Scene::Unavailable);
    QVERIFY(!view.isReady());
    auto *label = view.findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), u"Grafik nicht verfügbar"_s);
    // The view itself is never shown, so isVisible would be false in any case; isHidden tells
    // whether the label was hidden explicitly.
    QVERIFY(!label->isHidden());
    QVERIFY(view.grabImage(QSize(200, 100)).isNull());
    QVERIFY(!view.findQmlChild(u"yAxis"_s));
    view.setCategoryData({u"a"_s}, {line({1})}); // does nothing
}

QTEST_MAIN(TestGraphView)
#include "tst_graphview.moc"
