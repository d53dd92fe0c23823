/*
 * Shows help bubbles through the manager singleton and checks their size, position, colours, title
 * format, closing keys and replacement. The tests call showHelp() and then read currentBubble(),
 * so the singleton is the state they share, and cleanup() empties it after a test or data row.
 * Fading and the deletion that follows run on the event loop: a state set at once is compared
 * directly, a later one is polled with the QTRY macros. A bubble deletes itself after its
 * fade-out, so tests that wait for this hold it in a QPointer.
 */
#include "assist/fieldhelp/fieldhelpmanager.h"
#include "assist/fieldhelp/fieldhelpwidget.h"
#include "appearance/theme/themeflag.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFieldHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void bubbleIsCentredWithinItsBoundsInTheThemeColours_data();
    void bubbleIsCentredWithinItsBoundsInTheThemeColours();
    void closingKeysFadeTheBubbleOut_data();
    void closingKeysFadeTheBubbleOut();
    void newHelpReplacesTheShownBubble();
    void titleIsShownAsTyped();
};

void TestFieldHelp::cleanup()
{
    setThemeDarkFlag(false);
    // Deleting skips the fade-out. It reaches only the current bubble, not a replaced one that is
    // still fading.
    if (FieldHelpWidget *bubble = FieldHelpManager::instance()->currentBubble())
        delete bubble;
}

void TestFieldHelp::bubbleIsCentredWithinItsBoundsInTheThemeColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size"); // an empty size: anything within the bounds
    QTest::addColumn<QString>("titleBar");
    QTest::newRow("marked-up text, light")
        << false << u"Die <b>Kundennummer</b> ist sechsstellig."_s << QSize() << u"#0078d4"_s;
    // An empty text gives the smallest size, and 400 times 18 characters, 7200 in all, the
    // largest. The size for the short text depends on the font, so its row names none.
    QTest::newRow("empty text, dark") << true << QString() << QSize(300, 150) << u"#007acc"_s;
    QTest::newRow("long text") << false << u"Sehr lange Hilfe. "_s.repeated(400) << QSize(500, 400)
                               << u"#0078d4"_s;
}

void TestFieldHelp::bubbleIsCentredWithinItsBoundsInTheThemeColours()
{
    QFETCH(bool, dark);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(QString, titleBar);
    setThemeDarkFlag(dark);
    FieldHelpManager::instance()->showHelp(u"Hilfe"_s, text);
    FieldHelpWidget *bubble = FieldHelpManager::instance()->currentBubble();
    QVERIFY(bubble && bubble->isVisible());
    // QSize() is -1 by -1 and so not valid, which selects the range check; QSize(0, 0) would be
    // valid and compared exactly.
    if (size.isValid()) {
        QCOMPARE(bubble->size(), size);
    } else {
        QVERIFY(bubble->width() >= 300 && bubble->width() <= 500);
        QVERIFY(bubble->height() >= 150 && bubble->height() <= 400);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds down: in an area of 1920 x 1040 at (0, 0) it is (959, 519), so a
    // bubble of 300 x 150 belongs at (809, 444).
    QCOMPARE(bubble->pos(),
             QPoint(area.center().x() - bubble->width() / 2, area.center().y() - bubble->height() / 2));
    QCOMPARE(bubble->titleLabel()->text(), u"Hilfe"_s);
    QCOMPARE(bubble->textLabel()->textFormat(), Qt::RichText);
    QTRY_COMPARE(bubble->opacity(), 1.0);
    // The title bar inside the shadow margin, left of the close button.
    const QImage image = bubble->grab().toImage();
    QCOMPARE(image.pixelColor(FieldHelpWidget::shadowMargin + 6, FieldHelpWidget::shadowMargin + 4).name(),
             titleBar);
    // Whether the window really gets the focus is up to the window system, so the focus policy
    // alone is accepted too.
    QVERIFY(bubble->hasFocus() || bubble->focusPolicy() == Qt::StrongFocus);
}

void TestFieldHelp::closingKeysFadeTheBubbleOut_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
}

void TestFieldHelp::closingKeysFadeTheBubbleOut()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    FieldHelpManager::instance()->showHelp(u"Hilfe"_s, u"Text"_s);
    QPointer<FieldHelpWidget> bubble = FieldHelpManager::instance()->currentBubble();
    QTRY_COMPARE(bubble->opacity(), 1.0);
    QTest::keyClick(bubble, Qt::Key(key));
    QCOMPARE(bubble->isFadingOut(), closes);
    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(bubble.isNull(), 1000);
        QVERIFY(!FieldHelpManager::instance()->currentBubble());
    } else {
        QTest::qWait(200);
        QVERIFY(bubble && bubble->isVisible());
    }
}

void TestFieldHelp::newHelpReplacesTheShownBubble()
{
    FieldHelpManager::instance()->showHelp(u"Erste"_s, u"eins"_s);
    QPointer<FieldHelpWidget> first = FieldHelpManager::instance()->currentBubble();
    QTRY_COMPARE(first->opacity(), 1.0);
    FieldHelpManager::instance()->showHelp(u"Zweite"_s, u"zwei"_s);
    FieldHelpWidget *second = FieldHelpManager::instance()->currentBubble();
    // The first bubble still exists while it fades, so the second cannot have been given its
    // address.
    QVERIFY(second != first);
    QVERIFY(first->isFadingOut());
    QVERIFY(second->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 1000);
    // The end of the old bubble must not clear the manager's pointer to the new one.
    QCOMPARE(FieldHelpManager::instance()->currentBubble(), second);
    QCOMPARE(second->titleLabel()->text(), u"Zweite"_s);
}

// The title is plain text: angle brackets and entities in it are shown, not read as markup.
void TestFieldHelp::titleIsShownAsTyped()
{
    // Shows only the part that would be left if the tag were read as markup; its width is the
    // measure for the full title below.
    FieldHelpManager::instance()->showHelp(u"Preis "_s, u"<b>netto</b>"_s);
    QPointer<FieldHelpWidget> cut = FieldHelpManager::instance()->currentBubble();
    QVERIFY(cut);
    const int cutWidth = cut->titleLabel()->sizeHint().width();
    FieldHelpManager::instance()->showHelp(u"Preis <netto> &amp;"_s, u"<b>netto</b>"_s);
    FieldHelpWidget *bubble = FieldHelpManager::instance()->currentBubble();
    QVERIFY(bubble && bubble != cut);
    QCOMPARE(bubble->titleLabel()->textFormat(), Qt::PlainText);
    QVERIFY2(bubble->titleLabel()->sizeHint().width() > cutWidth + 20,
             qPrintable(u"%1 <= %2"_s.arg(bubble->titleLabel()->sizeHint().width()).arg(cutWidth)));
    QCOMPARE(bubble->textLabel()->textFormat(), Qt::RichText);
}

QTEST_MAIN(TestFieldHelp)
#include "tst_fieldhelp.moc"
