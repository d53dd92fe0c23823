// nyx-test: x11
#include "forms/fglform.h"
#include "forms/styles/formcolorstrip.h"
#include "screen/screenhandler.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// The colour the X server shows at a point of the widget, from a grab of the screen.
QColor screenPixel(QWidget *widget, const QPoint &point)
{
    const QPoint global = widget->mapToGlobal(point);
    const QPixmap shot = widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1);
    return shot.isNull() ? QColor() : shot.toImage().pixelColor(0, 0);
}

QPoint middleOf(const QWidget *strip)
{
    return QPoint(strip->width() / 2, strip->height() / 2);
}

} // namespace

// The program's form-colour document paints the thin strip under a program window's content.
class TestFormColourStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourDocumentPaintsTheStripOnScreen();
};

void TestFormColourStrip::colourDocumentPaintsTheStripOnScreen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ScreenHandler handler;
    handler.createWindow(QStringLiteral("w_kunde"), QString(), 0, 0, 0, 0, QStringLiteral("kunde"));
    FglForm *kunde = handler.currentForm();
    handler.createWindow(QStringLiteral("w_artikel"), QString(), 0, 0, 0, 0, QStringLiteral("artikel"));
    FglForm *artikel = handler.currentForm();
    QVERIFY(kunde && artikel && kunde != artikel);
    for (FglForm *form : {kunde, artikel}) {
        form->resize(400, 300);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    auto *kundeStrip = kunde->findChild<FormColorStrip *>();
    auto *artikelStrip = artikel->findChild<FormColorStrip *>();
    QVERIFY(kundeStrip && artikelStrip);
    QVERIFY(!kundeStrip->isVisible());

    handler.handleXMLColors(QStringLiteral(
        "<?xml version=\"1.0\"?><FORMS><FORM name=\"kunde\" color=\"#c0392b\"/><FORM name=\"lager\" "
        "color=\"blue\"/></FORMS>"));

    // The window of the coloured form shows the strip, across the window, in the colour; the other one
    // keeps none.
    QTRY_VERIFY(kundeStrip->isVisible());
    QCOMPARE(kundeStrip->height(), FormColorStrip::stripHeight);
    QVERIFY(kundeStrip->width() > kunde->width() / 2);
    QVERIFY(!artikelStrip->isVisible());
    const QColor red(QStringLiteral("#c0392b"));
    QTRY_COMPARE(screenPixel(kundeStrip, middleOf(kundeStrip)), red);
    QTRY_COMPARE(screenPixel(kundeStrip, QPoint(2, 1)), red);
    // Just above the strip the window shows its own background.
    QVERIFY(screenPixel(kundeStrip, QPoint(kundeStrip->width() / 2, -2)) != red);
}

QTEST_MAIN(TestFormColourStrip)

#include "tst_formcolourstrip.moc"
