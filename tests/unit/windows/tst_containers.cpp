/*
 * Runs Qt tests over the window containers: finding them by key, routing forms into them,
 * snapping, the geometry loop guard, the sub-window stack, placement, Escape, stored settings, the
 * AI pane and painting. The tests share the process-wide ContainerManager, so cleanup() deletes
 * the containers left over after each test. Settings, by contrast, stay written, which is why
 * tests that store geometry use container names of their own and why a test that changes a shared
 * setting has to put it back. Controllers and forms come from small helpers. Results that arrive
 * through the event loop are awaited with QTRY macros or short waits.
 */
#include "assist/ai/aiassistantpanel.h"
#include "core/incident/incidentreporter.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/geometry/windowgeometrylog.h"
#include "screen/placement/auxcontainerpick.h"
#include "screen/screenhandler.h"
#include "support/stderrcapture.h"
#include "windows/containers/container.h"
#include "windows/containers/containermanager.h"
#include "windows/containers/mdisubwindowstyle.h"
#include "windows/containers/modulecontainer.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "appearance/theme/colorroles.h"

#include "webengineenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <iterator>
#include <memory>


using namespace Qt::StringLiterals;

namespace {

// Every module container shows the assistant page in a web view.
const bool kWebEngineReady = prepareWebEngineForTests();

// The rule that keeps moves right after a show from snapping.
constexpr int showSettleWaitMs = Container::showSettleMs + 30;

// The pid is passed for both identity arguments, so tests can compare it with containerOfPid() and
// with the group ids in the records. The caller owns the handler. A handler held in a test body
// goes at the end of that body, before cleanup() deletes the containers, so containers outlive
// their programs here.
std::unique_ptr<ScreenHandler> makeController(int pid)
{
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(pid, pid);
    return handler;
}

// Builds a form without a parent, to be handed to addWindow() or routeFormToModule(). With a
// handler the two are linked both ways, and the handler's current form is the one made last. A
// null handler gives a form that belongs to no program.
FglForm *makeForm(ScreenHandler *handler, const QString &name)
{
    auto *form = new FglForm(name);
    form->setFormName(name);
    form->windowName = name;
    form->setWindowTitle(name);
    if (handler) {
        form->setScreenHandler(handler);
        handler->setCurrForm(form);
    }
    return form;
}

// A module container of its own key, shown at a size where the viewport is final.
ModuleContainer *shownContainer(const QString &context, int pid = 0, const QSize &size = QSize(1000, 700))
{
    // The company is fixed to 01, and the default pid 0 gives a key without a pid part. The size
    // is only a starting value: geometry stored for the same context may replace it, as
    // restoreSettingsRules() checks.
    ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(context, u"01"_s, pid);
    container->resize(size);
    container->show();
    return container;
}

QStringList incidents(const QString &kind)
{
    // Matches files named after the kind, such as geomloop_*.log. A directory that does not exist
    // lists as empty, so this also works right after a test has removed it.
    return QDir(NYX::pendingIncidentDir()).entryList({kind + u"_*.log"_s}, QDir::Files);
}

// Exposes the loop guard so a test can feed it geometries without a window system in between.
class ProbeContainer : public Container
{
public:
    using Container::Container;
    // A widget that is not visible gets its move and resize events only when it is shown, so the
    // check is called by hand. One probe therefore stands for one event in the guard's history.
    void probe(const QRect &geometry)
    {
        setGeometry(geometry);
        checkGeometryLoop();
    }
};

// Counts the key presses that reach it.
class KeyCounter : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Counted before the line edit handles the key, so a key that QLineEdit itself ignores is
        // counted too.
        ++presses;
        QLineEdit::keyPressEvent(event);
    }
};

// An application-wide key filter installed before the containers (as the main window's is): it runs
// after theirs and records every Escape event it is shown, whatever its receiver.
class EscapeWitness : public QObject
{
public:
    // Holds event types only, in order of arrival. One key stroke may appear several times,
    // because the filter sees the event again for each receiver it is passed to.
    QList<QEvent::Type> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            seen.append(type);
        // Returning false lets the event go on, so watching does not change what the test
        // measures.
        return false;
    }
};

QColor pixelOf(const QImage &image, const QPoint &at)
{
    return image.pixelColor(at);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the test of the same name, and cleanup() runs after each row, so a row
// starts without containers from the row before.
class ContainersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void moduleKeysAndTrainingCompanies_data();
    void moduleKeysAndTrainingCompanies();
    void containersAreFoundByKeyAndForgottenOnClose();
    void mdiModeIsStoredOnlyWhenItChanges();
    void runChildRoutesIntoItsParentsContainer();
    void newerRouteSilencesTheFocusAttemptsOfAnOlderOne();
    void auxiliaryWindowsFindTheirProgramsContainer();

    void snapTargetEdges_data();
    void snapTargetEdges();
    void snappedContainerDragsItsClusterUntilItDrifts40Px();
    void alternatingGeometriesFreezeOnceAndFileOneIncident();
    void stationaryGeometriesPauseSnappingOnly();
    void pixelStepAlignment_data();
    void pixelStepAlignment();
    void transitionListKeepsTheLatest16();

    void topmostRelatedChildAndSuccessor();
    void runModeTwoChildNeverCapturesTheParent();
    void utilityWindowJoinsTheActiveFormsProgram();
    void slideInFollowsTheAnimationSetting();
    void formsSavedAtOnePlaceCascade();
    void savedPositionWaitsForTheFirstShow();
    void tooSmallWindowsOpenAtNinetyPercent();
    void subWindowFillToggles();
    void refitGrowsOnlyAndAnOutsideShrinkIsUndoneTwice();
    void edgeShiftMovesOnlyFreeSubWindows();
    void escapeClosesTheActiveFormOnRelease();
    void escapeFromTheWindowSystemIsTheContainersAlone();
    void visualMaximizeFillsTheScreenAndStoresOnlyTheFlag();
    void restoreAnimationIsNoGeometryLoop();
    void restoreSettingsRules();
    void settingsKeyAndWindowCount();
    void aiPanelSplit_data();
    void aiPanelSplit();
    void aiPanelOpensBesideTheArea();
    void aiSplitterBypassKeepsThePaneShut();
    void customerLogoStaysOverTrainingLogo();
    void titleBarColoursAndGlyphs();
};

// The value 3 switches the animation off for the whole run. The tests that need an animation
// change the setting for a moment and write 3 back, and the position checks of the others depend
// on that.
void ContainersTest::initTestCase()
{
    // No slide-in animation: positions are final at once.
    NYX::writeLocalSetting(u"NYX"_s, u"windowAnimation"_s, u"3"_s);
}

// Also runs after a failed test, so containers left open by an early return do not reach the next
// one. The final check proves that deleting a container takes it out of the manager; otherwise a
// later lookup could hand out a dead pointer.
void ContainersTest::cleanup()
{
    for (Container *container : ContainerManager::instance()->containers())
        delete container;
    QCOMPARE(ContainerManager::instance()->containers().size(), 0);
}

// --- Container manager ----------------------------------------------------------------------------------

void ContainersTest::moduleKeysAndTrainingCompanies_data()
{
    // The key is the context, then # and the pid if the pid is above 0, then @ and the company. So
    // 4711 gives VK#4711@10, while 0 and -3 both give VK@10. The company keeps its case in the
    // key, although t01 and T02 both count as training companies.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("training");
    QTest::newRow("with pid") << u"VK"_s << u"10"_s << 4711 << u"VK#4711@10"_s << false;
    QTest::newRow("no pid") << u"VK"_s << u"10"_s << 0 << u"VK@10"_s << false;
    QTest::newRow("negative pid") << u"VK"_s << u"10"_s << -3 << u"VK@10"_s << false;
    QTest::newRow("training lower case") << u"VK"_s << u"t01"_s << 0 << u"VK@t01"_s << true;
    QTest::newRow("training upper case") << u"VK"_s << u"T02"_s << 7 << u"VK#7@T02"_s << true;
}

void ContainersTest::moduleKeysAndTrainingCompanies()
{
    QFETCH(QString, context);
    QFETCH(QString, company);
    QFETCH(int, pid);
    QFETCH(QString, key);
    QFETCH(bool, training);
    QCOMPARE(ContainerManager::moduleKey(context, company, pid), key);
    // Creating a container does not show it: it starts hidden, with the context as its title, and
    // the caller decides when it appears.
    ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(context, company, pid);
    QCOMPARE(container->isTrainingMode(), training);
    QCOMPARE(container->title(), context);
    QVERIFY(!container->isVisible());
}

void ContainersTest::containersAreFoundByKeyAndForgottenOnClose()
{
    ContainerManager *manager = ContainerManager::instance();
    ModuleContainer *first = manager->getOrCreateModule(u"VK"_s, u"10"_s, 100);
    // The same three parts lead to the same object, not to a second container with an equal key.
    QCOMPARE(manager->getOrCreateModule(u"VK"_s, u"10"_s, 100), first);
    // Two programs of the same module started on their own: two containers.
    ModuleContainer *other = manager->getOrCreateModule(u"VK"_s, u"10"_s, 200);
    QVERIFY(other != first);
    QCOMPARE(manager->moduleContainers(), (QList<ModuleContainer *>{first, other}));

    // A container that is closing is forgotten at once: the same key gets a new one.
    first->show();
    // close() returns true only if the close was accepted. No event loop runs between this line
    // and the next lookup, so the key has to be free by the time close() returns.
    QVERIFY(first->close());
    ModuleContainer *renewed = manager->getOrCreateModule(u"VK"_s, u"10"_s, 100);
    QVERIFY(renewed != first);
}

void ContainersTest::mdiModeIsStoredOnlyWhenItChanges()
{
    // Works from whatever mode is stored, since the value persists between runs: setting the
    // current mode must emit nothing, and setting the opposite one must emit once and reach
    // QSettings at once.
    ContainerManager *manager = ContainerManager::instance();
    const bool before = manager->isMdiEnabled();
    QSignalSpy changed(manager, &ContainerManager::mdiEnabledChanged);
    manager->setMdiEnabled(before);
    QCOMPARE(changed.size(), 0);
    manager->setMdiEnabled(!before);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(QSettings().value(u"ui/mdiEnabled"_s).toBool(), !before);
    // The mode is stored and the manager lives on, so the old value is put back for the tests that
    // follow.
    manager->setMdiEnabled(before);
}

// All forms here use the same module name and company, so the name alone cannot decide where they
// go. What decides is the kinship of the programs: by the run parent, by the parent's pid, or by
// the link that only the parent's side holds.
void ContainersTest::runChildRoutesIntoItsParentsContainer()
{
    ContainerManager *manager = ContainerManager::instance();
    auto parent = makeController(5100);
    auto child = makeController(5200);
    auto grandchild = makeController(5300);
    auto stranger = makeController(5400);
    manager->routeFormToModule(makeForm(parent.get(), u"w_a1"_s), u"Auftrag 1"_s, u"01"_s, parent.get());
    ModuleContainer *container = manager->moduleContainers().value(0);
    QVERIFY(container);

    // The link must be set before the child's form is routed, because routing looks for the
    // parent's container at that moment.
    child->runParent = parent.get();
    manager->routeFormToModule(makeForm(child.get(), u"w_b1"_s), u"Auftrag 1"_s, u"01"_s, child.get());
    // The child's own pid now leads to the container too: its RUN child lands there, found by pid.
    QCOMPARE(manager->containerOfPid(5200), container);
    // The grandchild names no parent at all. The only trace is on the child's side, whose p_pid_p
    // holds the grandchild's pid 5300 with b_runinfo set, so the container can be found only by
    // searching the other handlers.
    grandchild->p_pid_p = 0;
    child->p_pid_p = 5300;
    child->b_runinfo = true;
    manager->routeFormToModule(makeForm(grandchild.get(), u"w_c1"_s), u"Auftrag 1"_s, u"01"_s,
                               grandchild.get());
    QCOMPARE(container->subWindows().size(), 3);
    const ModuleContainer::SubWindowRecord *last = container->recordOf(container->subWindows().last());
    QCOMPARE(last->parentPid, 0); // found by the reverse link: no run parent of its own
    QCOMPARE(manager->containerOfHandler(grandchild.get()), container);

    // A program of the same module on its own, and a form without a program, get containers of their own.
    manager->routeFormToModule(makeForm(stranger.get(), u"w_d1"_s), u"Auftrag 1"_s, u"01"_s, stranger.get());
    manager->routeFormToModule(makeForm(nullptr, u"w_e1"_s), u"Auftrag 1"_s, u"01"_s, nullptr);
    // The three are the family's container, the stranger's under pid 5400, and the one for the
    // form without a program.
    QCOMPARE(manager->moduleContainers().size(), 3);
    // A form without a program is filed under the key without a pid. The lookup with pid 0
    // therefore finds that container with its one form instead of creating an empty one.
    QCOMPARE(manager->getOrCreateModule(u"Auftrag 1"_s, u"01"_s, 0)->subWindows().size(), 1);

    // Routing a form the container holds adds no second sub-window.
    FglForm *again = qobject_cast<FglForm *>(container->subWindows().first()->widget());
    manager->routeFormToModule(again, u"Auftrag 1"_s, u"01"_s, parent.get());
    QCOMPARE(container->subWindows().size(), 3);

    // A handler that goes is dropped from the lookups.
    stranger.reset();
    QCOMPARE(manager->containerOfHandler(nullptr), nullptr);
}

// A route raises the sequence number by one and plans several delayed focus attempts. An attempt
// that belongs to an older number must do nothing; otherwise it could pull the focus back to the
// earlier form and end the routing state too early.
void ContainersTest::newerRouteSilencesTheFocusAttemptsOfAnOlderOne()
{
    ContainerManager *manager = ContainerManager::instance();
    auto first = makeController(1);
    auto second = makeController(2);
    manager->routeFormToModule(makeForm(first.get(), u"w1"_s), u"M1"_s, u"01"_s, first.get());
    const quint64 firstRoute = manager->routeSequence();
    QVERIFY(manager->isRoutingActive());
    QTest::qWait(500);
    QElapsedTimer sinceNewerRoute;
    // Started before the route itself, so the measured time cannot come out shorter than the delay
    // counted from within the route.
    sinceNewerRoute.start();
    manager->routeFormToModule(makeForm(second.get(), u"w2"_s), u"M2"_s, u"01"_s, second.get());
    QCOMPARE(manager->routeSequence(), firstRoute + 1);
    // The older route's last attempt (at 1000 ms, half a second earlier) would clear the flag; only the
    // newer one's does, however late the machine gets to either.
    const int lastAttemptMs = std::end(ContainerManager::focusAttemptDelaysMs)[-1];
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isRoutingActive(), 10000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceNewerRoute.elapsed() >= lastAttemptMs * 19 / 20,
             qPrintable(QString::number(sinceNewerRoute.elapsed())));
}

void ContainersTest::auxiliaryWindowsFindTheirProgramsContainer()
{
    ContainerManager *manager = ContainerManager::instance();
    const bool mdi = manager->isMdiEnabled();
    // The lookup gives a container only while MDI mode is on, so the mode is forced here and the
    // stored value is written back at the end.
    manager->setMdiEnabled(true);
    auto parent = makeController(10);
    auto child = makeController(20);
    auto other = makeController(30);
    parent->setWindowContext(u"FIBU"_s, QString(), u"01"_s);
    child->setWindowContext(QString(), QString(), u"01"_s);
    other->setWindowContext(QString(), QString(), u"02"_s);
    child->runParent = parent.get();
    manager->routeFormToModule(makeForm(parent.get(), u"w_p"_s), u"FIBU"_s, u"01"_s, parent.get());
    ModuleContainer *fibu = manager->moduleContainers().value(0);

    // The program's own form sits in the container; a RUN child without a window of its own finds it
    // through its parent; a program of another company gets nothing of company 01.
    QCOMPARE(NYX::Placement::pickAuxContainer(parent.get()), fibu);
    QCOMPARE(NYX::Placement::pickAuxContainer(child.get()), fibu);
    QCOMPARE(NYX::Placement::pickAuxContainer(other.get()), nullptr);
    // The parent's form still sits in the container, yet with the mode off the answer is null: the
    // mode counts before any window that could be found.
    manager->setMdiEnabled(false);
    QCOMPARE(NYX::Placement::pickAuxContainer(parent.get()), nullptr);
    manager->setMdiEnabled(mdi);
}

// --- Snapping and the loop guard ------------------------------------------------------------------------

void ContainersTest::snapTargetEdges_data()
{
    // A snap leaves a gap of 5 px and changes one coordinate only. To the right of the target that
    // is x = 399 + 5 = 404, with y staying at 120; below it y = 299 + 5 = 304, with x staying at
    // 150.
    QTest::addColumn<QPoint>("proposed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("edge");
    // Target frame at (100, 100), 300 x 200: inclusive right 399, bottom 299. The mover is 200 x 150.
    QTest::newRow("right, 14 px left of the edge")
        << QPoint(385, 120) << true << QPoint(404, 120) << int(Container::SnapRight);
    QTest::newRow("right, 24 px right of it")
        << QPoint(423, 120) << true << QPoint(404, 120) << int(Container::SnapRight);
    // The distance is taken from the target's edge at 399, not from the docked place at 404: 423 -
    // 399 = 24 still docks, 424 - 399 = 25 no longer does.
    QTest::newRow("right, 25 px: too far") << QPoint(424, 120) << false << QPoint() << int(Container::NoSnap);
    // On the left and above, the mover's own size counts. Its 200 px and the gap of 5 put it at x
    // = 100 - 5 - 200 = -105; above, its height gives y = 100 - 5 - 150 = -55.
    QTest::newRow("left") << QPoint(-110, 150) << true << QPoint(-105, 150) << int(Container::SnapLeft);
    QTest::newRow("below") << QPoint(150, 310) << true << QPoint(150, 304) << int(Container::SnapBottom);
    QTest::newRow("above") << QPoint(150, -60) << true << QPoint(150, -55) << int(Container::SnapTop);
    // The x alone would be near enough to dock on the right, but the mover's bottom lies at -200 +
    // 149 = -51, far above the target's top at 100, so no edge faces it.
    QTest::newRow("off the corner") << QPoint(410, -200) << false << QPoint() << int(Container::NoSnap);
}

void ContainersTest::snapTargetEdges()
{
    QFETCH(QPoint, proposed);
    QFETCH(bool, found);
    QFETCH(QPoint, position);
    QFETCH(int, edge);
    ModuleContainer *target = shownContainer(u"T"_s, 1, QSize(300, 200));
    // The rows are written in frame coordinates. The decoration is subtracted from the client size
    // so that the whole frame, whatever the window system adds, measures exactly 300 x 200.
    target->resize(QSize(300, 200) - (target->frameGeometry().size() - target->size()));
    target->move(100, 100);
    ModuleContainer *mover = ContainerManager::instance()->getOrCreateModule(u"M"_s, u"01"_s, 2);
    mover->resize(200, 150);
    // The window system may apply size and position late, so the frame is awaited before the
    // target is used for measuring.
    QTRY_COMPARE(target->frameGeometry(), QRect(100, 100, 300, 200));
    // Only asks where a window dropped at this place would dock; the mover is still hidden and is
    // not moved to the proposed place first.
    const Container::SnapResult result = mover->findSnapTarget(proposed);
    QCOMPARE(result.found, found);
    // Position and target have a meaning only in a hit. The edge is compared in both cases and
    // must be NoSnap in a miss.
    if (found) {
        QCOMPARE(result.position, position);
        QCOMPARE(result.target, target);
    }
    QCOMPARE(int(result.edge), edge);
}

void ContainersTest::snappedContainerDragsItsClusterUntilItDrifts40Px()
{
    ModuleContainer *left = shownContainer(u"L"_s, 1, QSize(300, 200));
    ModuleContainer *right = shownContainer(u"R"_s, 2, QSize(300, 200));
    left->move(100, 100);
    right->move(900, 100);
    // Moves made shortly after a show do not snap, so the placing moves above stay loose and the
    // drop below is the first that can dock.
    QTest::qWait(showSettleWaitMs);
    // Dropped 10 px right of the left one's edge: it docks with a gap of 5 px.
    const int edge = left->frameGeometry().right();
    // With the left frame ending at 399 the drop is at x = 414 and the docked place is 404. The y
    // of 120 is kept, so the two tops need not line up.
    right->move(edge + 15, 120);
    QCOMPARE(right->state(), Container::Snapped);
    QCOMPARE(right->snappedTo(), left);
    QCOMPARE(right->pos(), QPoint(edge + 5, 120));
    // Each step waits out the echo time, so that the moves set off by one step are over before the
    // next move() is judged.
    QTest::qWait(Container::moveEchoMs + 20);

    // Moving the snapped one less than 40 px along its axis drags the cluster along.
    const QPoint leftBefore = left->pos();
    // Along the docked axis this is only 20 px, below the 40 px that break the link. The partner
    // must follow by the whole offset, the 30 px down included, and must have done so when move()
    // returns.
    right->move(right->pos() + QPoint(20, 30));
    QCOMPARE(right->state(), Container::Snapped);
    QCOMPARE(left->pos(), leftBefore + QPoint(20, 30));
    QTest::qWait(Container::moveEchoMs + 20);

    // Dragging the loose one that the other is snapped to moves it along as well.
    const QPoint rightBefore = right->pos();
    left->move(left->pos() + QPoint(0, 50));
    QCOMPARE(right->pos(), rightBefore + QPoint(0, 50));
    QTest::qWait(Container::moveEchoMs + 20);

    // 40 px away from the docked place: loose again.
    right->move(right->pos() + QPoint(400, 0));
    // The move of 400 px is far past the limit. Breaking the link has to clear the partner as well
    // as the state; otherwise a later drag of the left container would still pull this one along.
    QCOMPARE(right->state(), Container::Loose);
    QCOMPARE(right->snappedTo(), nullptr);
}

void ContainersTest::alternatingGeometriesFreezeOnceAndFileOneIncident()
{
    // Emptied first, so that the counts below cover this test's reports alone and not those of
    // earlier runs.
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    ProbeContainer container(u"Loop"_s, u"01"_s);
    container.setWindowTitle(u"Loop"_s);
    // The two rectangles differ in x and in width by 60 px each and agree in y and height. The
    // report further down must show exactly that difference.
    const QRect a(100, 100, 640, 480);
    const QRect b(160, 100, 700, 480);
    StderrCapture capture;
    for (int event = 1; event <= 13; ++event)
        container.probe(event % 2 ? a : b);
    // Events 1 and 2 bring new rectangles, so event 3 is the first revisit and event 13 the
    // eleventh, one short of the limit. The odd events use a, which is why the next one has to be
    // b.
    QVERIFY(!container.isDamped());
    container.probe(b); // the 14th event is the 12th revisit
    QVERIFY(container.isDamped());
    const QString lines = QString::fromUtf8(capture.text());
    QCOMPARE(lines.count(u"Container::checkGeometryLoop: DAMP froze 'Loop' at 700x480 for 4s\n"_s), 1);
    QCOMPARE(lines.count(u"Container::checkGeometryLoop: GEOMLOOP on 'Loop' (osc=12, 700x480)\n"_s), 1);
    // The freeze works by setting the minimum and maximum size to the same value, that of the last
    // rectangle, 700 x 480.
    QCOMPARE(container.minimumSize(), container.maximumSize());
    QCOMPARE(container.minimumSize(), b.size());
    QCOMPARE(incidents(u"geomloop"_s).size(), 1);
    QFile report(NYX::pendingIncidentDir() + u'/' + incidents(u"geomloop"_s).first());
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    QVERIFY(text.startsWith(u"NYX5 GEOMETRY LOOP\ntitle       : Loop\n"_s));
    // The deltas come from b minus a: 160 - 100 = 60 for x and 700 - 640 = 60 for the width.
    // Because the size changes too, the loop is reported as one of size rather than of position
    // alone.
    QVERIFY2(text.contains(u"delta       : dx=60 dy=0 dw=60 dh=0 -> size (oscillating, reversals=6)\n"_s),
             qPrintable(text));
    QVERIFY(text.contains(u"state       : Loose\n"_s));

    // Released after 4 s; a later oscillation freezes again but files nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(!container.isDamped(), Container::loopCooldownMs + 1000);
    // 16777215 is Qt's largest widget size, the value of a widget without a limit. The release
    // must bring it back, or the container would stay fixed at the frozen size.
    QCOMPARE(container.maximumSize(), QSize(16777215, 16777215));
    for (int event = 1; event <= 14; ++event)
        container.probe(event % 2 ? a : b);
    QVERIFY(container.isDamped());
    // Freezing can happen again and again, but this container has already filed its report, so a
    // loop that lasts does not fill the directory.
    QCOMPARE(incidents(u"geomloop"_s).size(), 1);
}

void ContainersTest::stationaryGeometriesPauseSnappingOnly()
{
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    ProbeContainer container(u"Still"_s, u"01"_s);
    // Twenty equal rectangles in a row would be 19 repeats if they counted like a flip between two
    // places. They must neither freeze the container nor file an incident.
    for (int event = 1; event <= 20; ++event)
        container.probe(QRect(50, 50, 400, 300));
    QVERIFY(!container.isDamped());
    QVERIFY(!container.incidentFiled());
    QVERIFY(incidents(u"geomloop"_s).isEmpty());

    // A pause of more than 1.5 s forgets the history: 11 more revisits do not fire.
    ProbeContainer paused(u"Paused"_s, u"01"_s);
    for (int event = 1; event <= 8; ++event)
        paused.probe(event % 2 ? QRect(0, 0, 300, 300) : QRect(90, 0, 300, 300));
    // Run together, the 8 events before and the 12 after would hold 18 revisits, well past the
    // limit of 12. Only a history that is dropped once the time window has passed keeps the
    // container free.
    QTest::qWait(Container::loopWindowMs + 100);
    for (int event = 1; event <= 12; ++event)
        paused.probe(event % 2 ? QRect(0, 0, 300, 300) : QRect(90, 0, 300, 300));
    QVERIFY(!paused.isDamped());
}

void ContainersTest::pixelStepAlignment_data()
{
    // The step is the smallest count of logical pixels that makes a whole count of device pixels.
    // At 1.25 it is 4, as 4 * 1.25 = 5, so 1001 becomes 1000; at 1.5 it is 2. A value below one
    // step, such as 3, is kept, as it would otherwise fall to 0.
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("aligned");
    QTest::newRow("1.25, 1001") << 1001 << 1.25 << 1000;
    QTest::newRow("1.25, 3 stays") << 3 << 1.25 << 3;
    QTest::newRow("1.5, 1001") << 1001 << 1.5 << 1000;
    QTest::newRow("whole ratio") << 1001 << 2.0 << 1001;
    QTest::newRow("no ratio") << 1001 << 0.0 << 1001;
    // At 1.03 a whole count of device pixels comes only after 100 logical ones. The search ends at
    // 16, so the value is left as it is, just as for a whole or a zero ratio.
    QTest::newRow("no step up to 16") << 1001 << 1.03 << 1001;
}

void ContainersTest::pixelStepAlignment()
{
    QFETCH(int, value);
    QFETCH(double, ratio);
    QFETCH(int, aligned);
    QCOMPARE(Container::alignToDevicePixelStep(value, ratio), aligned);
}

void ContainersTest::transitionListKeepsTheLatest16()
{
    // A new container starts out Loose, so the first change to Snapped already counts. The loop
    // then makes 20 real changes, the last of them, number 19, back to Loose.
    Container container(u"States"_s, u"01"_s);
    QSignalSpy changed(&container, &Container::stateChanged);
    for (int change = 0; change < 20; ++change)
        container.setState(change % 2 ? Container::Loose : Container::Snapped);
    container.setState(Container::Loose); // no change: nothing recorded
    QCOMPARE(changed.size(), 20);
    // Of the 20 records the four oldest are dropped. The list is bounded but keeps the newest
    // entry at its end.
    QCOMPARE(container.transitions().size(), 16);
    QVERIFY(container.transitions().last().endsWith(u"Snapped->Loose"_s));
}

// --- Module container: stack, placement, maximise -------------------------------------------------------

void ContainersTest::topmostRelatedChildAndSuccessor()
{
    // The windows are opened in the order F1, F2, G1, which gives them the stack indexes 0, 1 and
    // 2 used below. F1 and F2 belong to program 100, G1 to its RUN child 200.
    ModuleContainer *container = shownContainer(u"Auftrag"_s, 100);
    auto a = makeController(100);
    auto b = makeController(200);
    b->runParent = a.get();
    QMdiSubWindow *f1 = container->addWindow(makeForm(a.get(), u"F1"_s), u"F1"_s, a.get());
    QMdiSubWindow *f2 = container->addWindow(makeForm(a.get(), u"F2"_s), u"F2"_s, a.get());
    QMdiSubWindow *g1 = container->addWindow(makeForm(b.get(), u"G1"_s), u"G1"_s, b.get());
    // The child's window takes the group of the parent, 100, not its own pid 200. Windows of one
    // program chain are recognised as related by this number.
    QCOMPARE(container->recordOf(g1)->groupId, 100);
    // A form's title bar has no close button: the form is closed through the 4GL close protocol.
    QVERIFY(!(f1->windowFlags() & Qt::WindowCloseButtonHint));
    // Beyond the window flag, the style is asked directly where it would put the button. The
    // system menu flag and all sub-controls are offered, so an empty rectangle means that the
    // style leaves the button out.
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(f1);
    titleBar.rect = QRect(0, 0, f1->width(), 24);
    titleBar.titleBarFlags = f1->windowFlags() | Qt::WindowSystemMenuHint;
    titleBar.subControls = QStyle::SC_All;
    QVERIFY(f1->style()
                ->subControlRect(QStyle::CC_TitleBar, &titleBar, QStyle::SC_TitleBarCloseButton, f1)
                .isEmpty());

    // The parent's windows hand the activation to the child's window.
    QCOMPARE(container->findTopmostRelatedChild(f1), g1);
    QCOMPARE(container->findTopmostRelatedChild(f2), g1);
    QCOMPARE(container->findTopmostRelatedChild(g1), nullptr);
    container->mdiArea()->setActiveSubWindow(f1);
    // Activating F1 is corrected afterwards: the container passes the activation on to the topmost
    // related child, which may take a turn of the event loop.
    QTRY_COMPARE(container->mdiArea()->activeSubWindow(), g1);

    // Successors: another window of the same program first, then the parent's newest window.
    QCOMPARE(container->successorIndex(g1, true), 1);
    // F2 has a sibling of its own program, F1 at index 0, and that goes first. G1 above has none,
    // so it falls back to F2 at 1, the parent's newest window. The negative results mean that no
    // window is chosen.
    QCOMPARE(container->successorIndex(f2, true), 0);
    QCOMPARE(container->successorIndex(f1, false), -1);
    QCOMPARE(container->successorIndex(nullptr, true), -2);
    int index = 0;
    // Gives the same answer as successorIndex(), but as a window, and writes the index through the
    // pointer.
    QCOMPARE(container->closeSuccessor(g1, true, &index), f2);
    QCOMPARE(index, 1);

    // The program makes F1 current: it moves to the top and wins over F2 (same program).
    delete g1;
    // With G1 gone, F2 is the topmost window above F1 in the same group, so it now plays the part
    // that the child's window had before.
    QCOMPARE(container->findTopmostRelatedChild(f1), f2);
    // The stack is addressed by the form's widget, not by the sub-window around it. The order
    // becomes F2, F1, so nothing related lies above F1 any more.
    container->bringToStackTop(f1->widget());
    QCOMPARE(container->findTopmostRelatedChild(f1), nullptr);
    // F1 now stands at index 1, so that is F2's successor. The check below still finds F1 before
    // F2 in subWindows(): that list keeps the order of opening and does not follow the stack.
    QCOMPARE(container->successorIndex(f2, true), 1);

    // The child's window gone: the parent's newest window took the activation.
    QCOMPARE(container->subWindows(), (QList<QMdiSubWindow *>{f1, f2}));
}

void ContainersTest::runModeTwoChildNeverCapturesTheParent()
{
    ModuleContainer *container = shownContainer(u"Mode2"_s, 100);
    auto a = makeController(100);
    auto b = makeController(200);
    b->runParent = a.get();
    // Has to be set before the child's window is added, as addWindow() files the record that says
    // whether the window is related.
    b->m_runParentMode = 2;
    QMdiSubWindow *f1 = container->addWindow(makeForm(a.get(), u"F1"_s), u"F1"_s, a.get());
    QMdiSubWindow *g1 = container->addWindow(makeForm(b.get(), u"G1"_s), u"G1"_s, b.get());
    const ModuleContainer::SubWindowRecord *record = container->recordOf(g1);
    QVERIFY(!record->isRelated);
    // Without the relation the window forms a group of its own under pid 200 instead of joining
    // the parent's 100. This is why F1 finds no child above it although the run parent is set.
    QCOMPARE(record->groupId, 200);
    QCOMPARE(container->findTopmostRelatedChild(f1), nullptr);
    // Closing it: no parent rule for an unrelated window.
    QCOMPARE(container->successorIndex(g1, true), -2);
}

void ContainersTest::utilityWindowJoinsTheActiveFormsProgram()
{
    ModuleContainer *container = shownContainer(u"Util"_s, 100);
    auto a = makeController(100);
    auto issuer = makeController(300); // has no window in this container
    QMdiSubWindow *form = container->addWindow(makeForm(a.get(), u"F1"_s), u"F1"_s, a.get());
    // Joining goes by the active sub-window, so the form must really be active before the utility
    // window is added.
    QTRY_COMPARE(container->mdiArea()->activeSubWindow(), form);
    QMdiSubWindow *first = container->addWindow(new QWidget, u"editor"_s, issuer.get());
    const ModuleContainer::SubWindowRecord *record = container->recordOf(first);
    // A window that is not a form gets an artificial negative pid, which cannot clash with that of
    // a real program. Parent and group come from the active form's program, 100, not from the
    // issuer's 300, which has no window here.
    QVERIFY(record->pid < 0);
    QCOMPARE(record->parentPid, 100);
    QCOMPARE(record->groupId, 100);
    // The next utility window gets the next pid of the process-wide counter.
    QMdiSubWindow *second = container->addWindow(new QWidget, u"chart"_s, a.get());
    // The counter runs downwards, so two utility windows never share a pid and can be told apart
    // although they belong to the same group.
    QCOMPARE(container->recordOf(second)->pid, record->pid - 1);
    QCOMPARE(container->recordOf(second)->groupId, 100);
}

void ContainersTest::slideInFollowsTheAnimationSetting()
{
    ModuleContainer *container = shownContainer(u"Slide"_s, 1);
    // Without a stored value the default applies, which slides windows in from the right.
    NYX::removeLocalSetting(u"NYX"_s, u"windowAnimation"_s);
    auto *widget = new QWidget;
    widget->resize(300, 200);
    QMdiSubWindow *animated = container->addWindow(widget, u"animated"_s, nullptr);
    // Asked for right after addWindow(), before the event loop has run, so the animation is still
    // under way and its start value can be read.
    QPropertyAnimation *slide = container->runningMoveAnimation(animated);
    QVERIFY(slide);
    QCOMPARE(slide->startValue().toPoint().x(), container->mdiArea()->width()); // from the right
    NYX::writeLocalSetting(u"NYX"_s, u"windowAnimation"_s, u"1"_s);
    QMdiSubWindow *fromAbove = container->addWindow(new QWidget, u"above"_s, nullptr);
    // Starting at minus its own height puts the window just above the visible area, as starting at
    // the area's width puts the other one just past its right edge.
    QCOMPARE(container->runningMoveAnimation(fromAbove)->startValue().toPoint().y(), -fromAbove->height());
    // Switches the animation off for the last check and at the same time restores the value that
    // initTestCase() set for the other tests.
    NYX::writeLocalSetting(u"NYX"_s, u"windowAnimation"_s, u"3"_s);
    QCOMPARE(container->runningMoveAnimation(container->addWindow(new QWidget, u"still"_s, nullptr)),
             nullptr);
}

void ContainersTest::formsSavedAtOnePlaceCascade()
{
    ModuleContainer *container = shownContainer(u"Cascade"_s, 1, QSize(1000, 700));
    QList<QPoint> placed;
    for (const QString &name : {u"f_1"_s, u"f_2"_s, u"f_3"_s}) {
        // A form's settings group is the container's context, two hyphens and the form's name. All
        // three forms ask for (10, 10), so the second and third have to move on by 30 px in both
        // directions for each place already taken.
        NYX::writeSettingsGroup(u"Cascade--"_s + name, {{u"posX"_s, u"10"_s}, {u"posY"_s, u"10"_s}});
        placed << container->addWindow(makeForm(nullptr, name), name, nullptr)->pos();
    }
    QCOMPARE(placed, (QList<QPoint>{{10, 10}, {40, 40}, {70, 70}}));

    // A candidate that would cross the right edge starts again at x = 30.
    const int nearEdge = container->mdiArea()->width() - 300;
    NYX::writeSettingsGroup(u"Cascade--f_4"_s,
                            {{u"posX"_s, QString::number(nearEdge)}, {u"posY"_s, u"10"_s}});
    NYX::writeSettingsGroup(u"Cascade--f_5"_s,
                            {{u"posX"_s, QString::number(nearEdge)}, {u"posY"_s, u"10"_s}});
    QMdiSubWindow *fourth = container->addWindow(makeForm(nullptr, u"f_4"_s), u"f_4"_s, nullptr);
    // Sized and moved by hand, so that the place saved for the fifth form is certainly occupied.
    fourth->resize(290, 200);
    fourth->move(nearEdge, 10);
    // In an area 1000 px wide nearEdge is 700. That place is taken, and the next candidate at 730
    // would leave only 270 px, so x starts over at 30.
    QMdiSubWindow *fifth = container->addWindow(makeForm(nullptr, u"f_5"_s), u"f_5"_s, nullptr);
    QCOMPARE(fifth->pos().x(), 30);
}

void ContainersTest::savedPositionWaitsForTheFirstShow()
{
    ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(u"Later"_s, u"01"_s, 1);
    NYX::writeSettingsGroup(u"Later--f_late"_s, {{u"posX"_s, u"150"_s}, {u"posY"_s, u"120"_s}});
    auto *form = makeForm(nullptr, u"f_late"_s);
    form->resize(200, 120);
    // The content height of 100 is deliberately not the form's height of 120, so the size check
    // below can tell which of the two was used.
    form->setContentSize(QSize(200, 100));
    QMdiSubWindow *subWindow = container->addWindow(form, u"f_late"_s, nullptr);
    // While the container is hidden its viewport has no final size, so placing the window is put
    // off and queued. show() works the queue off before it returns.
    QCOMPARE(container->pendingFits().size(), 1);
    container->resize(1000, 700);
    container->show();
    QVERIFY(container->pendingFits().isEmpty());
    QCOMPARE(subWindow->pos(), QPoint(150, 120));
    const QSize chrome = ModuleContainer::subWindowChrome(subWindow);
    // The width is the content plus the chrome. The height is the larger of the form's 120 and
    // content plus chrome: a chrome 30 px high gives 130, one of 10 px gives 120.
    QCOMPARE(subWindow->size(), QSize(200 + chrome.width(), qMax(120, 100 + chrome.height())));
    // The first fit may shrink the container to what the content needs (not below 480 x 360).
    QCOMPARE(container->size(), QSize(480, 360));
}

void ContainersTest::tooSmallWindowsOpenAtNinetyPercent()
{
    ModuleContainer *container = shownContainer(u"Small"_s, 1, QSize(1200, 800));
    auto *widget = new QWidget;
    widget->resize(100, 300);
    QMdiSubWindow *subWindow = container->addWindow(widget, u"tiny"_s, nullptr);
    const QSize area = container->mdiArea()->size();
    // A widget 100 px wide is too narrow to be useful. In an area of 1200 px it opens at 1080; in
    // one of 850 px the 90 percent would be 765, so the lower bound of 800 applies.
    QCOMPARE(subWindow->width(), qMax(800, int(0.9 * area.width())));
    QCOMPARE(ModuleContainer::computeSubWindowSize(nullptr, QSize(100, 300), QSize(), 0, QSize(500, 500)),
             QSize(100, 300));
    // On the right, 900 + 200 would end at 1100 in a viewport of 1000, so x goes back to 1000 -
    // 200 = 800. The negative y is raised to 0.
    QCOMPARE(ModuleContainer::clampToViewport(QPoint(900, -5), QSize(200, 100), QSize(1000, 600)),
             QPoint(800, 0));
    // Takes the larger value on each axis: 400 from the fitted size and 320 from the current one,
    // so a window that has grown in height keeps that height.
    QCOMPARE(ModuleContainer::fitRestoreTarget(QSize(400, 300), QSize(350, 320), false, false),
             QSize(400, 320));
    // An invalid size means that there is nothing to restore. This is so when the first flag is
    // set and, in the next line, when the window is already at least as large as the fitted size
    // on both axes.
    QCOMPARE(ModuleContainer::fitRestoreTarget(QSize(400, 300), QSize(350, 320), true, false), QSize());
    QCOMPARE(ModuleContainer::fitRestoreTarget(QSize(400, 300), QSize(450, 320), false, false), QSize());
}

void ContainersTest::subWindowFillToggles()
{
    ModuleContainer *container = shownContainer(u"Fill"_s, 1);
    auto *widget = new QWidget;
    widget->resize(400, 300);
    QMdiSubWindow *subWindow = container->addWindow(widget, u"editor"_s, nullptr);
    subWindow->setGeometry(20, 30, 400, 300);
    const QRect normal = subWindow->geometry();
    // The container turns Qt's own maximising into a plain resize to the viewport. The sub-window
    // therefore fills the area while isMaximized() stays false, and the earlier geometry has to be
    // remembered by the container.
    subWindow->showMaximized(); // a title-bar double click
    QVERIFY(container->isVisuallyMaximized(subWindow));
    QVERIFY(!subWindow->isMaximized());
    QCOMPARE(subWindow->geometry(), container->mdiArea()->viewport()->rect());
    QVERIFY(container->recordOf(subWindow)->visuallyMaximized);
    // The same call a second time toggles back to the remembered geometry.
    subWindow->showMaximized();
    QVERIFY(!container->isVisuallyMaximized(subWindow));
    QCOMPARE(subWindow->geometry(), normal);

    // The fill state is kept for the next time the same kind of window opens.
    container->maximizeAsResize(subWindow);
    // The container goes (deferred) with its last sub-window.
    const QPointer<ModuleContainer> guard(container);
    subWindow->close();
    // Both outcomes are accepted: the container has already been deleted and the guard is null, or
    // it still exists without sub-windows.
    QTRY_VERIFY(!guard || guard->subWindows().isEmpty());
    // For a plain widget the group is named after its class, not after the name given to
    // addWindow(), so all windows of one kind share the fill state. Forms use their own name
    // instead.
    const QHash<QString, QString> stored = NYX::readSettingsGroup(u"Fill--QWidget"_s);
    QCOMPARE(stored.value(u"windowIsMaximized"_s), u"1"_s);
}

void ContainersTest::refitGrowsOnlyAndAnOutsideShrinkIsUndoneTwice()
{
    ModuleContainer *hidden = ContainerManager::instance()->getOrCreateModule(u"Refit"_s, u"01"_s, 1);
    auto *early = makeForm(nullptr, u"f_early"_s);
    hidden->addWindow(early, u"f_early"_s, nullptr);
    // addWindow() on a hidden container may have queued a fit of its own, so the refit is counted
    // on top of that.
    const qsizetype queued = hidden->pendingFits().size();
    hidden->refitSubWindow(early, QSize(300, 200));
    QCOMPARE(hidden->pendingFits().size(), queued + 1);

    ModuleContainer *container = shownContainer(u"Refit2"_s, 1, QSize(1000, 700));
    auto *form = makeForm(nullptr, u"f_refit"_s);
    QMdiSubWindow *subWindow = container->addWindow(form, u"f_refit"_s, nullptr);
    subWindow->resize(500, 400);
    container->refitSubWindow(form, QSize(200, 100)); // smaller than the window: no resize
    QCOMPARE(subWindow->size(), QSize(500, 400));
    const QSize chrome = ModuleContainer::subWindowChrome(subWindow);
    container->refitSubWindow(form, QSize(600, 450));
    const QSize fitted(600 + chrome.width(), 450 + chrome.height());
    QCOMPARE(subWindow->size(), fitted);

    // Something else shrinks it: put back twice, the third time left alone.
    for (int shrink = 0; shrink < 2; ++shrink) {
        // The restore comes after the resize, through the event loop, which is why the size is
        // awaited. The limit of two keeps the container from fighting for ever with whatever
        // changes the size.
        subWindow->resize(300, 200);
        QTRY_COMPARE(subWindow->size(), fitted);
    }
    subWindow->resize(300, 200);
    // Gives an unwanted third restore time to happen before the size is checked.
    QTest::qWait(20);
    QCOMPARE(subWindow->size(), QSize(300, 200));
}

void ContainersTest::edgeShiftMovesOnlyFreeSubWindows()
{
    ModuleContainer *container = shownContainer(u"Edge"_s, 1, QSize(1000, 700));
    auto *plain = new QWidget;
    plain->resize(300, 200);
    QMdiSubWindow *loose = container->addWindow(plain, u"free"_s, nullptr);
    loose->move(40, 50);
    auto *filledWidget = new QWidget;
    filledWidget->resize(300, 200);
    QMdiSubWindow *filled = container->addWindow(filledWidget, u"filled"_s, nullptr);
    // A filled window follows the viewport, so shifting it would tear it away from the edges. The
    // free one simply moves by the offset, from 40 to 140.
    container->maximizeAsResize(filled);
    const QRect filledGeometry = filled->geometry();
    container->shiftSubWindows(QPoint(100, 0));
    QCOMPARE(loose->pos(), QPoint(140, 50));
    QCOMPARE(filled->geometry(), filledGeometry);
    container->shiftSubWindows(QPoint());
    QCOMPARE(loose->pos(), QPoint(140, 50));
}

void ContainersTest::escapeClosesTheActiveFormOnRelease()
{
    ModuleContainer *container = shownContainer(u"Esc"_s, 1);
    auto *form = makeForm(nullptr, u"f_esc"_s);
    auto *field = new KeyCounter(form);
    form->setCentralWidget(field);
    container->addWindow(form, u"f_esc"_s, nullptr);
    // Key handling goes by the active window and the focus widget, so both must be in place before
    // the first key is sent.
    QApplication::setActiveWindow(container);
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QSignalSpy requests(FormLifecycleManager::instance(), &FormLifecycleManager::formCloseRequested);

    // The press never reaches the form; the release asks the close protocol once.
    QTest::keyPress(field, Qt::Key_Escape);
    QCOMPARE(field->presses, 0);
    // The last argument marks this release as an auto-repeat, as a held key produces. It must not
    // count as letting the key go, or holding Escape would close one form after another.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(field, &repeated);
    QTest::keyRelease(field, Qt::Key_Escape);
    QTRY_COMPARE(requests.size(), 1);
    // The second signal argument is the reason. It has to say Escape, so that the close protocol
    // can tell this request from other ways of closing.
    QCOMPARE(requests.first().at(1).value<FormLifecycleManager::CloseReason>(),
             FormLifecycleManager::UserRequestedEscape);
    // A second request would also arrive through the event loop, so it is given time before the
    // count is checked again.
    QTest::qWait(20);
    QCOMPARE(requests.size(), 1);

    // In an editor window the key is the editor's own.
    auto *editor = new AiAssistantPanel;
    auto *editorField = new KeyCounter(editor);
    QMdiSubWindow *editorWindow = container->addWindow(editor, u"editor"_s, nullptr);
    container->mdiArea()->setActiveSubWindow(editorWindow);
    editorField->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editorField);
    QTest::keyClick(editorField, Qt::Key_Escape);
    // The press reaches the editor's field, unlike that of the form above, and the count of close
    // requests stays at one.
    QCOMPARE(editorField->presses, 1);
    QTest::qWait(20);
    QCOMPARE(requests.size(), 1);
}

void ContainersTest::escapeFromTheWindowSystemIsTheContainersAlone()
{
    // The key as the window system delivers it: to the container's native window first, then to the
    // focus widget. No later filter and not the form sees the override or the press.
    EscapeWitness witness;
    // Qt asks the application filter installed last first. Installed before the container exists,
    // the witness comes after the container's filter and sees only what that one lets through.
    qApp->installEventFilter(&witness);
    ModuleContainer *container = shownContainer(u"EscWin"_s, 1);
    auto *form = makeForm(nullptr, u"f_escwin"_s);
    auto *field = new KeyCounter(form);
    form->setCentralWidget(field);
    container->addWindow(form, u"f_escwin"_s, nullptr);
    QApplication::setActiveWindow(container);
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QSignalSpy requests(FormLifecycleManager::instance(), &FormLifecycleManager::formCloseRequested);

    // Sent to the native window rather than to a widget, so the key takes the whole way through
    // Qt, with the shortcut override before the press. The container must stop both.
    QTest::keyPress(container->windowHandle(), Qt::Key_Escape);
    QCOMPARE(field->presses, 0);
    QVERIFY(!witness.seen.contains(QEvent::KeyPress));
    QVERIFY(!witness.seen.contains(QEvent::ShortcutOverride));
    QTest::keyRelease(container->windowHandle(), Qt::Key_Escape);
    QTRY_COMPARE(requests.size(), 1);
    QTest::qWait(20);
    QCOMPARE(requests.size(), 1);
    qApp->removeEventFilter(&witness);
}

void ContainersTest::visualMaximizeFillsTheScreenAndStoresOnlyTheFlag()
{
    ModuleContainer *container = shownContainer(u"Voll"_s, 1, QSize(700, 500));
    container->addWindow(makeForm(nullptr, u"f_voll"_s), u"f_voll"_s, nullptr);
    // Saved as the normal geometry. The rest of the test checks that these values, 700 wide at x =
    // 40, survive all that is stored while the container fills the screen.
    container->setGeometry(QRect(40, 50, 700, 500));
    container->saveSettings();
    container->applyVisualMaximize();
    const QRect available = container->screen()->availableGeometry();
    const QMargins m = NYX::windowFrameMargins(container);
    // The rectangle is that of the client area, so the frame margins are taken off, and it ends
    // one pixel short on the right and at the bottom. An available area of 1920 x 1040 at the
    // origin with margins of 1, 30, 1 and 1 gives (1, 30) and 1917 x 1008.
    const QRect filled(available.x() + m.left(), available.y() + m.top(),
                       available.width() - m.left() - m.right() - 1,
                       available.height() - m.top() - m.bottom() - 1);
    QCOMPARE(container->geometry(), filled);
    QVERIFY(container->isVisuallyMaximized());
    container->saveSettings();
    QHash<QString, QString> stored = NYX::readSettingsGroup(u"Container_Voll_01"_s);
    QCOMPARE(stored.value(u"windowIsMaximized"_s), u"1"_s);
    QCOMPARE(stored.value(u"width"_s), u"700"_s);

    // The last window closing stores the flag only, never the full-screen rectangle as normal geometry.
    delete container->subWindows().first();
    stored = NYX::readSettingsGroup(u"Container_Voll_01"_s);
    QCOMPARE(stored.value(u"width"_s), u"700"_s);
    QCOMPARE(stored.value(u"posX"_s), u"40"_s);

    // Opened again: visually maximised, the normal geometry untouched.
    ModuleContainer *again = shownContainer(u"Voll"_s, 1, QSize(600, 400));
    QVERIFY(again != container);
    // The stored flag is applied after the show, so the state is awaited. The starting size of 600
    // x 400 must not remain.
    QTRY_VERIFY(again->isVisuallyMaximized());
    QTRY_COMPARE(again->geometry(), filled);
}

// The way back from a visual maximise is animated; a window manager answering each frame late makes the
// container flip between old and new rectangles meanwhile. That is the container's own doing, not a
// feedback loop: nothing is frozen, and the guard still catches a real loop afterwards.
void ContainersTest::restoreAnimationIsNoGeometryLoop()
{
    ModuleContainer *container = shownContainer(u"Zurueck"_s, 1, QSize(700, 500));
    container->addWindow(makeForm(nullptr, u"f_zurueck"_s), u"f_zurueck"_s, nullptr);
    const QRect normal(40, 50, 700, 500);
    container->setGeometry(normal);
    container->saveSettings();
    container->applyVisualMaximize();
    const QRect filled = container->geometry();
    QVERIFY(filled != normal);

    // Switched on only around the restore, which reads the setting when it starts. The animation
    // already running goes on after the value is back at 3.
    NYX::writeLocalSetting(u"NYX"_s, u"windowAnimation"_s, u"1"_s);
    container->restoreFromVisualMaximize();
    NYX::writeLocalSetting(u"NYX"_s, u"windowAnimation"_s, u"3"_s);
    // Moves only the left edge, so x grows by 60 and the width shrinks by 60. Flipping 14 times
    // between two such rectangles is what freezes a container in
    // alternatingGeometriesFreezeOnceAndFileOneIncident().
    const QRect late = filled.adjusted(60, 0, 0, 0);
    for (int event = 1; event <= 14; ++event)
        container->setGeometry(event % 2 ? filled : late);
    QVERIFY(!container->isDamped());
    // The animation must still reach its end at the normal geometry in spite of the flips in
    // between.
    QTRY_COMPARE(container->geometry(), normal);

    // The same 14 events again, now with no animation running. This time they count as a loop, so
    // the exception ends with the animation.
    for (int event = 1; event <= 14; ++event)
        container->setGeometry(event % 2 ? filled : late);
    QVERIFY(container->isDamped());
}

void ContainersTest::restoreSettingsRules()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A stored width of 100 is too small, and the stored size is then dropped as a whole: the
    // height of 800 is not used either, and the container keeps the size it was given.
    NYX::writeSettingsGroup(u"Container_Narrow_01"_s, {{u"width"_s, u"100"_s}, {u"height"_s, u"800"_s}});
    ModuleContainer *narrow = shownContainer(u"Narrow"_s, 1, QSize(640, 480));
    QCOMPARE(narrow->size(), QSize(640, 480));

    NYX::writeSettingsGroup(u"Container_Wide_01"_s, {{u"width"_s, QString::number(available.width() + 100)},
                                                     {u"height"_s, u"400"_s},
                                                     {u"posX"_s, u"30"_s},
                                                     {u"posY"_s, u"40"_s}});
    ModuleContainer *wide = shownContainer(u"Wide"_s, 1, QSize(640, 480));
    // Too wide is treated differently from too narrow: the width is cut to the screen's available
    // width and the stored height of 400 stays.
    QCOMPARE(wide->size(), QSize(available.width(), 400));
    // The stored position is the client area's.
    QTRY_COMPARE(wide->geometry().topLeft(), QPoint(30, 40));

    NYX::writeSettingsGroup(u"Container_Off_01"_s, {{u"width"_s, u"500"_s},
                                                    {u"height"_s, u"400"_s},
                                                    {u"posX"_s, QString::number(available.right() + 5000)},
                                                    {u"posY"_s, u"40"_s}});
    ModuleContainer *off = shownContainer(u"Off"_s, 1, QSize(640, 480));
    QTest::qWait(20);
    // The stored x lies 5000 px beyond the screen. The container has to come back to where it can
    // be reached, while the exact place is left open.
    QVERIFY(off->geometry().x() < available.right());
}

void ContainersTest::settingsKeyAndWindowCount()
{
    ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(u"Auftrag 1"_s, u"0 1"_s, 5);
    // Blanks in both parts become underscores. The pid is not part of the key, so several
    // containers of one module share their stored geometry.
    QCOMPARE(container->settingsKey(), u"Container_Auftrag_1_0_1"_s);
    QCOMPARE(ContainerManager::instance()->getOrCreateModule(u"1E+0"_s, u"01"_s, 5)->settingsKey(),
             QString());

    ModuleContainer *counted = ContainerManager::instance()->getOrCreateModule(u"Auftrag"_s, u"01"_s, 6);
    QCOMPARE(counted->windowCountLabel()->text(), u"Auftrag: 0 windows"_s);
    counted->addWindow(new QWidget, u"one"_s, nullptr);
    // The label follows each added window and switches between the plural for 0 and the singular
    // for 1.
    QCOMPARE(counted->windowCountLabel()->text(), u"Auftrag: 1 window"_s);
}

void ContainersTest::aiPanelSplit_data()
{
    // The sizes fit a pane of a quarter of the width but at least 340, with at least 200 left for
    // the area: 2000 gives 500, 1000 gives 340 instead of 250, and 400 gives 200 beside 340, more
    // than there is, which the splitter has to even out. An empty list means that the pane is
    // already open and its sizes stay.
    QTest::addColumn<QList<int>>("panes");
    QTest::addColumn<QList<int>>("opened");
    QTest::newRow("1000 / 0") << QList<int>{1000, 0} << QList<int>{660, 340};
    QTest::newRow("400 / 0") << QList<int>{400, 0} << QList<int>{200, 340};
    QTest::newRow("2000 / 0") << QList<int>{2000, 0} << QList<int>{1500, 500};
    QTest::newRow("panel already open") << QList<int>{700, 300} << QList<int>();
}

void ContainersTest::aiPanelSplit()
{
    QFETCH(QList<int>, panes);
    QFETCH(QList<int>, opened);
    QCOMPARE(ModuleContainer::aiSplitSizes(panes), opened);
}

void ContainersTest::aiPanelOpensBesideTheArea()
{
    ModuleContainer *container = shownContainer(u"KI"_s, 1, QSize(1000, 600));
    auto served = makeController(41);
    // Made later but without a window in the container. It is there to prove that the pane does
    // not simply take the latest program.
    auto newest = makeController(42);
    QMdiSubWindow *subWindow =
        container->addWindow(makeForm(served.get(), u"w_ki"_s), u"w_ki"_s, served.get());
    QTRY_COMPARE(container->mdiArea()->activeSubWindow(), subWindow);
    QSplitter *splitter = container->aiSplitter();
    QVERIFY(splitter);
    QVERIFY(!container->aiButton()->isHidden());
    QCOMPARE(splitter->sizes().value(1), 0);
    container->toggleAiPanel(true);
    QVERIFY(container->aiPanel()->isVisible());
    // The pane serves the program of the active sub-window, not the newest program.
    QCOMPARE(container->aiPanel()->contextSource(), served.get());
    // The handle takes its width from the panes, so the pane may fall short of its minimum by that
    // much.
    QVERIFY(splitter->sizes().value(1) >= ModuleContainer::aiPanelMinWidth - splitter->handleWidth());
    QCOMPARE(NYX::readLocalSetting(u"AI"_s, u"panelOpen"_s), u"1"_s);
    container->toggleAiPanel(false);
    QVERIFY(container->aiPanel()->isHidden());
    QCOMPARE(NYX::readLocalSetting(u"AI"_s, u"panelOpen"_s), u"0"_s);
}

void ContainersTest::aiSplitterBypassKeepsThePaneShut()
{
    NYX::writeLocalSetting(u"AI"_s, u"panelOpen"_s, u"untouched"_s);
    // Read while the container is being built, so it is set just before and removed right after.
    // Containers made later in the same process get their splitter again.
    qputenv("NYX_NO_AI_SPLITTER", "1");
    ModuleContainer *container = shownContainer(u"NoKI"_s, 1);
    qunsetenv("NYX_NO_AI_SPLITTER");
    QCOMPARE(container->aiSplitter(), nullptr);
    QCOMPARE(container->mdiArea()->parentWidget(), container);
    QVERIFY(container->aiButton()->isHidden());
    container->toggleAiPanel(true);
    QVERIFY(container->aiPanel()->isHidden());
    // The stored text is neither 0 nor 1, so any write by the toggle would show. A run without the
    // pane must not change what the user chose for normal runs.
    QCOMPARE(NYX::readLocalSetting(u"AI"_s, u"panelOpen"_s), u"untouched"_s);
}

void ContainersTest::customerLogoStaysOverTrainingLogo()
{
    QPixmap picture(90, 30);
    picture.fill(Qt::red);
    // The picture lies directly in the temporary directory, while the logo is set below with a
    // logos folder in its path. The test thus counts on the file being found by its name alone.
    QVERIFY(picture.save(QDir(QDir::tempPath()).filePath(u"firma.png"_s)));
    ModuleContainer *container = ContainerManager::instance()->getOrCreateModule(u"Logo"_s, u"01"_s, 1);
    auto *logo = container->findChild<QLabel *>(u"containerLogo"_s);
    QVERIFY(logo);
    // Reads the label afresh on each call, so one lambda serves before and after each change.
    const auto shown = [logo] { return logo->pixmap().toImage(); };
    // The picture is 90 x 30, so scaling to the logo height must keep the ratio of 3 to 1. The red
    // centre tells it from the built-in logos.
    const auto showsTheCustomerLogo = [&shown] {
        const QImage image = shown();
        return image.height() == ModuleContainer::logoHeight && image.width() == 3 * image.height() &&
               image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::red);
    };
    const QImage builtIn = shown();
    QVERIFY(!builtIn.isNull());

    container->setCustomerLogo(u"logos/firma.png"_s);
    QVERIFY(showsTheCustomerLogo());
    // Training mode puts its own logo up only where no customer logo is shown.
    container->setTrainingMode(true);
    QVERIFY(showsTheCustomerLogo());
    // A logo that cannot be loaded keeps the one shown.
    container->setCustomerLogo(u"logos/missing.png"_s);
    QVERIFY(showsTheCustomerLogo());
    // Without a customer logo, the training logo.
    container->setCustomerLogo(QString());
    // Training mode was switched on earlier without visible effect. Clearing the customer logo has
    // to bring up the training logo now, without a second call to setTrainingMode().
    const QImage training = QPixmap(u":/pics/TR_logo.png"_s)
                                .scaledToHeight(ModuleContainer::logoHeight, Qt::SmoothTransformation)
                                .toImage();
    QVERIFY(!training.isNull());
    // Images of different formats do not compare equal even if they look the same, so both are
    // converted to one format first.
    QCOMPARE(shown().convertToFormat(QImage::Format_ARGB32), training.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(shown() != builtIn);
}

void ContainersTest::titleBarColoursAndGlyphs()
{
    // The three values fit 40 percent of the shorter side, rounded down, with a lower limit of 6:
    // 16 gives 6, 30 gives 12, and 10 would give 4 and is raised to 6.
    QCOMPARE(MdiSubWindowStyle::glyphSide(QSize(16, 16)), 6);
    QCOMPARE(MdiSubWindowStyle::glyphSide(QSize(40, 30)), 12);
    QCOMPARE(MdiSubWindowStyle::glyphSide(QSize(10, 10)), 6);

    QMdiSubWindow subWindow;
    subWindow.resize(300, 200);
    QStyleOptionTitleBar option;
    option.initFrom(&subWindow);
    option.rect = QRect(0, 0, 300, 24);
    option.text = u"Kunden"_s;
    option.titleBarFlags =
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    option.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;
    // Without the active state the title bar must use the inactive colours that are compared
    // below.
    option.state &= ~QStyle::State_Active;
    // Marks the close button as the control under the mouse, so that its highlight is painted
    // without a real pointer.
    option.activeSubControls = QStyle::SC_TitleBarCloseButton;
    MdiSubWindowStyle *style = MdiSubWindowStyle::instance();
    QImage image(300, 24, QImage::Format_ARGB32);
    // Filled first, so a pixel that the style leaves out shows as black and not as chance memory.
    image.fill(Qt::black);
    QPainter painter(&image);
    style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &subWindow);
    painter.end();
    QCOMPARE(pixelOf(image, QPoint(2, 2)), inactiveTitleBarColor());
    // The hovered close button: a darker square of the glyph colour.
    const QRect close =
        style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &subWindow);
    QVERIFY(!close.isEmpty());
    // One pixel inside the corner lies on the highlight but away from the glyph in the middle.
    // darker(150) divides the brightness by 1.5.
    QCOMPARE(pixelOf(image, close.topLeft() + QPoint(1, 1)), inactiveTitleBarTextColor().darker(150));
}

// The macro creates the QApplication that the widgets need. kWebEngineReady is initialised with
// the other globals before main(), so the web engine is prepared ahead of the application object.
QTEST_MAIN(ContainersTest)
#include "tst_containers.moc"
