// The report diagram window: how rows and slices become series, the saved picture and its bar colours, the
// failure without a graph scene, and a drawing the report job no longer waits for.
#include "documents/diagram/chart.h"
#include "documents/diagram/chartdiagramrenderer.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Compares channel by channel with some slack, because JPEG compression shifts colours slightly.
// For #3987e5 the red channel is 57, so 45 to 69 is accepted.
bool near(QRgb pixel, QColor colour)
{
    constexpr int tolerance = 12;
    return qAbs(qRed(pixel) - colour.red()) <= tolerance &&
           qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Looks at every fourth pixel in both directions, so one hit stands for about sixteen pixels of
// the picture.
int pixelsNear(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            count += near(image.pixel(x, y), colour);
    }
    return count;
}

} // namespace

class ChartTest : public QObject
{
    Q_OBJECT

private slots:
    void barSeries_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("first");
        QTest::addColumn<QList<double>>("second");
        QTest::addColumn<QString>("firstName");
        // The parts of a row belong to different series: the first parts give 10 and 5, the second
        // 20 and, since x is no number, 0. Names repeat for each row, and the first one already
        // names the first series.
        QTest::newRow("two rows, one value no number")
            << QStringList{"10|20", "5|x"} << QStringList{"Plan", "Ist", "Plan", "Ist"}
            << QList<double>{10, 5} << QList<double>{20, 0} << "Plan";
        // 1e400 is too large for a double and counts as 0, just like nan and inf, while the
        // ordinary negative number is kept.
        QTest::newRow("no finite number") << QStringList{"nan|inf", "1e400|-5"} << QStringList{"A"}
                                          << QList<double>{0, 0} << QList<double>{0, -5} << "A";
        // "3" has no second part and drops out of both series, so they stay equally long. The 7 in
        // the last row is a third part and is ignored. An empty name list gives an empty series
        // name.
        QTest::newRow("a row without bar is skipped") << QStringList{"1|2", "3", "4.5|6|7"} << QStringList{}
                                                      << QList<double>{1, 4.5} << QList<double>{2, 6} << "";
    }

    void barSeries()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, names);
        Chart chart;
        chart.rows = rows;
        chart.seriesNames = names;
        const QList<GraphSeries> series = chart.barSeries();
        QCOMPARE(series.size(), 2);
        QTEST(series.at(0).values, "first");
        QTEST(series.at(1).values, "second");
        QTEST(series.at(0).name, "firstName");
        // The picture test below searches the saved image for these same two colours.
        QCOMPARE(series.at(0).colour, QColor("#3987e5"));
        QCOMPARE(series.at(1).colour, QColor("#e58a39"));
    }

    void pieSlices()
    {
        Chart chart;
        chart.sliceLabels = {"a", "b", "c", "d"};
        // The dot groups thousands and the comma is the decimal sign, so the first text is 1234.56
        // and rounds to 1235. Halves round away from zero, to -3 and 3. Label d has no value and
        // still gets a slice of 0.
        chart.sliceValues = {"1.234,56", "-2,5", "2,5"};
        QList<double> values;
        for (const GraphSlice &slice : chart.pieSlices())
            values.append(slice.value);
        QCOMPARE(values, (QList<double>{1235, -3, 3, 0}));
    }

    void valueRange_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Positive values keep zero as the lower end and leave some room above the largest value.
        QTest::newRow("positive") << QList<double>{10, 40} << 0.0 << 44.2;
        // With a negative value both ends get room: the span from -10 to 40 is 50, and 5 on either
        // side gives -15 and 45.
        QTest::newRow("negative") << QList<double>{-10, 40} << -15.0 << 45.0;
        // No values still give a range of non-zero width.
        QTest::newRow("none") << QList<double>{} << 0.0 << 1.0;
    }

    void valueRange()
    {
        QFETCH(QList<double>, values);
        const auto [low, high] = GraphView::valueRange({GraphSeries{GraphSeries::Bar, {}, {}, values}});
        QTEST(low, "low");
        QTEST(high, "high");
    }

    void savedPictureShowsBothSeries()
    {
        QTemporaryDir folder;
        Chart chart;
        chart.rows = {"40|25", "30|60"};
        chart.categories = {"Jan", "Feb"};
        chart.seriesNames = {"Plan", "Ist"};
        // Has to come after the rows, categories and names are set, since it draws from them.
        chart.buildBarChart();
        QVERIFY(chart.saveImage(folder.path()));
        const QImage image(folder.filePath("Pictures/diagram.jpg"));
        QCOMPARE(image.size(), Chart::imageSize);
        // About 1000 samples mean some 16000 pixels, far more than a legend mark or blurred edges
        // would yield, so the bars themselves must be drawn.
        QVERIFY(pixelsNear(image, QColor("#3987e5")) > 1000);
        QVERIFY(pixelsNear(image, QColor("#e58a39")) > 1000);
        // Saving must work without ever putting the window on screen.
        QVERIFY(!chart.isVisible());
    }

    void withoutGraphSceneNothingIsSaved()
    {
        QTemporaryDir folder;
        Chart chart(GraphView::Scene::Unavailable);
        chart.rows = {"1|2"};
        chart.categories = {"Jan"};
        chart.buildBarChart();
        // Must be registered before the call that logs. It also makes the test fail if the message
        // does not appear.
        QTest::ignoreMessage(QtDebugMsg, "Chart::saveImage failed (null image = true )");
        QVERIFY(!chart.saveImage(folder.path()));
        QVERIFY(!QFile::exists(folder.filePath("Pictures/diagram.jpg")));
    }

    void rendererFromTheJobsThread()
    {
        QTemporaryDir folder;
        ReportDiagram diagram;
        diagram.kind = ReportDiagram::Kind::Pie;
        diagram.sliceLabels = {"a", "b"};
        diagram.sliceValues = {"3", "1"};
        ChartDiagramRenderer renderer;
        // Written by the job and read by the GUI thread. -1 means still running, 0 failed and 1
        // saved.
        std::atomic<int> result{-1};
        std::unique_ptr<QThread> job(QThread::create([&] {
            result = renderer.render(diagram, folder.path(), QStringLiteral("diagram_2.jpg")) ? 1 : 0;
        }));
        job->start();
        // The retry loop keeps running GUI events while the job waits for its drawing. A plain
        // wait() here would block the thread the drawing needs.
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), 1, 20000);
        QVERIFY(job->wait(5000));
        QCOMPARE(QImage(folder.filePath("Pictures/diagram_2.jpg")).size(), Chart::imageSize);
    }

    void aDrawingTheJobGaveUpOnWritesNothing()
    {
        // Held by pointer so that the folder can be deleted in the middle of the test, while the
        // path stays known.
        auto folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->path();
        // A short limit, so the job gives up long before the wait below ends.
        ChartDiagramRenderer renderer(50);
        bool result = true;
        // The GUI thread is busy (it runs no events) while the job waits.
        std::unique_ptr<QThread> job(
            QThread::create([&] { result = renderer.render({}, path, "diagram.jpg"); }));
        job->start();
        // Blocks without running events, so the drawing stays pending until the job has given up.
        // The plain bool may be read afterwards because the thread has ended.
        QVERIFY(job->wait(10000));
        QVERIFY(!result);
        folder.reset(); // the job removes its folder
        // Now the late drawing request gets its turn; it must not bring the deleted folder back.
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
