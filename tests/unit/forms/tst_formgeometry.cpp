/*
 * Checks how a form's size and position are clamped, snapped, restored and saved. The first tests
 * call the rule functions on plain sizes and rectangles; the later ones work on real forms, mostly
 * opened through a screen handler, then trigger a restore or a save and compare the widget, the
 * settings group and the log lines. The settings ini is shared between tests and is therefore
 * cleared before each one, and a test must write its group before the form reads it. Some restored
 * values arrive through the event loop, so those checks wait instead of comparing at once.
 */
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/geometry/formgeometry.h"
#include "forms/geometry/formgeometryrules.h"
#include "screen/screenhandler.h"
#include "windows/hosting/hostingwindow.h"

#include "screenprogram.h"
#include "support/diagnosticlogtail.h"
#include "support/stderrcapture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
namespace Rules = NYX::FormGeometryRules;

namespace {

// 1280 x 720 with a 40 px task bar at the bottom.
const QRect kTaskBarScreen(0, 0, 1280, 680);

// Relies on createWindow making the new window the current one, because the form is then fetched
// with currentForm. The window name is the form name with a "w_" prefix, while the settings group
// goes by the form name alone, so tests write their groups under formName.
FglForm *openWindow(ScreenHandler &handler, const QString &formName)
{
    handler.createWindow(u"w_"_s + formName, QString(), 0, 0, 100, 100, formName, u"2"_s);
    FglForm *form = handler.currentForm();
    // Replaces the real screen's area, so the clamped numbers expected below hold on any machine.
    // It has to be set before a test restores or maximizes the form.
    form->formGeometry().setAvailableAreaOverride(kTaskBarScreen);
    return form;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. A new table test needs both slots, and the column names must match the
// QFETCH variables exactly, since they are looked up by name at run time.
class TestFormGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well as before each plain test, so a group written for one row
    // cannot reach the next.
    void init();
    void cleanup();

    void savedSizeWithinTheArea_data();
    void savedSizeWithinTheArea();
    void restoreClampKeepsTheFrameInside_data();
    void restoreClampKeepsTheFrameInside();
    void safetyShiftBringsTheFrameBack_data();
    void safetyShiftBringsTheFrameBack();
    void snapping_data();
    void snapping();
    void contentModeSizeHasItsFloorAndCeiling();

    void settingsKey_data();
    void settingsKey();
    void savedSizeAndPositionApplyClampedToTheArea();
    void visualMaximizeSurvivesSmallDriftOnly_data();
    void visualMaximizeSurvivesSmallDriftOnly();
    void savedMaximizedFillsTheAreaOnePixelShort();
    void placeholderNeverWritesAGroup();
    void refusedCloseStillSavesTheGeometry();
    void containerContextAppliesItsSavedSize();
    void aTabFormGrowsItsHostWithItsContent();
    void aContainerPlacesItsSubWindowItself_data();
    void aContainerPlacesItsSubWindowItself();
    void aSubWindowTheUserDragsKeepsItsSize();
};

void TestFormGeometry::init()
{
    NYX::clearSettingsIni();
}

void TestFormGeometry::cleanup()
{
    // Forms built on a test's stack are already destroyed here. What remains are heap windows,
    // which would otherwise stay top-level widgets during the following tests.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FglForm *>(widget) || qobject_cast<HostingWindow *>(widget))
            delete widget;
    }
}

void TestFormGeometry::savedSizeWithinTheArea_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("apply");
    // The form is 500 x 400 now.
    QTest::newRow("both saved") << u"800"_s << u"600"_s << QSize(800, 600) << true;
    // The area is 680 high, so the height limit is 680 - 40 = 640 and a saved 700 becomes 640. The
    // width has no such deduction: 1500 becomes the full 1280.
    QTest::newRow("height limit is the area less 40") << u"800"_s << u"700"_s << QSize(800, 640) << true;
    QTest::newRow("width limit is the area") << u"1500"_s << u"300"_s << QSize(1280, 300) << true;
    // The two sides are judged separately: 90 is refused and the current 500 stays, while the
    // saved 600 is still taken into the result. The false flag tells the caller not to apply that
    // result.
    QTest::newRow("90 keeps the width, and no resize") << u"90"_s << u"600"_s << QSize(500, 600) << false;
    QTest::newRow("no width saved") << QString() << u"600"_s << QSize(500, 600) << false;
    QTest::newRow("not a number") << u"breit"_s << u"600"_s << QSize(500, 600) << false;
}

void TestFormGeometry::savedSizeWithinTheArea()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, expected);
    QFETCH(bool, apply);
    // Starts as the opposite of the expected value, so the test fails if savedSizeWithin leaves
    // the flag untouched.
    bool applied = !apply;
    QCOMPARE(Rules::savedSizeWithin(width, height, QSize(500, 400), kTaskBarScreen, &applied), expected);
    QCOMPARE(applied, apply);
}

void TestFormGeometry::restoreClampKeepsTheFrameInside_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");
    // A 400 x 300 client area in a frame of 4 px sides and a 24 px title.
    QTest::newRow("inside") << QPoint(100, 50) << kTaskBarScreen << QPoint(100, 50);
    // The clamp counts the frame, not just the client area: 400 + 4 + 4 = 408 wide and 300 + 24 +
    // 4 = 328 high. The last position that fits is therefore 1280 - 408 = 872 and 680 - 328 = 352.
    QTest::newRow("right and bottom") << QPoint(1200, 600) << kTaskBarScreen << QPoint(872, 352);
    QTest::newRow("negative") << QPoint(-50, -10) << kTaskBarScreen << QPoint(0, 0);
    // The area need not start at 0. Here x = 100 lies left of the area and moves to its left edge
    // at 1280, while y = 100 already fits.
    QTest::newRow("second screen") << QPoint(100, 100) << QRect(1280, 0, 1024, 768) << QPoint(1280, 100);
    // An empty rectangle means there is nothing to clamp against, so even a position far outside
    // is returned unchanged.
    QTest::newRow("no area") << QPoint(-50, 5000) << QRect() << QPoint(-50, 5000);
}

void TestFormGeometry::restoreClampKeepsTheFrameInside()
{
    QFETCH(QPoint, saved);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(Rules::restoreClamp(saved, QSize(400, 300), QMargins(4, 24, 4, 4), area), expected);
}

void TestFormGeometry::safetyShiftBringsTheFrameBack_data()
{
    QTest::addColumn<QRect>("frame");
    // The expected point is an offset to add to the frame's position, not a new position; (0, 0)
    // means the frame stays.
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside") << QRect(10, 10, 400, 300) << QPoint(0, 0);
    // The frame ends at 500 + 300 = 800, which is 120 below the area's end at 680, so it moves up
    // by 120. The row for the right side works the same way: 1000 + 400 - 1280 = 120.
    QTest::newRow("below the task bar") << QRect(100, 500, 400, 300) << QPoint(0, -120);
    QTest::newRow("above the top") << QRect(100, -30, 400, 300) << QPoint(0, 30);
    QTest::newRow("right of the area") << QRect(1000, 10, 400, 300) << QPoint(-120, 0);
    // Taller than the area: the title bar stays reachable.
    QTest::newRow("taller than the area") << QRect(0, 100, 400, 900) << QPoint(0, -100);
}

void TestFormGeometry::safetyShiftBringsTheFrameBack()
{
    QFETCH(QRect, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(Rules::safetyShift(frame, kTaskBarScreen), expected);
}

void TestFormGeometry::snapping_data()
{
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QPoint>("expected"); // (-1, -1): no snap
    // The container covers x 100..599, y 100..499.
    QTest::newRow("12 px right, tops within 20") << QRect(612, 110, 300, 200) << QPoint(605, 100);
    QTest::newRow("12 px right, tops apart") << QRect(612, 300, 300, 200) << QPoint(605, 300);
    // On this side the form's far edge counts: -210 + 300 = 90 is 10 px short of the container at
    // 100. With the gap of 5 the edge goes to 95, so x becomes -205.
    QTest::newRow("left of it") << QRect(-210, 100, 300, 200) << QPoint(-205, 100);
    // The gap rule also holds vertically: the container ends at y = 500, so the form goes to 505.
    // The left edges are 50 px apart, too far to be aligned, and x stays 150.
    QTest::newRow("below it") << QRect(150, 515, 300, 200) << QPoint(150, 505);
    QTest::newRow("above it") << QRect(150, -110, 300, 200) << QPoint(150, -105);
    // The distance is 640 - 600 = 40 px, which no longer snaps.
    QTest::newRow("too far") << QRect(640, 110, 300, 200) << QPoint(-1, -1);
    // The horizontal distance of 12 px would do, but the form starts at y = 600, below the
    // container's end at 500. Nearness on one axis is not enough.
    QTest::newRow("beside but not alongside") << QRect(612, 600, 300, 200) << QPoint(-1, -1);
}

void TestFormGeometry::snapping()
{
    QFETCH(QRect, form);
    QFETCH(QPoint, expected);
    const std::optional<QPoint> snapped = Rules::snapPosition(form, {QRect(100, 100, 500, 400)});
    // The sentinel turns an empty optional into a comparable point. It works as long as no row
    // expects a real snap to (-1, -1).
    QCOMPARE(snapped.value_or(QPoint(-1, -1)), expected);
    QVERIFY(!Rules::snapPosition(form, {}));
}

void TestFormGeometry::contentModeSizeHasItsFloorAndCeiling()
{
    // Small content: 400 x 350. Six ring options (291 px) under a chrome of 80: 371.
    QCOMPARE(Rules::contentModeSize(120, 100, 50, 0, 30, QSize()), QSize(400, 350));
    QCOMPARE(Rules::ringMenuHeight(6), 291);
    // The ring menu raises the height above the floor: 291 + 80 = 371 beats 350, while the width
    // stays at its minimum of 400.
    QCOMPARE(Rules::contentModeSize(120, 100, 50, Rules::ringMenuHeight(6), 80, QSize()), QSize(400, 371));
    // The last argument is the ceiling. The invalid QSize() in the calls above sets none.
    QCOMPARE(Rules::contentModeSize(120, 900, 800, 0, 30, QSize(1000, 600)), QSize(1000, 600));
}

void TestFormGeometry::settingsKey_data()
{
    QTest::addColumn<bool>("inContainer");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("warns");
    // The key joins context and form name with "--", and the blank in the context becomes an
    // underscore. The context takes part only when the form is in a container, as the last row
    // shows.
    QTest::newRow("container context") << true << u"FIBU 01"_s << u"FIBU_01--kunde"_s << false;
    // A context that looks like a formatted number is rejected: the key falls back to the bare
    // form name and a warning goes to stderr.
    QTest::newRow("corrupt context") << true << u"0.000000"_s << u"kunde"_s << true;
    QTest::newRow("no context") << true << QString() << u"kunde"_s << false;
    QTest::newRow("outside a container") << false << u"FIBU 01"_s << u"kunde"_s << false;
}

void TestFormGeometry::settingsKey()
{
    QFETCH(bool, inContainer);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(bool, warns);
    FglForm form(u"w_kunde"_s);
    form.setFormName(u"kunde"_s);
    form.setInContainer(inContainer);
    form.setContainerContextId(context);
    StderrCapture capture;
    QCOMPARE(form.settingsKey(), key);
    // Comparing with the flag checks both directions, so a warning in one of the other rows fails
    // as well.
    QCOMPARE(capture.text().contains("FglForm::settingsKey() WARNING: Corrupted containerContextId detected: "
                                     "0.000000\n"),
             warns);
}

// Saved size and position of a top-level form on a 1280 x 720 screen with a 40 px task bar.
void TestFormGeometry::savedSizeAndPositionApplyClampedToTheArea()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_pos"_s);
    form->resize(500, 400);
    NYX::writeSettingsGroup(
        u"f_pos"_s,
        {{u"posX"_s, u"1100"_s}, {u"posY"_s, u"-20"_s}, {u"width"_s, u"800"_s}, {u"height"_s, u"600"_s}});
    const DiagnosticLogTail log(u"settings.log"_s);
    form->readSettingsLocal();
    QCOMPARE(form->size(), QSize(800, 600));
    // The position is applied after readSettingsLocal has returned, hence the wait, while the size
    // is compared at once. The frame margins are zero here, so x = 1280 - 800 = 480, and the
    // negative y goes to 0.
    QTRY_COMPARE(form->pos(), QPoint(480, 0));
    QTRY_VERIFY(log.contains(u"FORM restore-clamp key=f_pos saved=1100,-20 -> applied=480,0 frame=800x600 "
                             "screen=1280x680 frameMargins=l0t0r0b0"_s));

    // A saved width of 90 leaves the width alone.
    NYX::writeSettingToIni(u"f_pos"_s, u"width"_s, u"90"_s);
    form->resize(500, 400);
    form->readSettingsLocal();
    // The saved height of 600 is not applied either: a refused width cancels the whole resize.
    QCOMPARE(form->size(), QSize(500, 400));
}

void TestFormGeometry::visualMaximizeSurvivesSmallDriftOnly_data()
{
    QTest::addColumn<int>("drift");
    QTest::addColumn<bool>("keepsMaximized");
    QTest::newRow("2 px") << 2 << true;
    QTest::newRow("3 px") << 3 << false;
}

void TestFormGeometry::visualMaximizeSurvivesSmallDriftOnly()
{
    QFETCH(int, drift);
    QFETCH(bool, keepsMaximized);
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_max"_s);
    NYX::writeSettingsGroup(u"f_max"_s, {{u"posX"_s, u"40"_s},
                                         {u"posY"_s, u"30"_s},
                                         {u"width"_s, u"600"_s},
                                         {u"height"_s, u"400"_s},
                                         {u"windowIsMaximized"_s, u"1"_s}});
    form->applyVisualMaximize();
    QVERIFY(form->formGeometry().isVisuallyMaximized());
    // Moves the form without leaving the maximized state explicitly. The save has to decide from
    // the distance whether it still counts as maximized: 2 px does, 3 px does not.
    form->move(form->pos() + QPoint(drift, 0));
    form->writeSettingsLocal();

    const QHash<QString, QString> group = NYX::readSettingsGroup(u"f_max"_s);
    QCOMPARE(group.value(u"windowIsMaximized"_s), keepsMaximized ? u"1"_s : u"0"_s);
    // After the save the state in memory has to agree with the flag that was written.
    QCOMPARE(form->formGeometry().isVisuallyMaximized(), keepsMaximized);
    // A maximised save keeps the normal geometry; a normal one writes the current one.
    QCOMPARE(group.value(u"width"_s), keepsMaximized ? u"600"_s : QString::number(form->width()));
}

void TestFormGeometry::savedMaximizedFillsTheAreaOnePixelShort()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_full"_s);
    QDomDocument layout;
    QVERIFY(layout.setContent(u"<Form width=\"20\" height=\"2\"><Grid/></Form>"_s));
    form->setFormLayout(layout);
    NYX::writeSettingsGroup(
        u"f_full"_s, {{u"width"_s, u"600"_s}, {u"height"_s, u"400"_s}, {u"windowIsMaximized"_s, u"1"_s}});
    form->firstArming = false;
    form->restoreWindowSize();
    QTRY_VERIFY(form->formGeometry().isVisuallyMaximized());
    // One pixel less than the area in both directions: 1280 x 680 gives 1279 x 679.
    QTRY_COMPARE(form->frameGeometry(), QRect(0, 0, 1279, 679));
}

void TestFormGeometry::placeholderNeverWritesAGroup()
{
    FglForm placeholder(QString::fromLatin1(FglForm::placeholderWindowName));
    placeholder.setFormName(u"dummy_korvel"_s);
    const DiagnosticLogTail log(u"settings.log"_s);
    StderrCapture capture;
    // Saving and closing are both tried, since a close also writes the geometry of an ordinary
    // form. Neither may create the group.
    placeholder.writeSettingsLocal();
    placeholder.close();
    QVERIFY(NYX::readSettingsGroup(u"dummy_korvel"_s).isEmpty());
    QVERIFY(log.contains(u"FORM save skipped key=dummy_korvel reason=dummy"_s));
    QVERIFY(capture.text().contains("  Skipping - b_dummy is true\n"));
}

// The user's close of a window outside any statement goes to the program as INTERRUPT: the window stays
// until the program closes it, and its group is written all the same.
void TestFormGeometry::refusedCloseStillSavesTheGeometry()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_close"_s);
    form->resize(640, 480);
    form->move(120, 80);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // close() returns false when the close event is not accepted, so the window has to be still
    // visible afterwards.
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    const QHash<QString, QString> group = NYX::readSettingsGroup(u"f_close"_s);
    QCOMPARE(group.value(u"width"_s), u"640"_s);
    QCOMPARE(group.value(u"height"_s), u"480"_s);
    // Compared with the actual position rather than 120, because the window system may place a
    // shown window elsewhere.
    QCOMPARE(group.value(u"posX"_s), QString::number(form->pos().x()));
}

void TestFormGeometry::containerContextAppliesItsSavedSize()
{
    NYX::writeSettingsGroup(u"FIBU_01--kunde"_s, {{u"width"_s, u"700"_s}, {u"height"_s, u"500"_s}});
    const DiagnosticLogTail log(u"settings.log"_s);
    FglForm form(u"w_kunde"_s);
    form.setFormName(u"kunde"_s);
    form.resize(300, 200);
    form.setInContainer(true);
    // Setting the context is enough to load the size, with no explicit read: the key changes from
    // kunde to FIBU_01--kunde and the group of the new key is applied. The form must already be in
    // a container, or the context would not enter the key.
    form.setContainerContextId(u"FIBU 01"_s);
    QCOMPARE(form.size(), QSize(700, 500));
    QVERIFY(log.contains(u"FORM context form=kunde oldKey=kunde newKey=FIBU_01--kunde context=FIBU 01"_s));
    QVERIFY(log.contains(u"FORM context apply-size key=FIBU_01--kunde size=700x500"_s));
}

// A tab form sized from its content grows its hosting window when the content needs more room, in at most
// three passes.
void TestFormGeometry::aTabFormGrowsItsHostWithItsContent()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_grow"_s);
    QDomDocument layout;
    QVERIFY(layout.setContent(u"<Form width=\"20\" height=\"2\"><Grid/></Form>"_s));
    form->setFormLayout(layout);
    // Takes back the fixed area that openWindow has set.
    form->formGeometry().setAvailableAreaOverride(QRect());
    form->setTabHosted(true);
    form->firstArming = false;
    const DiagnosticLogTail log(u"settings.log"_s);
    form->restoreWindowSize();
    QVERIFY(form->formGeometry().isSizeFromContent());
    // A tab form must not show itself on restore; it appears together with its host.
    QVERIFY(!form->isVisible());

    QPointer<HostingWindow> host = new HostingWindow(false);
    host->addForm(form, nullptr, true);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // The first pass has to be over before the host's height is noted, or its effect would be
    // mistaken for growth caused by the block.
    QTRY_VERIFY(form->formGeometry().refitPasses() >= 1);
    const int heightBefore = host->height();

    // The program shows a block below everything the form had.
    auto *block = new QWidget(form->formElements());
    // The block starts where the form's content ends, so it needs 120 px more height than there
    // was.
    block->setGeometry(0, form->formElements()->height(), 100, 120);
    block->show();
    form->refit();
    QTRY_VERIFY(host->height() > heightBefore);
    QTRY_COMPARE(form->formGeometry().refitPasses(), FormGeometry::maxRefitPasses);
    // One more call at the limit must neither raise the counter nor log a pass. Without that
    // limit, form and host could go on resizing each other.
    form->refit();
    QCOMPARE(form->formGeometry().refitPasses(), FormGeometry::maxRefitPasses);
    const QStringList refits = log.lines().filter(u"FORM refit key=f_grow pass="_s);
    QCOMPARE(refits.size(), FormGeometry::maxRefitPasses);
    QVERIFY(refits.first().startsWith(u"FORM refit key=f_grow pass=1 have="_s));
}

void TestFormGeometry::aContainerPlacesItsSubWindowItself_data()
{
    QTest::addColumn<bool>("inSubWindow");
    QTest::newRow("not yet in its sub-window") << false;
    QTest::newRow("already its sub-window's widget") << true;
}

// The saved position of a container form is applied a moment later; by then the container may have made
// the form its sub-window's widget, and the sub-window's place is the container's business.
void TestFormGeometry::aContainerPlacesItsSubWindowItself()
{
    QFETCH(bool, inSubWindow);
    NYX::writeSettingsGroup(u"FIBU--f_sub"_s, {{u"posX"_s, u"300"_s}, {u"posY"_s, u"200"_s},
                                               {u"width"_s, u"500"_s}, {u"height"_s, u"300"_s}});
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_sub"_s);
    form->setInContainer(true);
    form->setContainerContextId(u"FIBU"_s);
    form->readSettingsLocal();
    QCOMPARE(form->size(), QSize(500, 300));

    QMdiArea area;
    if (inSubWindow)
        area.addSubWindow(form);
    // Taken after the form may have entered its sub-window, so it is the place the container
    // chose. The wait then gives the delayed move time to happen, or to be dropped.
    const QPoint before = form->pos();
    QTest::qWait(50);
    QCOMPARE(form->pos(), inSubWindow ? before : QPoint(300, 200));
    // Takes the form out before the area is destroyed, since the area would delete it as a child.
    // The handler was created earlier and outlives the area.
    if (inSubWindow)
        area.removeSubWindow(form);
}

// A container form sized from its content leaves its size to the program until the user drags its
// sub-window with the mouse; from then on its size is written and the next form of that key opens at it.
void TestFormGeometry::aSubWindowTheUserDragsKeepsItsSize()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openWindow(*handler, u"f_drag"_s);
    QDomDocument layout;
    QVERIFY(layout.setContent(u"<Form width=\"20\" height=\"2\"><Grid/></Form>"_s));
    form->setFormLayout(layout);
    form->setInContainer(true);
    form->setContainerContextId(u"FIBU"_s);
    form->firstArming = false;
    form->restoreWindowSize();
    QVERIFY(form->formGeometry().contentSize().isValid());

    QMdiArea area;
    area.resize(1000, 650);
    QMdiSubWindow *subWindow = area.addSubWindow(form);
    // Lets the form see the resize events of its sub-window, which otherwise go to the sub-window
    // alone.
    subWindow->installEventFilter(form);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const DiagnosticLogTail log(u"settings.log"_s);
    const auto logged = [&log](const QString &pattern) {
        return log.lines().filter(QRegularExpression(pattern)).size();
    };

    // Resized by the program (no button held): the size stays the program's.
    subWindow->resize(620, 380);
    form->writeSettingsLocal();
    // The logged size is that of the sub-window, not of the form inside it. With sizeOwner=program
    // the size is only logged; no width reaches the group.
    QCOMPARE(logged(u"^FORM save key=FIBU--f_drag mdi=1 .* size=620x380 sizeOwner=program$"_s), 1);
    QVERIFY(!NYX::readSettingsGroup(u"FIBU--f_drag"_s).contains(u"width"_s));

    // Dragged by the user: the button is down while the sub-window changes its size.
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(990, 640));
    // The same call as before; the difference is the held button, so it has to stay between press
    // and release.
    subWindow->resize(730, 440);
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(990, 640));
    form->writeSettingsLocal();
    QCOMPARE(logged(u"^FORM save key=FIBU--f_drag mdi=1 .* size=730x440 sizeOwner=user$"_s), 1);
    const QHash<QString, QString> group = NYX::readSettingsGroup(u"FIBU--f_drag"_s);
    QCOMPARE(QSize(group.value(u"width"_s).toInt(), group.value(u"height"_s).toInt()), QSize(730, 440));

    // The next form of that key opens at that size and is shown.
    FglForm *next = openWindow(*handler, u"f_drag"_s);
    next->setFormLayout(layout);
    next->setInContainer(true);
    next->setContainerContextId(u"FIBU"_s);
    next->firstArming = false;
    next->restoreWindowSize();
    QCOMPARE(logged(u"^FORM restore key=FIBU--f_drag mdi=1 savedSize=730x440 "_s), 1);
    QVERIFY(log.contains(u"FORM restore apply-size key=FIBU--f_drag size=730x440 source=saved"_s));
    // The size saved from the sub-window is applied to the new form itself, which is not in a
    // sub-window yet.
    QCOMPARE(next->size(), QSize(730, 440));
    QVERIFY(next->isVisible());
    // As above, the form must leave the area before the area's destructor deletes its children.
    area.removeSubWindow(form);
}

QTEST_MAIN(TestFormGeometry)
#include "tst_formgeometry.moc"
