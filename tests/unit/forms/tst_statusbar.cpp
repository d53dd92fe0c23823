/*
 * Puts a status bar into a shown main window and follows its three jobs: timed messages and
 * blinking errors, progress with either a percentage or moving dots, and the overwrite indicator.
 * Errors and messages share one label and one clearing period, which the first text starts and a
 * later one does not extend. When the period ends, text, blinking and background are reset
 * together. Some tests wait for that with a shortened period, others look at the state right after
 * a call. The dots are also tested alone, because they move only while both started and visible.
 */
#include "forms/statusbar/dotwavewidget.h"
#include "forms/statusbar/statusbar.h"
#include "appearance/theme/colorroles.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace {

// Short enough for a test, long enough that nothing ends before it is looked at.
constexpr int shortPeriodMs = 150;

// Picks the timer by its single-shot flag, as repeating timers in the bar must not be mistaken for
// the one that ends the message period. It relies on there being just one such timer below the
// bar; null when there is none.
QTimer *clearTimerOf(const StatusBar &bar)
{
    const QList<QTimer *> timers = bar.findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        if (timer->isSingleShot())
            return timer;
    }
    return nullptr;
}

// Reads the colour from the palette, not from the screen. Qt paints it only while
// autoFillBackground is set, which is why the error test checks that flag separately.
QColor labelBackground(const StatusBar &bar)
{
    return bar.messageLabel()->palette().color(QPalette::Window);
}

} // namespace

class TestStatusBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void preparedText_data();
    void preparedText();
    void errorBlinksAndClears();
    void laterTextKeepsThePeriod();
    void messageDuringErrorKeepsBlinking();
    void messageShowsOnNormalColours();
    void blinkAlternates();
    void progressStates();
    void progressOpensWithoutShow();
    void overwriteToggle();
    void dotsRunOnlyWhileStartedAndVisible();

private:
    // The window owns the bar. Both are made anew for each test, so no message period or overwrite
    // state survives.
    QMainWindow *m_window = nullptr;
    StatusBar *m_bar = nullptr;
};

void TestStatusBar::init()
{
    m_window = new QMainWindow;
    m_bar = new StatusBar(m_window);
    m_window->setStatusBar(m_bar);
    // The tests ask isVisible() of parts of the bar, which is false for every child of a window
    // that is not shown.
    m_window->show();
}

void TestStatusBar::cleanup()
{
    // Deletes the bar as well, as its child; both pointers are cleared so that none is left
    // dangling.
    delete m_window;
    m_window = nullptr;
    m_bar = nullptr;
}

// The rows fix the order of the steps: escape, turn line breaks into tags, then trim. Breaks made
// before the escaping would be escaped themselves. Since trimming comes last, "  Satz gesperrt \n"
// loses its leading spaces but keeps the one before the break, which is no longer at the end.
void TestStatusBar::preparedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("markup escaped") << "a<b\nc"
                                    << "a&lt;b<br/>c";
    QTest::newRow("trimmed after the breaks") << "  Satz gesperrt \n"
                                              << "Satz gesperrt <br/>";
    QTest::newRow("tag") << "<b>x</b>"
                         << "&lt;b&gt;x&lt;/b&gt;";
    // The ampersand of an entity is escaped like any other, so the user sees the text exactly as
    // the program sent it.
    QTest::newRow("entity shown literally") << "A &amp; B"
                                            << "A &amp;amp; B";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStatusBar::preparedText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StatusBar::preparedText(text), expected);
}

void TestStatusBar::errorBlinksAndClears()
{
    // Set before the error is shown, because the period takes its length when it starts.
    m_bar->setMessageClearInterval(shortPeriodMs);
    m_bar->displayError(QStringLiteral("a<b\nc"));

    QCOMPARE(m_bar->messageLabel()->text(), QStringLiteral("<strong> a&lt;b<br/>c</strong>"));
    QCOMPARE(labelBackground(*m_bar), errorHighlightColor());
    QCOMPARE(m_bar->messageLabel()->palette().color(m_bar->messageLabel()->foregroundRole()),
             errorTextColor());
    QVERIFY(m_bar->messageLabel()->autoFillBackground());
    QVERIFY(m_bar->isBlinking());
    QCOMPARE(clearTimerOf(*m_bar)->interval(), shortPeriodMs);

    // Once the period is over, the label has to be back to its resting state in all three
    // respects: no text, no blinking and no filled background.
    QTRY_VERIFY(!m_bar->isMessagePeriodRunning());
    QVERIFY(m_bar->messageLabel()->text().isEmpty());
    QVERIFY(!m_bar->isBlinking());
    QVERIFY(!m_bar->messageLabel()->autoFillBackground());

    // The next text starts a new period of the default length.
    m_bar->setMessageClearInterval(StatusBar::messageClearMs);
    m_bar->displayMessage(QStringLiteral("neu"));
    QCOMPARE(clearTimerOf(*m_bar)->interval(), StatusBar::messageClearMs);
}

void TestStatusBar::laterTextKeepsThePeriod()
{
    m_bar->displayError(QStringLiteral("erster"));
    // Kept so that the second error can be shown to run on the same timer and not on a new one.
    QTimer *first = clearTimerOf(*m_bar);
    QVERIFY(first && first->isActive());
    // Long enough for the period to be measurably under way even with the 5 % slack of a coarse timer.
    QTest::qWait(400);
    const int remainingBefore = first->remainingTime();
    QVERIFY(remainingBefore < StatusBar::messageClearMs);

    m_bar->displayError(QStringLiteral("zweiter"));
    QCOMPARE(m_bar->messageLabel()->text(), QStringLiteral("<strong> zweiter</strong>"));
    QCOMPARE(clearTimerOf(*m_bar), first);
    // A restarted timer would show nearly the full period again, which is more than what was left
    // before the second text.
    QVERIFY(first->remainingTime() <= remainingBefore); // not restarted
}

void TestStatusBar::messageDuringErrorKeepsBlinking()
{
    m_bar->setMessageClearInterval(shortPeriodMs);
    m_bar->displayError(QStringLiteral("Fehler"));
    m_bar->displayMessage(QStringLiteral("Hinweis"));
    // The message replaces the text and loses the bold markup, but the blinking goes on until the
    // period started by the error runs out.
    QCOMPARE(m_bar->messageLabel()->text(), QStringLiteral(" Hinweis"));
    QVERIFY(m_bar->isBlinking());
    QTRY_VERIFY(!m_bar->isBlinking());
    QVERIFY(m_bar->messageLabel()->text().isEmpty());
}

void TestStatusBar::messageShowsOnNormalColours()
{
    m_bar->displayMessage(QStringLiteral("Satz gespeichert"));
    QCOMPARE(m_bar->messageLabel()->text(), QStringLiteral(" Satz gespeichert"));
    QCOMPARE(labelBackground(*m_bar), windowBackgroundColor());
    QCOMPARE(m_bar->messageLabel()->palette().color(m_bar->messageLabel()->foregroundRole()), textColor());
    QVERIFY(!m_bar->isBlinking());
    // Plain messages are cleared after a period too, only without the blinking.
    QVERIFY(m_bar->isMessagePeriodRunning());
}

void TestStatusBar::blinkAlternates()
{
    m_bar->displayError(QStringLiteral("x"));
    QCOMPARE(labelBackground(*m_bar), errorHighlightColor());
    // Called directly instead of waiting for the blink timer. No event loop runs between these
    // lines, so the timer cannot add a change of its own and the sequence is exact.
    m_bar->changeBackground();
    QCOMPARE(labelBackground(*m_bar), windowBackgroundColor());
    m_bar->changeBackground();
    QCOMPARE(labelBackground(*m_bar), errorHighlightColor());
    m_bar->changeBackground();
    QCOMPARE(labelBackground(*m_bar), windowBackgroundColor());
    // Only the background alternates; the text keeps the error colour in both phases.
    QCOMPARE(m_bar->messageLabel()->palette().color(m_bar->messageLabel()->foregroundRole()),
             errorTextColor());
}

void TestStatusBar::progressStates()
{
    m_bar->showProgress(QStringLiteral("Lade Daten"));
    QVERIFY(m_bar->isProgressVisible());
    QVERIFY(m_bar->messageLabel()->isHidden());
    QCOMPARE(m_bar->progressLabel()->text(), QStringLiteral("Lade Daten"));
    // No percentage is known yet, so the dots run in place of the bar. isRunning() tells that they
    // were started, isAnimating() that they also move.
    QVERIFY(m_bar->progressBar()->isHidden());
    QVERIFY(m_bar->busyDots()->isRunning());
    QVERIFY(m_bar->busyDots()->isAnimating());

    // A value from the program swaps the two: the bar appears and the dots stop.
    m_bar->updateProgress(40, QString());
    QCOMPARE(m_bar->progressLabel()->text(), QStringLiteral("Lade Daten")); // an empty text keeps it
    QVERIFY(m_bar->progressBar()->isVisible());
    QCOMPARE(m_bar->progressBar()->value(), 40);
    QCOMPARE(m_bar->progressBar()->maximum(), 100);
    QVERIFY(!m_bar->busyDots()->isRunning());
    QVERIFY(!m_bar->busyDots()->isAnimating());

    // A negative value means that the percentage is unknown again, so the display returns to the
    // dots while the new text is taken over.
    m_bar->updateProgress(-1, QStringLiteral("Warte"));
    QCOMPARE(m_bar->progressLabel()->text(), QStringLiteral("Warte"));
    QVERIFY(m_bar->progressBar()->isHidden());
    QVERIFY(m_bar->busyDots()->isAnimating());

    m_bar->hideProgress();
    QVERIFY(!m_bar->isProgressVisible());
    QVERIFY(m_bar->messageLabel()->isVisible());
    QVERIFY(m_bar->progressLabel()->text().isEmpty());
    // QProgressBar marks the reset state by a value one below its minimum, -1 for a range that
    // starts at 0, so an old percentage cannot show up in the next progress.
    QCOMPARE(m_bar->progressBar()->value(), m_bar->progressBar()->minimum() - 1); // reset
    QVERIFY(!m_bar->busyDots()->isAnimating());
}

void TestStatusBar::progressOpensWithoutShow()
{
    // The first update opens the progress display by itself and hides the message label, as
    // showProgress does.
    m_bar->updateProgress(75, QStringLiteral("Export"));
    QVERIFY(m_bar->isProgressVisible());
    QVERIFY(m_bar->messageLabel()->isHidden());
    QCOMPARE(m_bar->progressBar()->value(), 75);
}

void TestStatusBar::overwriteToggle()
{
    QVERIFY(m_bar->overwriteIndicator()->isHidden());
    QCOMPARE(m_bar->overwriteIndicator()->text(), QStringLiteral("OVR"));
    m_bar->toggleOverwriteMode();
    QVERIFY(m_bar->isOverwriteMode());
    QVERIFY(m_bar->overwriteIndicator()->isVisible());
    m_bar->toggleOverwriteMode();
    QVERIFY(!m_bar->isOverwriteMode());
    QVERIFY(m_bar->overwriteIndicator()->isHidden());
}

void TestStatusBar::dotsRunOnlyWhileStartedAndVisible()
{
    QWidget parent;
    // Owned by the parent on the stack and destroyed with it.
    auto *dots = new DotWaveWidget(&parent);
    QCOMPARE(dots->size(), QSize(120, 16));
    dots->show();
    parent.show();
    QVERIFY(dots->isVisible());
    QVERIFY(!dots->isAnimating()); // shown but never started

    // Hides the parent only. The dots are not hidden themselves, so showing the parent again makes
    // them visible and has to start the movement without another start().
    parent.hide();
    dots->start();
    QVERIFY(dots->isRunning());
    QVERIFY(!dots->isAnimating()); // started inside a hidden parent
    parent.show();
    QVERIFY(dots->isAnimating());
    QTRY_VERIFY(dots->phase() > 0.0);
    QVERIFY(dots->phase() <= 6.283185307179586);

    dots->stop();
    QVERIFY(!dots->isAnimating());
    // Stopping also hides the widget, so a stopped row of dots does not stay on display.
    QVERIFY(dots->isHidden());
}

// Each of these test sources brings its own main() and so has to be built as a program of its own.
QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
