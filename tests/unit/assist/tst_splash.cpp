/*
 * Checks how the splash is painted, how it fades and what ends it. A splash becomes
 * SplashScreen::instance() in its constructor, before start(), and that pointer is the state the
 * tests share; cleanup() deletes what it still holds. A call of finish(), a click, the time limit,
 * a newer splash and the first size of a program window all lead to the same fade-out, after which
 * the splash deletes itself. Tests that follow it to its end therefore hold it in a QPointer and
 * let the event loop run.
 */
#include "assist/splash/splashscreen.h"
#include "forms/fglform.h"
#include "appearance/theme/themeflag.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void paintsBracketsTrackAndMessageInTheTheme_data();
    void paintsBracketsTrackAndMessageInTheTheme();
    void barSweepsInsideTheTrack();
    void startsCentredFadesInAndFadesOutToClosing();
    void finishDuringTheFadeInFadesFromTheOpacityReached();
    void startAndMessageDoNotRunQueuedWork();
    void clickOrTheTimeLimitEndsASplashNoWindowFinishes();
    void messageRestartsTheTimeLimit();
    void newSplashReplacesTheCurrentOne();
    void firstSizedProgramWindowFinishesTheSplash();
};

void TestSplash::cleanup()
{
    setThemeDarkFlag(false);
    delete SplashScreen::instance();
    QVERIFY(!SplashScreen::instance());
}

void TestSplash::paintsBracketsTrackAndMessageInTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("background");
    QTest::addColumn<QString>("track");
    QTest::newRow("light") << false << 245 << u"#d0d0d0"_s;
    QTest::newRow("dark") << true << 50 << u"#333333"_s;
}

void TestSplash::paintsBracketsTrackAndMessageInTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(int, background);
    QFETCH(QString, track);
    setThemeDarkFlag(dark);
    // Not started, so the phase stays 0, and grab() paints the widget without showing it.
    // cleanup() deletes it through instance().
    auto *splash = new SplashScreen;
    QCOMPARE(splash->size(), QSize(600, 400));
    const QImage plain = splash->grab().toImage();
    QCOMPARE(plain.pixelColor(5, 5), QColor(background, background, background));
    // The gold brackets: (20,20) down to (20,50) and across to (50,20), the same in the other corners.
    for (const QPoint &point :
         {QPoint(20, 35), QPoint(35, 20), QPoint(580, 35), QPoint(565, 380), QPoint(20, 365)})
        QCOMPARE(plain.pixelColor(point).name(), u"#d4af37"_s);
    QCOMPARE(plain.pixelColor(60, 60), QColor(background, background, background));
    // At phase 0 the bar is still left of the track.
    QCOMPARE(plain.pixelColor(210, 341).name(), track);
    QCOMPARE(plain.pixelColor(390, 342).name(), track);
    // No message, no text line.
    auto textPixels = [background](const QImage &image) {
        int count = 0;
        // 30 rows of 496 columns below the track; a pixel that is not background adds 1.
        for (int y = 352; y < 382; ++y)
            for (int x = 52; x < 548; ++x)
                count += image.pixelColor(x, y) != QColor(background, background, background);
        return count;
    };
    QCOMPARE(textPixels(plain), 0);
    splash->showMessage(u"Lade Programm..."_s);
    QCOMPARE(splash->message(), u"Lade Programm..."_s);
    QVERIFY(textPixels(splash->grab().toImage()) > 20);
}

void TestSplash::barSweepsInsideTheTrack()
{
    auto *splash = new SplashScreen;
    splash->start();
    // Phase 30: the bar at 30 * 260 / 100 + 140 = 218, 60 wide.
    QTRY_VERIFY(splash->phase() >= 30 && splash->phase() <= 40);
    // Integer division: phase 33 gives 8580 / 100 = 85 and so left = 225. The bar covers 225 to
    // 284, so 255 is gold and 287 shows the track again. No event loop runs before grab(), so the
    // phase stays as read.
    const int left = splash->phase() * 260 / 100 + 140;
    const QImage image = splash->grab().toImage();
    QCOMPARE(image.pixelColor(left + 30, 341).name(), u"#d4af37"_s);
    QCOMPARE(image.pixelColor(left + 62, 341).name(), u"#d0d0d0"_s);
    // Nothing of the bar outside the track.
    QCOMPARE(image.pixelColor(left + 30, 346), QColor(245, 245, 245));
}

void TestSplash::startsCentredFadesInAndFadesOutToClosing()
{
    QPointer<SplashScreen> splash = new SplashScreen;
    QCOMPARE(SplashScreen::instance(), splash.data());
    QVERIFY(!splash->isVisible());
    splash->start();
    QVERIFY(splash->isVisible());
    const QRect area = activeScreen()->availableGeometry();
    QCOMPARE(splash->pos(),
             QPoint(area.left() + (area.width() - 600) / 2, area.top() + (area.height() - 400) / 2));
    // The fade-in moves only once the event loop runs, so the value straight after start() is
    // still 0.
    QCOMPARE(splash->opacity(), 0.0);
    QTRY_COMPARE(splash->opacity(), 1.0);
    QCOMPARE(splash->windowOpacity(), 1.0);

    splash->finish();
    QVERIFY(splash->isFadingOut());
    QTRY_VERIFY(splash->opacity() < 1.0);
    QTRY_VERIFY(splash.isNull());
    QVERIFY(!SplashScreen::instance());
}

void TestSplash::finishDuringTheFadeInFadesFromTheOpacityReached()
{
    QPointer<SplashScreen> splash = new SplashScreen;
    splash->start();
    QTRY_VERIFY(splash->opacity() >= 0.3);
    splash->finish();
    const double reached = splash->opacity();
    // Had the fade-in already ended, the test would prove nothing, so it fails here.
    QVERIFY(reached < 1.0);
    // It goes down from there, never up to full opacity first.
    double highest = 0.0;
    QElapsedTimer clock;
    clock.start();
    // The splash deletes itself during qWait(), so the QPointer is tested before each read.
    while (splash && clock.elapsed() < 5000) {
        highest = qMax(highest, splash->opacity());
        QTest::qWait(5);
    }
    QVERIFY(highest <= reached);
    QTRY_VERIFY(splash.isNull());
}

void TestSplash::startAndMessageDoNotRunQueuedWork()
{
    // Inside the running event loop, as at a login: queued signals of the login wait for the step to end.
    auto *splash = new SplashScreen;
    bool ran = false;
    // Starts as true so that the test fails if the step is never run.
    bool ranDuringTheStep = true;
    QTimer::singleShot(0, this, [&] {
        // Queued before start(): if start() or showMessage() processed events, this call would run
        // and set ran too early.
        QMetaObject::invokeMethod(
            this, [&ran] { ran = true; }, Qt::QueuedConnection);
        splash->start();
        splash->showMessage(u"Verbindung hergestellt!"_s);
        ranDuringTheStep = ran;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    QCoreApplication::exec();
    QVERIFY(!ranDuringTheStep);
    QVERIFY(ran);
}

void TestSplash::clickOrTheTimeLimitEndsASplashNoWindowFinishes()
{
    QPointer<SplashScreen> clicked = new SplashScreen;
    clicked->start();
    // There is no wait after start(), so the click comes during the fade-in.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY(clicked->isFadingOut());
    QTRY_VERIFY(clicked.isNull());

    QPointer<SplashScreen> forgotten = new SplashScreen;
    forgotten->setStuckLimitMs(1000);
    forgotten->start();
    QTest::qWait(100);
    QVERIFY(!forgotten->isFadingOut());
    QTRY_VERIFY(forgotten.isNull());
}

void TestSplash::messageRestartsTheTimeLimit()
{
    QPointer<SplashScreen> splash = new SplashScreen;
    splash->setStuckLimitMs(1000);
    splash->start();
    // Four messages 300 ms apart outlast the limit: each one starts it again.
    for (int n = 0; n < 4; ++n) {
        QTest::qWait(300);
        splash->showMessage(u"Schritt %1"_s.arg(n));
    }
    // At least 1200 ms have passed since start(), more than the limit of 1000 ms, but the last
    // message came just now.
    QVERIFY(splash && !splash->isFadingOut());
    // The limit is restarted, not switched off: about one second after the last message the
    // fade-out follows.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 3000);
}

void TestSplash::newSplashReplacesTheCurrentOne()
{
    QPointer<SplashScreen> first = new SplashScreen;
    first->start();
    // The constructor alone replaces the current splash; the second one is not started here.
    auto *second = new SplashScreen;
    QCOMPARE(SplashScreen::instance(), second);
    QVERIFY(first->isFadingOut());
    QTRY_VERIFY(first.isNull());
    // The end of the first splash must not clear the pointer to the second.
    QCOMPARE(SplashScreen::instance(), second);
}

void TestSplash::firstSizedProgramWindowFinishesTheSplash()
{
    QPointer<SplashScreen> splash = new SplashScreen;
    splash->start();
    FglForm form(u"w_first"_s);
    // Creating the form is not enough; the splash stays until the form gets its size.
    QVERIFY(!splash->isFadingOut());
    // The program's first window gets its first size (when the program first waits for the user).
    form.restoreWindowSize();
    QVERIFY(splash->isFadingOut());
    QTRY_VERIFY(splash.isNull());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
