#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// recolour.svg holds an outline glyph (stroke only) at the top left, a filled glyph without colour at the
// top right, one with a colour of its own at the bottom left, and one that takes the current colour
// with a black outline at the bottom right.
QString fixture(const char *name)
{
    return QStringLiteral(NYX_TEST_FIXTURES_DIR "/styles/") + QLatin1String(name);
}

QColor pixel(const QPixmap &pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

} // namespace

class TestSvgRecolour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void themeColoursReachTheGlyph_data();
    void themeColoursReachTheGlyph();
    void commandIconIsWhiteOnNeutralAccent();
    void drawingIsCentredKeepingItsAspectRatio();
    void textThatIsNoXmlStaysUnchanged();
    void missingFileGivesNullPixmap();
    void secondColourChangesOnlyTheSvgElement();
};

void TestSvgRecolour::cleanup()
{
    setThemeDarkFlag(false);
}

void TestSvgRecolour::themeColoursReachTheGlyph_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("glyph");
    QTest::newRow("light") << false << QColor(QStringLiteral("#2d2d2d"));
    QTest::newRow("dark") << true << QColor(QStringLiteral("#f1f1f1"));
}

void TestSvgRecolour::themeColoursReachTheGlyph()
{
    QFETCH(bool, dark);
    QFETCH(QColor, glyph);
    setThemeDarkFlag(dark);
    SVGRenderer renderer(fixture("recolour.svg"), QSize(48, 48));
    renderer.fillBackground(QStringLiteral("transparent"));
    renderer.setColor(textColor().name());
    const QPixmap pixmap = renderer.renderPixmap();
    QCOMPARE(pixmap.size(), QSize(48, 48));

    // Outline: the stroke takes the colour, the inside stays empty.
    QCOMPARE(pixel(pixmap, 4, 12), glyph);
    QCOMPARE(pixel(pixmap, 12, 12).alpha(), 0);
    // A shape without colour is filled; one with its own fill keeps it.
    QCOMPARE(pixel(pixmap, 36, 12), glyph);
    QCOMPARE(pixel(pixmap, 12, 36), QColor(Qt::green));
    // "currentColor" fill takes the colour, its black outline stays black.
    QCOMPARE(pixel(pixmap, 36, 36), glyph);
    QCOMPARE(pixel(pixmap, 28, 36), QColor(Qt::black));
}

void TestSvgRecolour::commandIconIsWhiteOnNeutralAccent()
{
    SVGRenderer renderer(QStringLiteral(":pics/svg/weiteres.svg"), QSize(40, 40));
    renderer.fillBackground(neutralAccentColor().name());
    renderer.setColor(QStringLiteral("white"));
    const QPixmap pixmap = renderer.renderPixmap();
    QCOMPARE(pixel(pixmap, 1, 1), QColor(QStringLiteral("#647684")));
    QCOMPARE(pixel(pixmap, 20, 20), QColor(Qt::white));
}

void TestSvgRecolour::drawingIsCentredKeepingItsAspectRatio()
{
    SVGRenderer renderer(fixture("wide.svg"), QSize(40, 40));
    renderer.fillBackground(QStringLiteral("#0000ff"));
    renderer.setColor(QStringLiteral("#ff0000"));
    const QPixmap pixmap = renderer.renderPixmap();
    QCOMPARE(pixel(pixmap, 20, 9), QColor(Qt::blue));
    QCOMPARE(pixel(pixmap, 20, 10), QColor(Qt::red));
    QCOMPARE(pixel(pixmap, 0, 29), QColor(Qt::red));
    QCOMPARE(pixel(pixmap, 39, 20), QColor(Qt::red));
    QCOMPARE(pixel(pixmap, 20, 30), QColor(Qt::blue));
}

void TestSvgRecolour::textThatIsNoXmlStaysUnchanged()
{
    SVGRenderer renderer(fixture("broken.svg"), QSize(10, 10));
    renderer.fillBackground(QStringLiteral("#ff0000"));
    renderer.setColor(QStringLiteral("white"));
    const QPixmap pixmap = renderer.renderPixmap();
    QCOMPARE(pixmap.size(), QSize(10, 10));
    QCOMPARE(pixel(pixmap, 5, 5), QColor(Qt::red));
}

void TestSvgRecolour::missingFileGivesNullPixmap()
{
    SVGRenderer renderer(QStringLiteral("/no/such/file.svg"), QSize(40, 40));
    renderer.fillBackground(QStringLiteral("red"));
    renderer.setColor(QStringLiteral("white"));
    QVERIFY(renderer.renderPixmap().isNull());
}

void TestSvgRecolour::secondColourChangesOnlyTheSvgElement()
{
    SVGRenderer renderer(fixture("recolour.svg"), QSize(48, 48));
    renderer.setColor(QStringLiteral("#ff0000"));
    renderer.setColor(QStringLiteral("#0000ff"));
    const QPixmap pixmap = renderer.renderPixmap();
    // The children coloured by the first call keep the first colour.
    QCOMPARE(pixel(pixmap, 36, 12), QColor(Qt::red));
    QCOMPARE(pixel(pixmap, 4, 12), QColor(Qt::red));
    QCOMPARE(pixel(pixmap, 12, 36), QColor(Qt::green));

    // An outline drawing that inherits the root's stroke: the root's stroke takes the colour too.
    SVGRenderer outline(fixture("rootstroke.svg"), QSize(10, 10));
    outline.setColor(QStringLiteral("#123456"));
    const QPixmap outlined = outline.renderPixmap();
    QCOMPARE(pixel(outlined, 2, 5), QColor(QStringLiteral("#123456")));
    QCOMPARE(pixel(outlined, 5, 5).alpha(), 0);
}

QTEST_MAIN(TestSvgRecolour)

#include "tst_svgrecolour.moc"
