/*
 * Drives the process-wide NotificationManager with real top-level windows and reads back where its
 * toasts stand, when their timers run and which window has the focus. The manager outlives the
 * single test, so its list and its anchor are shared state: init() resets the anchor and the
 * theme, and cleanup() waits until the list is empty. Tests set the anchor before they show a
 * toast and then take the widgets from toasts(), which lists the oldest first. The colour and text
 * tests build a ToastWidget of their own and bypass the manager. Toasts delete themselves, so
 * tests that outlast one hold it in a QPointer.
 */
#include "assist/toast/notificationmanager.h"
#include "assist/toast/toastwidget.h"
#include "appearance/theme/themeflag.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A shown top-level window at a fixed place with a field that takes the focus, the toasts' anchor.
struct AnchorWindow
{
    AnchorWindow(const QRect &geometry = QRect(100, 80, 600, 500))
        : field(&window)
    {
        window.setGeometry(geometry);
        window.show();
    }
    // Maps the client area's origin, so the window frame is not counted.
    QRect globalRect() const { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); }
    // The window has to be declared before the field: the field is constructed with it as parent,
    // and being destroyed first, it leaves the window's child list before the window would delete
    // its children.
    QWidget window;
    QLineEdit field;
};

} // namespace

class TestToasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void toastsStackUpwardsInTheAnchorsCorner();
    void sixthToastPushesTheOldestOutOfTheStack();
    void dismissedToastLeavesAndTheRestMoveDown();
    void timerStartsAfterTheFadeInAndHoverPausesIt();
    void toastWithoutDurationStaysUntilClicked();
    void showingAToastLeavesTheKeyboardFocusWhereItWas();
    void withoutAnchorTheActiveWindowIsUsedAndADialogWaitsForTheNextWindow();
    void typeGivesTheColoursOfTheTheme_data();
    void typeGivesTheColoursOfTheTheme();
    void messageIsPlainText();
};

// Anchors are locals of the test functions, so each test starts without one instead of with a
// window that has gone out of scope.
void TestToasts::init()
{
    setThemeDarkFlag(false);
    NotificationManager::instance()->setAnchorForm(nullptr);
}

void TestToasts::cleanup()
{
    // Toasts delete themselves when they have faded out; the list is emptied through their signal.
    for (ToastWidget *toast : NotificationManager::instance()->toasts()) {
        toast->dismiss();
    }
    // Runs the event loop, which the fade-outs need. Without the wait, leftover toasts would shift
    // the stack and the counts of the next test.
    QTRY_VERIFY_WITH_TIMEOUT(NotificationManager::instance()->toasts().isEmpty(), 2000);
}

void TestToasts::toastsStackUpwardsInTheAnchorsCorner()
{
    AnchorWindow anchor;
    auto *manager = NotificationManager::instance();
    manager->setAnchorForm(&anchor.window);
    for (const QString &text : {u"T1"_s, u"T2"_s, u"T3"_s})
        manager->showToast(text, 3, 8000);
    const QList<ToastWidget *> toasts = manager->toasts();
    QCOMPARE(toasts.size(), 3);
    const QRect area = anchor.globalRect();
    // Top plus height is the edge just below the area, whereas QRect::bottom() is one less. With
    // top 80, height 500 and a margin of 20 the lowest toast has to end at 560; if it were 40
    // high, the next one would end at 510.
    int bottom = area.top() + area.height() - NotificationManager::margin;
    for (ToastWidget *toast : toasts) {
        QVERIFY(toast->isVisible());
        // 20 px of the anchor right of and below the stack; the oldest lowest, each newer 10 px above.
        QCOMPARE(toast->geometry().left() + toast->width(),
                 area.left() + area.width() - NotificationManager::margin);
        QCOMPARE(toast->geometry().top() + toast->height(), bottom);
        bottom = toast->geometry().top() - NotificationManager::spacing;
    }
}

void TestToasts::sixthToastPushesTheOldestOutOfTheStack()
{
    AnchorWindow anchor;
    auto *manager = NotificationManager::instance();
    manager->setAnchorForm(&anchor.window);
    for (int n = 1; n <= 5; ++n)
        manager->showToast(u"T%1"_s.arg(n), 3, 8000);
    const QList<ToastWidget *> firstFive = manager->toasts();
    // The places are noted before the sixth toast arrives, because that moves the remaining ones
    // down.
    const QRect oldestPlace = firstFive.first()->geometry();
    const QRect secondPlace = firstFive.at(1)->geometry();

    manager->showToast(u"T6"_s, 3, 8000);
    const QList<ToastWidget *> listed = manager->toasts();
    // The pushed-out toast leaves the list at once, although its widget lives on until the
    // fade-out is over.
    QCOMPARE(listed.size(), NotificationManager::maximumToasts);
    QCOMPARE(listed.first(), firstFive.at(1));
    // The oldest fades out where it stood; the next one takes the bottom place.
    QPointer<ToastWidget> oldest = firstFive.first();
    QVERIFY(oldest->isFadingOut());
    QCOMPARE(oldest->geometry(), oldestPlace);
    QCOMPARE(listed.first()->geometry().bottom(), oldestPlace.bottom());
    QVERIFY(listed.first()->geometry() != secondPlace);
    QTRY_VERIFY_WITH_TIMEOUT(oldest.isNull(), 2000);
    // The late deletion of the oldest must not take a second toast off the list.
    QCOMPARE(manager->toasts().size(), NotificationManager::maximumToasts);
}

void TestToasts::dismissedToastLeavesAndTheRestMoveDown()
{
    AnchorWindow anchor;
    auto *manager = NotificationManager::instance();
    manager->setAnchorForm(&anchor.window);
    // Only the first toast can run out during the test: it has 10 ms, the second a full minute.
    manager->showToast(u"short"_s, 0, 10);
    manager->showToast(u"long"_s, 1, 60000);
    QPointer<ToastWidget> first = manager->toasts().first();
    ToastWidget *second = manager->toasts().last();
    const int bottomPlace = first->geometry().bottom();
    QVERIFY(second->geometry().bottom() < bottomPlace);

    // The three seconds have to cover fade-in, display time and fade-out.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 3000);
    QCOMPARE(manager->toasts(), QList<ToastWidget *>{second});
    QCOMPARE(second->geometry().bottom(), bottomPlace);
}

void TestToasts::timerStartsAfterTheFadeInAndHoverPausesIt()
{
    AnchorWindow anchor;
    auto *manager = NotificationManager::instance();
    manager->setAnchorForm(&anchor.window);
    // Two seconds are longer than the time granted after hovering, so a timer that merely went on
    // could be told from a restarted one.
    manager->showToast(u"hover me"_s, 3, 2000);
    QPointer<ToastWidget> toast = manager->toasts().first();

    // Hovering during the fade-in pauses nothing: the timer is not running yet.
    QVERIFY(!toast->timerRunning());
    // Enter and leave events are sent by hand, so the test does not depend on where the real mouse
    // pointer is.
    QEnterEvent early(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(toast, &early);
    QTRY_VERIFY(toast->timerRunning());
    // The timer may start only once the toast is fully opaque, so the fade-in does not use up
    // display time.
    QCOMPARE(toast->opacity(), 1.0);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(toast, &enter);
    QVERIFY(!toast->timerRunning());
    // Hovered for longer than its whole time, it stays.
    QTest::qWait(2000 + 200);
    QVERIFY(toast);
    QVERIFY(!toast->isFadingOut());

    // Leaving gives it a fresh second, whatever was left (here nearly two): no more than a second left, and
    // the fade-out comes no earlier than a second after the leave.
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    QVERIFY(toast->timerRunning());
    // A coarse timer fires up to 5 % early or late; the whole two seconds would be far more.
    QVERIFY2(toast->dismissRemainingMs() <= ToastWidget::resumeAfterHoverMs * 21 / 20,
             qPrintable(QString::number(toast->dismissRemainingMs())));
    // The toast may already be deleted between two polls, so the pointer is tested before it is
    // used.
    QTRY_VERIFY_WITH_TIMEOUT(!toast || toast->isFadingOut(), 10000);
    QVERIFY2(sinceLeave.elapsed() >= ToastWidget::resumeAfterHoverMs * 19 / 20,
             qPrintable(QString::number(sinceLeave.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 10000);
}

void TestToasts::toastWithoutDurationStaysUntilClicked()
{
    AnchorWindow anchor;
    auto *manager = NotificationManager::instance();
    manager->setAnchorForm(&anchor.window);
    manager->showToast(u"stays"_s, 2, 0);
    QPointer<ToastWidget> toast = manager->toasts().first();
    // Waits for the end of the fade-in, the moment at which a toast with a duration would start
    // its timer; the further 400 ms would expose a zero taken as "at once".
    QTRY_COMPARE(toast->opacity(), 1.0);
    QTest::qWait(400);
    QVERIFY(toast && !toast->timerRunning() && !toast->isFadingOut());

    QSignalSpy clicked(toast.data(), &ToastWidget::clicked);
    // The right button neither emits clicked nor closes; the left one does both.
    QTest::mouseClick(toast, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(clicked.isEmpty() && !toast->isFadingOut());
    QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), 1);
    QVERIFY(toast->isFadingOut());
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 10000);
    QVERIFY(manager->toasts().isEmpty());
}

void TestToasts::showingAToastLeavesTheKeyboardFocusWhereItWas()
{
    QLineEdit field;
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    QTRY_VERIFY(field.hasFocus());
    NotificationManager::instance()->showToast(u"no focus"_s, 3, 8000);
    // Gives the window system time to deliver a change of focus that the new toast might have
    // caused.
    QTest::qWait(50);
    QVERIFY(field.hasFocus());
    QCOMPARE(QApplication::activeWindow(), &field);
    QVERIFY(!NotificationManager::instance()->toasts().first()->isActiveWindow());
}

void TestToasts::withoutAnchorTheActiveWindowIsUsedAndADialogWaitsForTheNextWindow()
{
    auto *manager = NotificationManager::instance();
    const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();

    // The anchor window is hidden: the toasts stack in the dialog-free active window.
    AnchorWindow hiddenAnchor;
    hiddenAnchor.window.hide();
    manager->setAnchorForm(&hiddenAnchor.window);
    QDialog dialog;
    dialog.setGeometry(300, 300, 200, 150);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    manager->showToast(u"first"_s, 3, 8000);
    ToastWidget *toast = manager->toasts().first();
    // A dialog is no place for toasts: the screen corner until another window becomes active.
    QCOMPARE(toast->geometry().bottom() + 1,
             screenArea.top() + screenArea.height() - NotificationManager::margin);

    AnchorWindow other(QRect(50, 40, 500, 400));
    other.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other.window));
    // Retried, because the toast may move only some time after the window has become active.
    QTRY_COMPARE(toast->geometry().bottom() + 1,
                 other.globalRect().top() + other.globalRect().height() - NotificationManager::margin);
}

void TestToasts::typeGivesTheColoursOfTheTheme_data()
{
    // The types are plain numbers: 0 success, 1 error, 2 warning, 3 info. Only info is checked in
    // both themes.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::newRow("success light") << 0 << false << u"#d4edda"_s << u"#155724"_s;
    QTest::newRow("error dark") << 1 << true << u"#5a2d2d"_s << u"#f5c6cb"_s;
    QTest::newRow("warning light") << 2 << false << u"#fff3cd"_s << u"#856404"_s;
    QTest::newRow("info dark") << 3 << true << u"#2d4a5a"_s << u"#b8daff"_s;
    QTest::newRow("info light") << 3 << false << u"#cce5ff"_s << u"#004085"_s;
}

void TestToasts::typeGivesTheColoursOfTheTheme()
{
    QFETCH(int, type);
    QFETCH(bool, dark);
    QFETCH(QString, background);
    QFETCH(QString, text);
    // Set before the toast is built, so that it is constructed under the theme being tested.
    setThemeDarkFlag(dark);
    ToastWidget toast(u"colour"_s, type, 1000);
    toast.setOpacity(1.0);
    // What the user sees: the bubble's middle in the background colour, the symbol in the text colour.
    const QImage image = toast.grab().toImage();
    // Row 4 is close to the top edge, where the sample has to miss the symbol and the text.
    QCOMPARE(image.pixelColor(image.width() / 2, 4).name(), background);
    // Relies on the symbol being the first label among the toast's children.
    const auto *symbol = toast.findChildren<QLabel *>().first();
    QVERIFY(symbol->styleSheet().contains(text));
    setThemeDarkFlag(false);
}

void TestToasts::messageIsPlainText()
{
    // Tags and an entity would make a label with automatic format detection treat this as rich
    // text.
    const QString message = u"<b>Lager</b> <img src=\"/etc/x.png\"> &amp; Co"_s;
    ToastWidget toast(message, 3, 1000);
    QLabel *shown = nullptr;
    for (QLabel *label : toast.findChildren<QLabel *>()) {
        if (label->text() == message)
            shown = label;
    }
    QVERIFY(shown);
    // text() returns the raw string in either format, so finding the label is not enough; the
    // format decides what is drawn.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
