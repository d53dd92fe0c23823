/*
 * Checks that a progress window changes its indicator with the value: 0 shows moving dots, 40
 * shows the bar with its percentage, and 0 again brings the dots back. The steps share one window,
 * so their order matters.
 */
#include "documents/progress/progress.h"
#include "forms/statusbar/dotwavewidget.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace Qt::StringLiterals;

class ProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indicatorFollowsTheValue()
    {
        Progress progress;
        progress.setTitle(u"Export"_s);
        // isVisible is true for a child only while its window is shown, so the window has to be up
        // before the indicators are checked.
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QVERIFY(progress.width() >= Progress::minimumWindowWidth);

        progress.applyTextAndValue(u"Lese Daten"_s, 0);
        QVERIFY(progress.busyDots()->isVisible());
        QVERIFY(progress.busyDots()->isAnimating());
        QVERIFY(!progress.bar()->isVisible());
        QCOMPARE(progress.textLabel()->text(), u"Lese Daten"_s);

        progress.applyTextAndValue(u"Schreibe"_s, 40);
        QVERIFY(progress.bar()->isVisible());
        QVERIFY(!progress.busyDots()->isVisible());
        // Hidden dots must also have stopped running, which their visibility alone would not show.
        QVERIFY(!progress.busyDots()->isRunning());
        QCOMPARE(progress.bar()->width(), Progress::barWidth);
        QCOMPARE(progress.bar()->value(), 40);
        QCOMPARE(progress.bar()->text(), u"40%"_s);
        QVERIFY(progress.width() >= Progress::minimumWindowWidth);

        // Back to busy: the dots again, below the text.
        progress.applyTextAndValue(u"Warte"_s, 0);
        QVERIFY(progress.busyDots()->isVisible());
        QVERIFY(!progress.bar()->isVisible());
        QVERIFY(progress.busyDots()->y() > progress.textLabel()->y());
        QCOMPARE(progress.windowTitle(), u"Export"_s);
    }
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
