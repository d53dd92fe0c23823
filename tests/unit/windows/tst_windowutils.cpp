// nyx-test: x11
#include "forms/geometry/windowutils.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {

// The machine may be busy; a window manager that starts slowly is no fault of the code under test.
constexpr int kExposeTimeoutMs = 30000;

// The window manager places frames asynchronously; take the frame once it stopped moving.
QRect settledFrameGeometry(const QWidget &window)
{
    constexpr int kSampleMs = 150;
    constexpr int kStableSamples = 3;
    constexpr int kMaxSamples = 40;
    QRect last = window.frameGeometry();
    int stable = 0;
    for (int i = 0; i < kMaxSamples && stable < kStableSamples; ++i) {
        QTest::qWait(kSampleMs);
        const QRect now = window.frameGeometry();
        stable = now == last ? stable + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

class TestWindowUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maximisedWindowKeepsTheRectangleItCovered();
    void normalWindowOnlyShowsNormal();
    void missingOrDeletedWindowTouchesNoOtherWindow();
    void restoreCursorFromAnyThread();
};

void TestWindowUtils::maximisedWindowKeepsTheRectangleItCovered()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("maximised"));
    window.resize(400, 300);
    window.move(120, 90);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeTimeoutMs));
    const QRect normalFrame = settledFrameGeometry(window);

    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    const QRect covered = settledFrameGeometry(window);
    QVERIFY(covered.width() > normalFrame.width() * 2);

    NYX::showNormalKeepingGeometry(&window);
    QVERIFY(!window.isMaximized());
    // Without the kept rectangle the window manager puts the window back at its old normal frame.
    QCOMPARE(settledFrameGeometry(window), covered);
    QVERIFY(window.isVisible());

    // It is a normal window again: maximising works as before.
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
}

void TestWindowUtils::normalWindowOnlyShowsNormal()
{
    QWidget window;
    window.resize(400, 300);
    window.move(200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeTimeoutMs));
    const QRect frame = settledFrameGeometry(window);
    NYX::showNormalKeepingGeometry(&window);
    QCOMPARE(settledFrameGeometry(window), frame);

    // A hidden window is shown.
    window.hide();
    NYX::showNormalKeepingGeometry(&window);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMaximized());
}

void TestWindowUtils::missingOrDeletedWindowTouchesNoOtherWindow()
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(300, 200);
    other.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&other, kExposeTimeoutMs));
    QTRY_VERIFY(other.isMaximized());

    // No window: nothing happens to any window.
    NYX::showNormalKeepingGeometry(nullptr);
    QVERIFY(other.isMaximized());

    // A window that goes while its covered rectangle is being kept: the keeping ends with it, and the
    // window manager's answers that arrive afterwards touch nothing.
    auto *going = new QWidget;
    going->setWindowTitle(QStringLiteral("going"));
    going->resize(400, 300);
    going->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(going, kExposeTimeoutMs));
    QTRY_VERIFY(going->isMaximized());
    NYX::showNormalKeepingGeometry(going);
    delete going;
    const QRect otherFrame = settledFrameGeometry(other);
    QVERIFY(other.isMaximized());
    QCOMPARE(settledFrameGeometry(other), otherFrame);
    QCOMPARE(QApplication::topLevelWidgets(), QList<QWidget *>{&other});
}

void TestWindowUtils::restoreCursorFromAnyThread()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // From the login's worker thread: carried out on the GUI thread, one level at a time.
    std::unique_ptr<QThread> worker(QThread::create([] { NYX::restoreCursor(); }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTRY_COMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);

    NYX::restoreCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestWindowUtils)
#include "tst_windowutils.moc"
