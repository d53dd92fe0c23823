/*
 * Runs a top-level window that docks to its neighbours and guards itself against geometry loops.
 * Moves arrive in moveEvent, which ignores the container's own moves, then lets a docked container
 * drag its cluster along or break free, and otherwise looks for a neighbour to dock to. A docked
 * container points at its neighbour through m_snappedTo; clusters are found by reading these links
 * in both directions. Moves and resizes also feed checkGeometryLoop, which freezes the size for a
 * while and files a report when the window swings to and fro.
 */
#include "windows/containers/container.h"

#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "windows/containers/containermanager.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// Handed out with a null sub-window when closeSuccessor makes no choice of its own.
constexpr int areaDecidesIndex = -2;
// Qt's own upper limit for widget sizes; setting it as the maximum lifts a fixed size again.
constexpr int maxWidgetSize = 16777215;
constexpr int maxPixelStep = 16;
constexpr double wholeTolerance = 0.000001;
const char traceClass[] = "Container";

// A timer that was not started counts as run out, so the guards built on it are off until their
// first start.
bool runsUnder(const QElapsedTimer &timer, qint64 ms)
{
    return timer.isValid() && timer.elapsed() < ms;
}

// Each of the four values may differ by up to the tolerance, the limit included; the differences
// are not added up.
bool isNear(const QRect &a, const QRect &b, int tolerance)
{
    return qAbs(a.width() - b.width()) <= tolerance && qAbs(a.height() - b.height()) <= tolerance &&
           qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// Gives "800x600+10+20" for width, height, x and y. A negative position keeps its sign behind the
// plus, as in "800x600+-5+20".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

Container::Container(const QString &contextId, const QString &companyId, QWidget *parent, Type type)
    : QWidget(parent, Qt::Window)
    , m_type(type)
    , m_contextId(contextId)
    , m_companyId(companyId)
{
    // An accepted close deletes the container, so it must be created with new, and plain pointers
    // to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    NYX::traceFunction(
        QString::fromLatin1(traceClass), QStringLiteral("Container"),
        QStringLiteral("type=%1, contextId=%2, companyId=%3")
            .arg(type == Master ? QStringLiteral("Master") : QStringLiteral("Module"), contextId, companyId));
}

// Undoes docking and grouping for a container that is deleted without a close; after a close,
// closeEvent has already done both and the two checks find nothing.
Container::~Container()
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("~Container"), m_contextId);
    if (m_snappedTo)
        unsnap();
    if (m_group)
        leaveGroup();
}

// Decides by the context id and not by m_type; an empty id counts as no module.
bool Container::isModuleContainer() const
{
    return !m_contextId.isEmpty() && m_contextId != QLatin1String(masterContextId);
}

void Container::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setWindowTitle(title);
    Q_EMIT titleChanged(title);
}

QString Container::stateName(State state)
{
    switch (state) {
    case Snapped:
        return QStringLiteral("Snapped");
    case Grouped:
        return QStringLiteral("Grouped");
    case Loose:
        break;
    }
    return QStringLiteral("Loose");
}

// Records the change for the loop report before it tells the listeners. The clock starts at the
// first change, so the history begins with an entry like "0ms Loose->Snapped" and later times
// count from there. Slots of stateChanged already see the new state.
void Container::setState(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    m_state = state;
    if (!m_transitionClock.isValid())
        m_transitionClock.start();
    m_transitions.append(
        QStringLiteral("%1ms %2->%3").arg(m_transitionClock.elapsed()).arg(stateName(old), stateName(state)));
    // Drops the oldest entries, so the history stays bounded and keeps the latest changes.
    while (m_transitions.size() > transitionHistory)
        m_transitions.removeFirst();
    Q_EMIT stateChanged(state);
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("setState"),
                       QStringLiteral("%1 -> %2").arg(m_contextId, stateName(state)));
}

// Clears the link and the edge before setState, so listeners to the change find no neighbour. Only
// this container's own link ends; containers docked to it keep theirs.
void Container::unsnap()
{
    if (!m_snappedTo)
        return;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("unsnap"), m_contextId);
    m_snappedTo.clear();
    m_snapEdge = NoSnap;
    setState(Loose);
}

void Container::leaveGroup()
{
    if (!m_group)
        return;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("leaveGroup"), m_contextId);
    // Cleared before setState emits, so listeners see a container without a group and a nested
    // call returns at once.
    m_group = nullptr;
    setState(Loose);
    m_groupCooldownTimer.start();
}

// The base class has no opinion: it returns null and, if the caller passed outIndex, the index
// that marks this.
QMdiSubWindow *Container::closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex)
{
    Q_UNUSED(closing)
    Q_UNUSED(wasActive)
    if (outIndex)
        *outIndex = areaDecidesIndex;
    return nullptr;
}

void Container::refitSubWindow(QWidget *form, const QSize &target)
{
    Q_UNUSED(form)
    Q_UNUSED(target)
}

bool Container::isVisuallyMaximized(const QMdiSubWindow *subWindow) const
{
    Q_UNUSED(subWindow)
    return false;
}

void Container::setCustomerLogo(const QString &path)
{
    Q_UNUSED(path)
}

// Rounds a length down so that it covers whole device pixels. The step is the smallest n up to 16
// for which n times the ratio is whole: a ratio of 1.25 gives 4, since 4 * 1.25 = 5, and 1003
// becomes 1000, which is 1250 device pixels.
int Container::alignToDevicePixelStep(int value, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0 || value <= 0)
        return value;
    int step = 0;
    for (int n = 1; n <= maxPixelStep; ++n) {
        const double product = n * devicePixelRatio;
        // The product of a fractional ratio can miss the whole number by a rounding error, hence
        // the tolerance instead of an exact comparison.
        if (std::fabs(product - std::round(product)) < wholeTolerance) {
            step = n;
            break;
        }
    }
    // Step 1 means a whole ratio, where each length fits already; 0 means that no step up to the
    // limit fits. Both leave the value alone.
    if (step <= 1)
        return value;
    const int aligned = value - value % step;
    // A value below one step would be rounded to 0, so it is kept: with step 4, 3 stays 3.
    return aligned < step ? value : aligned;
}

// --- Snapping -------------------------------------------------------------------------------------------

Container::SnapResult Container::findSnapTarget(const QPoint &proposed) const
{
    // Tests the place the window would take, not its present one. The first container in the
    // manager's list that fits wins, even if a later one is closer.
    SnapResult result;
    const QRect r(proposed, size());
    const QList<Container *> all = ContainerManager::instance()->containers();
    for (Container *other : all) {
        if (!other || other == this || !other->isVisible())
            continue;
        const QRect f = other->frameGeometry();
        const bool overlapsVertically = f.top() < r.bottom() && r.top() < f.bottom();
        const bool overlapsHorizontally = f.left() < r.right() && r.left() < f.right();
        // Measures how far the window is from its docked place, where exactly snapGap lies between
        // the edges; the difference is 0 there and may go either way by less than snapDistance.
        const bool nearRight = qAbs((r.left() - f.right()) - snapGap) < snapDistance;
        const bool nearLeft = qAbs(r.right() + snapGap - f.left()) < snapDistance;
        const QPoint rightOf(f.right() + snapGap, proposed.y());
        const QPoint leftOf(f.left() - width() - snapGap, proposed.y());
        // The sides are tried before bottom and top, so near a corner a side wins. Docking moves
        // the window across the shared edge only and keeps the other coordinate as proposed.
        if (nearRight && overlapsVertically) {
            result = {true, rightOf, other, SnapRight};
        } else if (nearLeft && overlapsVertically) {
            result = {true, leftOf, other, SnapLeft};
        } else if (qAbs((r.top() - f.bottom()) - snapGap) < snapDistance && overlapsHorizontally) {
            result = {true, QPoint(proposed.x(), f.bottom() + snapGap), other, SnapBottom};
        } else if (qAbs(r.bottom() + snapGap - f.top()) < snapDistance && overlapsHorizontally) {
            result = {true, QPoint(proposed.x(), f.top() - height() - snapGap), other, SnapTop};
        } else if ((nearRight || nearLeft) && qAbs(r.top() - f.top()) < snapDistance) {
            // Reached only without vertical overlap, as the first branches take the other cases.
            // Here the tops are lined up as well, and the right side wins if both are near.
            result = nearRight ? SnapResult{true, QPoint(rightOf.x(), f.top()), other, SnapRight}
                               : SnapResult{true, QPoint(leftOf.x(), f.top()), other, SnapLeft};
        }
        if (result.found)
            return result;
    }
    return result;
}

// Collects the containers linked to this one directly or through others, itself included. Passes
// repeat until one adds nothing: with A docked to B and B docked to C, a start at C finds B first
// and then A, whatever their order in the list.
QList<Container *> Container::snapCluster()
{
    QList<Container *> cluster{this};
    const QList<Container *> all = ContainerManager::instance()->containers();
    bool grew = true;
    while (grew) {
        grew = false;
        for (Container *candidate : all) {
            if (!candidate || !candidate->isVisible() || cluster.contains(candidate))
                continue;
            // A link counts in both directions: the candidate may be docked to a member, or a
            // member to the candidate.
            bool linked = candidate->m_snappedTo && cluster.contains(candidate->m_snappedTo.data());
            for (const Container *member : std::as_const(cluster))
                linked = linked || member->m_snappedTo.data() == candidate;
            if (linked) {
                cluster.append(candidate);
                grew = true;
            }
        }
    }
    return cluster;
}

// Moves the window without having moveEvent take it for a drag. m_adjusting covers events
// delivered inside move(); target and timer let moveEvent recognise an echo that the window system
// delivers after the flag is down again.
void Container::moveProgrammatically(const QPoint &target)
{
    m_moveTarget = target;
    m_progMoveTimer.start();
    m_adjusting = true;
    move(target);
    m_adjusting = false;
}

// Shifts the other members by the step this container has already made, so the distances within
// the cluster stay the same. Their move events return early on m_adjusting, so the shift does not
// spread in circles.
void Container::moveCluster(const QPoint &delta)
{
    const QList<Container *> cluster = snapCluster();
    for (Container *member : cluster) {
        if (member != this)
            member->moveProgrammatically(member->pos() + delta);
    }
}

void Container::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        const QPointF global = event->globalPosition();
        // Global coordinates stay comparable while the window itself moves under the mouse.
        m_pressPosition = QPoint(qRound(global.x()), qRound(global.y()));
    }
    QWidget::mousePressEvent(event);
}

void Container::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void Container::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

// The loop check comes before the early returns, so the container's own moves count towards a loop
// too. The guards then sort out moves that must not dock or undock, and only what is left is
// treated as a drag.
void Container::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    checkGeometryLoop();
    if (m_adjusting)
        return;
    const QPoint pos = this->pos();
    if (runsUnder(m_progMoveTimer, moveEchoMs) && qAbs(pos.x() - m_moveTarget.x()) <= moveEchoPx &&
        qAbs(pos.y() - m_moveTarget.y()) <= moveEchoPx)
        return;
    // No docking right after a show, while the window may still be being placed, nor after a
    // suspected loop, where another correction could keep it going.
    if (runsUnder(m_cooldownTimer, loopCooldownMs) || runsUnder(m_shownTimer, showSettleMs))
        return;
    if (m_state == Grouped)
        return;
    const QPoint delta = event->pos() - event->oldPos();

    if (m_state == Snapped && m_snappedTo) {
        const QRect f = m_snappedTo->frameGeometry();
        // Works out the docked place on the remembered edge. The coordinate along the edge follows
        // the window, so sliding along the neighbour gives no drift.
        QPoint docked = pos;
        switch (m_snapEdge) {
        case SnapLeft:
            docked = QPoint(f.left() - width() - snapGap, pos.y());
            break;
        case SnapRight:
            docked = QPoint(f.right() + snapGap, pos.y());
            break;
        case SnapTop:
            docked = QPoint(pos.x(), f.top() - height() - snapGap);
            break;
        case SnapBottom:
            docked = QPoint(pos.x(), f.bottom() + snapGap);
            break;
        default:
            break;
        }
        const bool horizontal = m_snapEdge == SnapLeft || m_snapEdge == SnapRight;
        const int drift = horizontal ? pos.x() - docked.x() : pos.y() - docked.y();
        // The neighbour follows by the same delta, so the small steps of a slow drag do not add up
        // and the cluster moves as one. A step that leaves the window unsnapDrift or more off its
        // docked place breaks the link.
        if (qAbs(drift) < unsnapDrift) {
            moveCluster(delta);
            return;
        }
        // The code goes on as Loose after this, so the same event can dock the container to
        // another neighbour.
        m_snappedTo.clear();
        m_snapEdge = NoSnap;
        setState(Loose);
    }

    // A loose container that others are docked to takes them along and does not look for a
    // neighbour itself.
    if (m_state == Loose) {
        const QList<Container *> all = ContainerManager::instance()->containers();
        for (Container *other : all) {
            if (other && other != this && other->m_snappedTo.data() == this && other->isVisible()) {
                moveCluster(delta);
                return;
            }
        }
    }

    const SnapResult snap = findSnapTarget(pos);
    if (snap.found) {
        moveProgrammatically(snap.position);
        // Link and edge are set before setState, so slots of stateChanged find them complete.
        m_snappedTo = snap.target;
        m_snapEdge = snap.edge;
        if (m_state != Snapped)
            setState(Snapped);
    }
}

void Container::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    checkGeometryLoop();
}

void Container::closeEvent(QCloseEvent *event)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("closeEvent"), m_contextId);
    // Emitted while the link and the group still exist, so listeners can read them.
    Q_EMIT aboutToClose();
    if (m_snappedTo)
        unsnap();
    if (m_group)
        leaveGroup();
    QWidget::closeEvent(event);
}

void Container::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts anew with each show, so the settling time also applies when a hidden container comes
    // back.
    m_shownTimer.start();
}

// --- Geometry loop guard ----------------------------------------------------------------------------------

void Container::checkGeometryLoop()
{
    // A container that animates its geometry would pass through old places on purpose; forgetting
    // the history keeps those steps out of a later check.
    if (animatesOwnGeometry()) {
        m_recentGeometries.clear();
        m_oscRevisits = 0;
        return;
    }
    const QRect g = geometry();
    // The timer restarts with each event, so this measures the pause since the last one: a steady
    // stream of events stays one sequence however long it lasts, and a pause longer than
    // loopWindowMs begins a new one.
    if (!m_oscWindowTimer.isValid() || m_oscWindowTimer.elapsed() > loopWindowMs) {
        m_recentGeometries.clear();
        m_oscRevisits = 0;
    }
    m_oscWindowTimer.start();
    bool revisit = false;
    // Compared before the new geometry is appended, which would otherwise match itself.
    for (const QRect &seen : std::as_const(m_recentGeometries))
        revisit = revisit || isNear(seen, g, loopRevisitTolerance);
    m_recentGeometries.append(g);
    while (m_recentGeometries.size() > loopHistory)
        m_recentGeometries.removeFirst();
    if (!revisit)
        return;
    // The revisits need not follow each other directly. The count is not reset on reaching the
    // limit, so further revisits in the same sequence pass this check as well.
    if (++m_oscRevisits < loopRevisitsToFire)
        return;

    const QRect oldest = m_recentGeometries.first();
    const int dx = qAbs(g.x() - oldest.x());
    const int dy = qAbs(g.y() - oldest.y());
    const int dw = qAbs(g.width() - oldest.width());
    const int dh = qAbs(g.height() - oldest.height());
    // Position wins only if it changed more than the size: sums of 40 and 2 give "position", 5 and
    // 5 give "size", and 0 and 0 give "stationary".
    const QString kind = dx + dy > dw + dh ? QStringLiteral("position")
                         : dw + dh != 0    ? QStringLiteral("size")
                                           : QStringLiteral("stationary");
    const bool alongY = dx < dy;
    // Counts changes of direction along the axis with the larger offset, x if both are equal. The
    // x values 100, 110, 100, 110 give the steps +10, -10, +10 and so 2 reversals; steps of 0 are
    // skipped and keep the last direction.
    int reversals = 0;
    int lastSign = 0;
    for (qsizetype i = 1; i < m_recentGeometries.size(); ++i) {
        const QRect &previous = m_recentGeometries.at(i - 1);
        const QRect &next = m_recentGeometries.at(i);
        const int step = alongY ? next.y() - previous.y() : next.x() - previous.x();
        if (step == 0)
            continue;
        const int sign = step > 0 ? 1 : -1;
        if (lastSign != 0 && sign != lastSign)
            ++reversals;
        lastSign = sign;
    }
    // Started even when the reversals do not suffice, so docking pauses in moveEvent on mere
    // suspicion. A drag that turns back once gets no further than this.
    m_cooldownTimer.start();
    if (reversals < 2)
        return;

    if (!m_damped) {
        // Set before setFixedSize, whose resize event can lead back into this function.
        m_damped = true;
        int frozenWidth = g.width();
        int frozenHeight = g.height();
        if (const QScreen *s = screen()) {
            // A size that covers whole device pixels leaves no fraction to be rounded one way and
            // then the other.
            frozenWidth = alignToDevicePixelStep(frozenWidth, s->devicePixelRatio());
            frozenHeight = alignToDevicePixelStep(frozenHeight, s->devicePixelRatio());
        }
        setFixedSize(frozenWidth, frozenHeight);
        // With this as context object, the call is dropped if the container is destroyed first.
        QTimer::singleShot(loopCooldownMs, this, [this] {
            setMinimumSize(0, 0);
            setMaximumSize(maxWidgetSize, maxWidgetSize);
            m_damped = false;
        });
        std::fprintf(stderr, "Container::checkGeometryLoop: DAMP froze '%s' at %dx%d for 4s\n",
                     windowTitle().toUtf8().constData(), frozenWidth, frozenHeight);
        std::fflush(stderr);
    }
    if (!m_incidentFiled) {
        // Set before the report is built and not cleared with m_damped, so a later loop can freeze
        // the size again without filing a second report here.
        m_incidentFiled = true;
        NYX::reportIncident(QStringLiteral("geomloop"), buildLoopReport(g, dx, dy, dw, dh, kind, reversals));
        std::fprintf(stderr, "Container::checkGeometryLoop: GEOMLOOP on '%s' (osc=%d, %dx%d)\n",
                     windowTitle().toUtf8().constData(), m_oscRevisits, g.width(), g.height());
        std::fflush(stderr);
    }
}

// Puts the measured offsets together with the live state of window, screens, tables and guards,
// one labelled line per topic. Missing objects are written as text such as "(none)", so the lines
// keep their place.
QString Container::buildLoopReport(const QRect &g, int dx, int dy, int dw, int dh, const QString &kind,
                                   int reversals) const
{
    QString report = QStringLiteral("NYX5 GEOMETRY LOOP\n");
    report += QStringLiteral("title       : %1\n").arg(windowTitle());
    report += QStringLiteral("objectName  : %1\n").arg(objectName());
    report += QStringLiteral("osc_revisits: %1\n").arg(m_oscRevisits);
    report +=
        QStringLiteral("geometry    : %1x%2 +%3+%4\n").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
    report += QStringLiteral("platform    : os=%1 qpa=%2 kernel=%3\n")
                  .arg(QSysInfo::productType(), QGuiApplication::platformName(), QSysInfo::kernelType());
    if (const QScreen *s = screen()) {
        const QRect sg = s->geometry();
        const QRect sa = s->availableGeometry();
        // Each arg() call fills the lowest marker still open, so the calls must stay in the order
        // of the numbers.
        report += QStringLiteral("screen(win) : name=%1 geom=%2x%3+%4+%5 avail=%6x%7+%8+%9")
                      .arg(s->name())
                      .arg(sg.width())
                      .arg(sg.height())
                      .arg(sg.x())
                      .arg(sg.y())
                      .arg(sa.width())
                      .arg(sa.height())
                      .arg(sa.x())
                      .arg(sa.y());
        report +=
            QStringLiteral(" dpr=%1 primary=%2\n")
                .arg(s->devicePixelRatio(), 0, 'g')
                .arg(s == QGuiApplication::primaryScreen() ? QStringLiteral("yes") : QStringLiteral("no"));
    } else {
        report += QStringLiteral("screen(win) : (unknown)\n");
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    report += QStringLiteral("screens(%1) :").arg(screens.size());
    for (const QScreen *s : screens) {
        const QRect sg = s->geometry();
        report += QStringLiteral(" [%1 %2x%3+%4+%5 dpr=%6]")
                      .arg(s->name())
                      .arg(sg.width())
                      .arg(sg.height())
                      .arg(sg.x())
                      .arg(sg.y())
                      .arg(s->devicePixelRatio(), 0, 'g');
    }
    report += QStringLiteral("\nrecent      :");
    for (const QRect &r : m_recentGeometries)
        report += QLatin1Char(' ') + rectText(r);
    report += QStringLiteral("\ntables      :");
    // Screen-array tables are table views; their class name identifies them without a widget dependency.
    QStringList tables;
    // Searches the children at all depths, so tables nested in forms are found too.
    const QList<QAbstractScrollArea *> areas = findChildren<QAbstractScrollArea *>();
    for (const QAbstractScrollArea *area : areas) {
        if (!area->inherits("TableView"))
            continue;
        const QSize hint = area->sizeHint();
        const QScrollBar *bar = area->verticalScrollBar();
        tables << QStringLiteral(" [hint=%1x%2 vbar=%3]")
                      .arg(hint.width())
                      .arg(hint.height())
                      .arg(bar && bar->isVisible() ? 1 : 0);
    }
    report += tables.isEmpty() ? QStringLiteral(" (none)") : tables.join(QString());
    report += QStringLiteral("\n");
    // The call with two strings fills %5 and %6 together, which leaves %7 for the reversals.
    report += QStringLiteral("delta       : dx=%1 dy=%2 dw=%3 dh=%4 -> %5 (%6, reversals=%7)\n")
                  .arg(dx)
                  .arg(dy)
                  .arg(dw)
                  .arg(dh)
                  .arg(kind, QStringLiteral("oscillating"))
                  .arg(reversals);
    report += QStringLiteral("state       : %1\n").arg(stateName(m_state));
    report += QStringLiteral("snappedTo   : %1 (edge=%2)\n")
                  .arg(m_snappedTo ? m_snappedTo->windowTitle() : QStringLiteral("(none)"))
                  .arg(m_snapEdge);
    // An age of -1 marks a timer that was not started, as distinct from 0 for one started just
    // now; the group cooldown below uses the same mark.
    report += QStringLiteral("moveGuard   : adjusting=%1 progMoveAge=%2ms target=+%3+%4\n")
                  .arg(m_adjusting ? QStringLiteral("yes") : QStringLiteral("no"))
                  .arg(m_progMoveTimer.isValid() ? m_progMoveTimer.elapsed() : -1)
                  .arg(m_moveTarget.x())
                  .arg(m_moveTarget.y());
    report += QStringLiteral("cooldown    : %1\n")
                  .arg(runsUnder(m_cooldownTimer, loopCooldownMs) ? QStringLiteral("active")
                                                                  : QStringLiteral("no"));
    report += QStringLiteral("topology    : isWindow=%1 parent=%2\n")
                  .arg(isWindow() ? QStringLiteral("yes") : QStringLiteral("no"),
                       parentWidget() ? QString::fromLatin1(parentWidget()->metaObject()->className())
                                      : QStringLiteral("(none)"));
    report += QStringLiteral("group       : %1\n")
                  .arg(m_group ? rectText(m_group->geometry()) : QStringLiteral("(none)"));
    report += QStringLiteral("grpCooldown : %1ms (%2)\n")
                  .arg(m_groupCooldownTimer.isValid() ? m_groupCooldownTimer.elapsed() : -1)
                  .arg(runsUnder(m_groupCooldownTimer, groupEscapeMs) ? QStringLiteral("ACTIVE-escaped")
                                                                      : QStringLiteral("expired/none"));
    report += QStringLiteral("transitions :\n");
    // Oldest change first, as setState appends at the end.
    for (const QString &transition : m_transitions)
        report += QStringLiteral("  %1\n").arg(transition);
    return report;
}
