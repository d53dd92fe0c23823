/*
 * Checks how Label shows and resizes pictures and PDFs and reports double clicks, where ButtonEdit
 * and DateEdit place their buttons, and how the button icons are tinted. initTestCase has to
 * succeed first: it registers the event types that the signal spies record and an icon resource
 * built at run time. The tint tests move the focus between fields of a FieldWindow and then read
 * the colours from the drawn button. The theme is shared by the whole process through
 * ThemeManager::instance(), so tests that switch it to Dark set it back to Light at their end.
 */
#include "widgets/events/fglevent.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/label.h"
#include "widgets/fields/tintedsvgpixmap.h"
#include "appearance/theme/thememanager.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The fields under test are given "pics/testlupe.png"; this SVG has the same base name, and its
// tinted form is what the button is expected to show.
const QString kSvgIcon = QStringLiteral(":pics/svg/testlupe.svg");
// These tints have to match the ones the fields use. The unfocused one is the same colour as the
// "#C9A227" passed to tintedSvgPixmap further down.
const QColor kUnfocusedTint(0xC9, 0xA2, 0x27);
const QColor kFocusedLightTint(0xFF, 0xFF, 0xFF);
const QColor kFocusedDarkTint(0x33, 0x33, 0x33);

// The test icon ":pics/svg/testlupe.svg" (a filled square) compiled with Qt's resource compiler and
// registered in this process. The calendar icon comes with the client's own resources.
bool registerTestIcons(QString *error)
{
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    const QString output = QDir::tempPath() + QStringLiteral("/editing-icons.rcc");
    QProcess process;
    // The binary format is the one QResource::registerResource() can load at run time, without
    // linking the icon into the test.
    process.start(rcc,
                  {QStringLiteral("--binary"), QStringLiteral(NYX_TEST_FIXTURES_DIR "/editing/icons.qrc"),
                   QStringLiteral("-o"), output});
    // waitForFinished() is also false when rcc could not be started. Its error output is then
    // empty, so the message adds the process's own error string.
    if (!process.waitForFinished() || process.exitCode() != 0) {
        *error = QStringLiteral("rcc failed: ") + QString::fromLocal8Bit(process.readAllStandardError()) +
                 process.errorString();
        return false;
    }
    if (!QResource::registerResource(output)) {
        *error = QStringLiteral("cannot register ") + output;
        return false;
    }
    return true;
}

QString writePdf(const QString &name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Lieferschein"));
    // Ending the painter completes the document, so the caller can load the file as soon as it has
    // the path.
    painter.end();
    return path;
}

// Allows a small difference per channel, as drawing and scaling may shift a colour slightly: a red
// of 201 matches 198 to 204. Alpha is ignored.
bool sameColor(const QColor &a, const QColor &b)
{
    constexpr int tolerance = 3;
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Reading one pixel is enough only because the test icon is a filled square. The centre is taken
// from the image's size, not the button's, so it also holds on a screen with a scale factor.
QColor iconCentre(QPushButton *button)
{
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Whether the drawn button shows the colour: the calendar icon is a line drawing, so its pixels are
// counted instead of looking at one spot.
bool showsColor(QPushButton *button, const QColor &color)
{
    // A few stray pixels, such as blended edges that happen to come close to the colour, do not
    // count as a match.
    constexpr int minimumPixels = 20;
    const QImage image = button->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += sameColor(image.pixelColor(x, y), color) ? 1 : 0;
    }
    return count >= minimumPixels;
}

// A form window whose first field is a plain edit, so the focus can move on and off the others.
class FieldWindow : public QWidget
{
public:
    Edit *first = new Edit;
    QVBoxLayout *layout = new QVBoxLayout(this);

    FieldWindow()
    {
        // A disabled widget cannot take the focus, so the fields are enabled explicitly here and
        // in add().
        first->setEnabled(true);
        layout->addWidget(first);
    }

    // The layout makes the window the field's parent, so the window deletes it and the tests must
    // not. The field's own type is returned, which lets a test call getButtonObj() or button() on
    // it directly.
    template<typename Field>
    Field *add(Field *field)
    {
        field->setEnabled(true);
        layout->addWidget(field);
        return field;
    }

    // hasFocus() is true only in the active window, so the focus tests have to check this result
    // before they go on.
    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
};

} // namespace

class TestImageLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void doubleClick_data();
    void doubleClick();
    void doubleClickOnPdf();
    void autoScaleFollowsWidth();
    void pdfViewFillsTheLabel();
    void fieldButtonPlacement_data();
    void fieldButtonPlacement();
    void buttonIconTintFollowsFocus();
    void iconWithoutSvgKeepsItsLook();
    void tintCacheSharedUntilThemeChange();
};

void TestImageLabel::initTestCase()
{
    // Comes before any spy is created, since a spy has to store the Fgl::Event argument of
    // fieldEvent.
    Fgl::registerEventMetaTypes();
    QString error;
    QVERIFY2(registerTestIcons(&error), qPrintable(error));
    // Shows that the path inside the compiled resource is the one the tests use, not just that
    // some file was registered.
    QVERIFY(QFile::exists(kSvgIcon));
}

void TestImageLabel::doubleClick_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("attribute"); // empty: no event

    // F5 is a key name and goes out as "3004", while "zoom" is not one and goes out unchanged.
    QTest::newRow("key name becomes its code") << true << "F5" << int(Qt::LeftButton) << "3004";
    QTest::newRow("action name as it is") << true << "zoom" << int(Qt::LeftButton) << "zoom";
    QTest::newRow("right button raises nothing") << true << "zoom" << int(Qt::RightButton) << "";
    QTest::newRow("text label raises nothing") << false << "zoom" << int(Qt::LeftButton) << "";
    QTest::newRow("image without action raises nothing") << true << "" << int(Qt::LeftButton) << "";
}

void TestImageLabel::doubleClick()
{
    QFETCH(bool, image);
    QFETCH(QString, action);
    QFETCH(int, button);
    QFETCH(QString, attribute);

    Label label;
    label.setImage(image);
    label.action = action;
    label.resize(100, 50);
    label.show();
    QSignalSpy raised(&label, &Label::fieldEvent);

    QTest::mouseDClick(&label, Qt::MouseButton(button));
    QCOMPARE(raised.size(), attribute.isEmpty() ? 0 : 1);
    if (!attribute.isEmpty()) {
        // The first argument of the first recorded signal.
        const auto event = raised.first().first().value<Fgl::Event>();
        QCOMPARE(event.type, Fgl::OnAction);
        QCOMPARE(event.attribute, attribute);
        QVERIFY(event.id.isEmpty());
    }
}

void TestImageLabel::doubleClickOnPdf()
{
    Label label;
    label.setImage(true);
    label.action = QStringLiteral("oeffnen");
    label.resize(200, 150);
    label.show();
    label.showPdf(writePdf(QStringLiteral("lieferschein.pdf")));
    QVERIFY(label.isShowingPdf());
    QSignalSpy raised(&label, &Label::fieldEvent);

    // The PDF view covers the label and its viewport receives the mouse, so the clicks are sent
    // there and have to find their way to the label's fieldEvent.
    QWidget *viewport = label.pdfView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton);
    // A single click must stay silent; otherwise the double click below would raise more than one
    // event.
    QCOMPARE(raised.size(), 0);
    QTest::mouseDClick(viewport, Qt::LeftButton);
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.first().first().value<Fgl::Event>().attribute, QStringLiteral("oeffnen"));
    QTest::mouseDClick(viewport, Qt::RightButton);
    QCOMPARE(raised.size(), 1);
}

void TestImageLabel::autoScaleFollowsWidth()
{
    QPixmap picture(400, 200);
    picture.fill(Qt::red);

    Label scaled;
    scaled.setImage(true);
    scaled.autoScale = true;
    scaled.pixelWidth = 200;
    scaled.pixelHeight = 100;
    // No picture has been set yet, so the hint comes from pixelWidth.
    QCOMPARE(scaled.sizeHint().width(), 200);
    scaled.resize(200, 100);
    scaled.show();
    scaled.showScaledPixmap(picture);
    // The size is compared independent of the device pixel ratio, so the numbers hold on scaled
    // screens too.
    QCOMPARE(scaled.pixmap().deviceIndependentSize().toSize(), QSize(200, 100));

    // Only the width changes. The 400 x 200 picture gives a height of 300 * 200 / 400 = 150, and
    // the label itself has to grow from 100 to 150 with it.
    scaled.resize(300, scaled.height());
    QCOMPARE(scaled.pixmap().deviceIndependentSize().toSize(), QSize(300, 150));
    QCOMPARE(scaled.height(), 150);

    // Without autoScale the picture keeps its size.
    Label fixed;
    fixed.setImage(true);
    fixed.pixelWidth = 200;
    fixed.pixelHeight = 100;
    fixed.resize(200, 100);
    fixed.show();
    fixed.showScaledPixmap(picture);
    fixed.resize(300, 100);
    QCOMPARE(fixed.pixmap().deviceIndependentSize().toSize(), QSize(200, 100));
    // Calls the base class version past any override: without autoScale both have to agree.
    QCOMPARE(fixed.sizeHint(), static_cast<QLabel &>(fixed).QLabel::sizeHint());
}

void TestImageLabel::pdfViewFillsTheLabel()
{
    Label label;
    label.setImage(true);
    label.autoScale = true;
    label.pixelWidth = 210;
    label.pixelHeight = 297;
    label.resize(210, 297);
    label.show();
    label.showPdf(writePdf(QStringLiteral("a4.pdf")));
    QVERIFY(label.isShowingPdf());

    // The old height of 297 is passed in, but the label corrects it to the 210 : 297 ratio: 420 *
    // 297 / 210 = 594. The PDF view has to follow to the same size.
    label.resize(420, label.height());
    QCOMPARE(label.height(), 594);
    QCOMPARE(label.pdfView()->size(), label.size());
}

void TestImageLabel::fieldButtonPlacement_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("image");
    // The expected rectangles are written as sums to show their origin. The first row works out to
    // x = 175, y = 2 and a size of 24 x 26.
    QTest::addColumn<QRect>("geometry");

    // A field of 200 x 30: right edge 199, bottom edge 29.
    QTest::newRow("ButtonEdit: full height less 4, at the right edge")
        << "ButtonEdit"
        << "pics/testlupe.png" << QRect(199 - 24, (29 - 26 + 1) / 2, 24, 26);
    // Works out to x = 189, y = 1. The button is 2 pixels taller than in the row above and starts
    // 14 further right.
    QTest::newRow("ButtonEdit with a calendar image sits further right")
        << "ButtonEdit"
        << "pics/kalender.png" << QRect(199 - 24 + 14, (29 - 28 + 1) / 2, 24, 28);
    // Works out to x = 164, y = 0, so the button takes the full height and ends exactly at the
    // field's right edge, 164 + 36 = 200.
    QTest::newRow("DateEdit") << "DateEdit"
                              << "" << QRect(199 - 36 + 1, (29 - 30 + 1) / 2, 36, 30);
}

void TestImageLabel::fieldButtonPlacement()
{
    QFETCH(QString, kind);
    QFETCH(QString, image);
    QFETCH(QRect, geometry);

    // The two classes name their button getter differently, so the button is fetched before the
    // field is kept as a plain LineEdit.
    std::unique_ptr<LineEdit> field;
    QPushButton *button = nullptr;
    if (kind == QLatin1String("DateEdit")) {
        auto *date = new DateEdit;
        button = date->button();
        field.reset(date);
    } else {
        auto *edit = new ButtonEdit(image);
        button = edit->getButtonObj();
        field.reset(edit);
    }
    // A hidden widget gets its resize event only when shown, so the button's place is checked
    // after both calls.
    field->resize(200, 30);
    field->show();
    QCOMPARE(button->geometry(), geometry);

    // Without an image there is no button to place.
    ButtonEdit plain{QString()};
    plain.resize(200, 30);
    plain.show();
    // Code that asks for the button has to expect null when the field was created with an empty
    // image name.
    QVERIFY(!plain.getButtonObj());
}

void TestImageLabel::buttonIconTintFollowsFocus()
{
    FieldWindow window;
    auto *lookup = window.add(new ButtonEdit(QStringLiteral("pics/testlupe.png")));
    auto *date = window.add(new DateEdit);
    QVERIFY(window.showActive());
    QPushButton *lookupButton = lookup->getButtonObj();
    QPushButton *dateButton = date->button();
    QVERIFY(sameColor(iconCentre(lookupButton), kUnfocusedTint));
    QVERIFY(showsColor(dateButton, kUnfocusedTint));
    QVERIFY(!showsColor(dateButton, kFocusedLightTint));

    lookup->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(lookup->hasFocus());
    QVERIFY2(sameColor(iconCentre(lookupButton), kFocusedLightTint),
             qPrintable(iconCentre(lookupButton).name()));

    date->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(date->hasFocus());
    // Losing the focus has to bring back the unfocused tint, not just gaining it set the other
    // one.
    QVERIFY(sameColor(iconCentre(lookupButton), kUnfocusedTint));
    QVERIFY(showsColor(dateButton, kFocusedLightTint));
    QVERIFY(!showsColor(dateButton, kUnfocusedTint));

    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    // The focus leaves and returns after the theme change, so lookup gains it anew under the dark
    // theme.
    window.first->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(window.first->hasFocus());
    lookup->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(lookup->hasFocus());
    QVERIFY2(sameColor(iconCentre(lookupButton), kFocusedDarkTint),
             qPrintable(iconCentre(lookupButton).name()));
    ThemeManager::instance()->setTheme(ThemeManager::Light);
}

void TestImageLabel::iconWithoutSvgKeepsItsLook()
{
    FieldWindow window;
    auto *field = window.add(new ButtonEdit(QStringLiteral("pics/nur_png.png")));
    QVERIFY(window.showActive());
    // Kept from before the focus moves, to show that a round of gaining and losing it leaves the
    // style sheet as it was when there is no SVG to tint.
    const QString styleSheet = field->styleSheet();
    QVERIFY(field->getButtonObj()->icon().isNull());

    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    window.first->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(window.first->hasFocus());
    QVERIFY(field->getButtonObj()->icon().isNull());
    QCOMPARE(field->styleSheet(), styleSheet);
}

void TestImageLabel::tintCacheSharedUntilThemeChange()
{
    // Starts from a known theme, whatever the tests before it left.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    const QSize size(24, 28);
    const QPixmap first = tintedSvgPixmap(kSvgIcon, QStringLiteral("#C9A227"), size);
    const QPixmap again = tintedSvgPixmap(kSvgIcon, QStringLiteral("#C9A227"), size);
    // Copies of a pixmap share their cache key, so equal keys mean the second call returned the
    // stored pixmap instead of drawing a new one.
    QCOMPARE(again.cacheKey(), first.cacheKey());
    QCOMPARE(first.size(), QSize(24, 24)); // aspect ratio kept
    // Another colour or another size has to give a pixmap of its own.
    QVERIFY(tintedSvgPixmap(kSvgIcon, QStringLiteral("#FFFFFF"), size).cacheKey() != first.cacheKey());
    QVERIFY(tintedSvgPixmap(kSvgIcon, QStringLiteral("#C9A227"), QSize(36, 30)).cacheKey() !=
            first.cacheKey());

    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    const QPixmap afterThemeChange = tintedSvgPixmap(kSvgIcon, QStringLiteral("#C9A227"), size);
    // The theme change emptied the cache, so the icon is drawn again. Colour and size are
    // unchanged, hence the new key but equal pixels.
    QVERIFY(afterThemeChange.cacheKey() != first.cacheKey());
    QCOMPARE(afterThemeChange.toImage(), first.toImage());
    ThemeManager::instance()->setTheme(ThemeManager::Light);
}

QTEST_MAIN(TestImageLabel)
#include "tst_imagelabel.moc"
