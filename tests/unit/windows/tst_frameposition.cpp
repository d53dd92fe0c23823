// nyx-test: x11
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/util/framepositioner.h"

#include "screenprogram.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Frame positions under a real window manager: the frame (title bar included) is what the client saves
// and puts back, and a restored window's title bar lies on the screen.

namespace {

constexpr int kWindowManagerWaitMs = 5000;

// Whether the window manager has framed the window (its frame differs from the client area).
bool framed(const QWidget &window)
{
    return window.frameGeometry() != window.geometry();
}

FglForm *makeForm(ScreenHandler *handler, const QString &name)
{
    auto *form = new FglForm(name);
    form->setFormName(name);
    form->windowName = name;
    form->setScreenHandler(handler);
    form->setWindowTitle(name);
    handler->setCurrForm(form);
    return form;
}

} // namespace

class TestFramePosition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { NYX::clearSettingsIni(); }
    void frameLandsAtThePositionAlsoForAWindowCreatedEarly_data();
    void frameLandsAtThePositionAlsoForAWindowCreatedEarly();
    void hostingWindowComesBackWithItsFrameWhereItWasLeft();
    void savedPositionAboveTheScreenIsClampedOntoIt();

private:
    std::unique_ptr<ScreenHandler> m_program = startedScreenProgram(1, 100);
};

void TestFramePosition::frameLandsAtThePositionAlsoForAWindowCreatedEarly_data()
{
    QTest::addColumn<bool>("createdEarly");
    QTest::newRow("native window made before it is shown") << true;
    QTest::newRow("native window made when shown") << false;
}

void TestFramePosition::frameLandsAtThePositionAlsoForAWindowCreatedEarly()
{
    QFETCH(bool, createdEarly);
    QMainWindow window;
    window.resize(400, 300);
    if (createdEarly)
        window.winId();
    NYX::FramePositioner::place(&window, QPoint(300, 200));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(framed(window), kWindowManagerWaitMs);
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(300, 200));
    QCOMPARE(window.pos(), QPoint(300, 200));
    QTRY_VERIFY(window.geometry().top() > 200); // the title bar lies above the client area
}

void TestFramePosition::hostingWindowComesBackWithItsFrameWhereItWasLeft()
{
    const QString key = u"f_frame--HostingWindow"_s;
    QPoint left;
    {
        auto *window = new HostingWindow(false);
        window->addForm(makeForm(m_program.get(), u"f_frame"_s), nullptr, true);
        QCOMPARE(window->settingsKey(), key);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(framed(*window), kWindowManagerWaitMs);
        window->move(320, 180);
        QTRY_COMPARE(window->pos(), QPoint(320, 180));
        left = window->pos();
        HostingWindow::saveAll();
        delete window;
    }
    QCOMPARE(NYX::readSettingsFromIni(key, u"posX"_s), QString::number(left.x()));
    QCOMPARE(NYX::readSettingsFromIni(key, u"posY"_s), QString::number(left.y()));

    // Twice: the saved position does not creep from one start to the next.
    for (int round = 0; round < 2; ++round) {
        auto *window = new HostingWindow(false);
        window->addForm(makeForm(m_program.get(), u"f_frame"_s), nullptr, true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(framed(*window), kWindowManagerWaitMs);
        QTRY_COMPARE(window->pos(), left);
        HostingWindow::saveAll();
        delete window;
    }
}

void TestFramePosition::savedPositionAboveTheScreenIsClampedOntoIt()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QString key = u"f_high--HostingWindow"_s;
    NYX::writeSettingToIni(key, u"posX"_s, QString::number(available.right() - 100));
    NYX::writeSettingToIni(key, u"posY"_s, QString::number(available.top() - 30));
    NYX::writeSettingToIni(key, u"width"_s, u"400"_s);
    NYX::writeSettingToIni(key, u"height"_s, u"300"_s);
    auto *window = new HostingWindow(false);
    window->addForm(makeForm(m_program.get(), u"f_high"_s), nullptr, true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(framed(*window), kWindowManagerWaitMs);
    // The frame's corner is on the available area and the window's width fits from there: the title bar
    // can be grabbed.
    QTRY_VERIFY(window->frameGeometry().top() >= available.top());
    QVERIFY(window->frameGeometry().left() >= available.left());
    QVERIFY(window->pos().x() + window->width() <= available.right() + 1);
    delete window;
}

QTEST_MAIN(TestFramePosition)
#include "tst_frameposition.moc"
