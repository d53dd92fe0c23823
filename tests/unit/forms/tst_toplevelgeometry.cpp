// nyx-test: x11
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/geometry/containerlist.h"
#include "forms/geometry/formgeometry.h"
#include "screen/screenhandler.h"
#include "windows/containers/container.h"

#include "screenprogram.h"
#include "support/diagnosticlogtail.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWindowManagerMs = 5000;

// The program's main window, armed for the first time: a top-level form of its own.
FglForm *showFirstTime(ScreenHandler &handler, const QString &formName)
{
    handler.createWindow(u"w_cust"_s, QString(), 0, 0, 100, 100, formName, u"2"_s);
    FglForm *form = handler.currentForm();
    QDomDocument layout;
    layout.setContent(u"<Form width=\"30\" height=\"4\"><Grid/></Form>"_s);
    form->setFormLayout(layout);
    form->firstArming = false;
    form->restoreWindowSize();
    if (!QTest::qWaitForWindowExposed(form))
        qWarning("the form was not exposed");
    form->activateWindow();
    QTest::qWaitForWindowActive(form);
    return form;
}

} // namespace

// A top-level form under a real window manager: its moves are saved a second later, it comes back where
// it was left, maximised when left so, and it snaps to a visible container.
class TestTopLevelGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void movesAreSavedOnceASecondLaterAndRestored();
    void savedMaximizedFillsTheAvailableArea();
    void aFormDraggedBesideAContainerSnapsToIt();
};

void TestTopLevelGeometry::init()
{
    NYX::clearSettingsIni();
}

void TestTopLevelGeometry::cleanup()
{
    setContainerListQuery({});
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FglForm *>(widget) || qobject_cast<Container *>(widget))
            delete widget;
    }
}

void TestTopLevelGeometry::movesAreSavedOnceASecondLaterAndRestored()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = showFirstTime(*handler, u"f_cust"_s);
    QTRY_VERIFY_WITH_TIMEOUT(form->formGeometry().isTrackingArmed(), FormGeometry::trackingDelayMs + 1000);
    QVERIFY(form->isActiveWindow());
    const DiagnosticLogTail log(u"settings.log"_s);

    // Two moves in one go, so that both come within the save delay however slow the window manager is.
    QElapsedTimer sinceLastMove;
    form->move(260, 180);
    sinceLastMove.start();
    form->move(300, 200);
    QTRY_COMPARE_WITH_TIMEOUT(form->pos(), QPoint(300, 200), kWindowManagerMs);
    // One save, a second after the last move at the earliest, with the place the form ended at.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(u"FORM save key=f_cust "_s), 1, kWindowManagerMs);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLastMove.elapsed() >= FormGeometry::saveDelayMs * 19 / 20,
             qPrintable(QString::number(sinceLastMove.elapsed())));
    const QHash<QString, QString> group = NYX::readSettingsGroup(u"f_cust"_s);
    QCOMPARE(group.value(u"posX"_s), u"300"_s);
    QCOMPARE(group.value(u"posY"_s), u"200"_s);
    QTest::qWait(300);
    QCOMPARE(log.count(u"FORM save key=f_cust "_s), 1);

    delete form;
    auto restarted = startedScreenProgram(1, 100);
    FglForm *again = showFirstTime(*restarted, u"f_cust"_s);
    QTRY_COMPARE_WITH_TIMEOUT(again->pos(), QPoint(300, 200), kWindowManagerMs);
}

void TestTopLevelGeometry::savedMaximizedFillsTheAvailableArea()
{
    NYX::writeSettingsGroup(u"f_full"_s, {{u"width"_s, u"500"_s},
                                          {u"height"_s, u"300"_s},
                                          {u"posX"_s, u"40"_s},
                                          {u"posY"_s, u"40"_s},
                                          {u"windowIsMaximized"_s, u"1"_s}});
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = showFirstTime(*handler, u"f_full"_s);
    const QRect available = form->screen()->availableGeometry();
    const QRect onePixelShort(available.topLeft(), available.size() - QSize(1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(form->formGeometry().isVisuallyMaximized(), kWindowManagerMs);
    QTRY_COMPARE_WITH_TIMEOUT(form->frameGeometry(), onePixelShort, kWindowManagerMs);
}

void TestTopLevelGeometry::aFormDraggedBesideAContainerSnapsToIt()
{
    Container container(u"FIBU 01"_s, u"01"_s);
    container.setGeometry(100, 100, 400, 300);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    setContainerListQuery([&container] { return QList<FormContainer *>{&container}; });

    auto handler = startedScreenProgram(1, 100);
    FglForm *form = showFirstTime(*handler, u"f_snap"_s);
    QTRY_VERIFY_WITH_TIMEOUT(form->formGeometry().isTrackingArmed(), FormGeometry::trackingDelayMs + 1000);
    // Snapping starts two seconds after tracking.
    QTest::qWait(FormGeometry::snapArmDelayMs + 100);
    QVERIFY(form->isActiveWindow());

    const QRect frame = container.frameGeometry();
    const int containerRight = frame.x() + frame.width();
    form->move(containerRight + 12, frame.y() + 10);
    QTRY_COMPARE_WITH_TIMEOUT(form->pos(), QPoint(containerRight + 5, frame.y()), kWindowManagerMs);
}

QTEST_MAIN(TestTopLevelGeometry)
#include "tst_toplevelgeometry.moc"
