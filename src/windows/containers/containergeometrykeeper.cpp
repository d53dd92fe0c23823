/*
 * Moves one container between its own rectangle, a visual maximise that is queued and one in
 * force, and keeps the saved record in step. restoreSettings() and windowStateChanged() raise the
 * flags and queue the work on the event loop; applyVisualMaximize() sets the rectangle later and
 * lowers the queued flag. saveSettings() uses the flags and the remembered rectangle to tell a
 * maximised window from one moved since. fitToContent() reads the same flags, so a saved size wins
 * only if restoreSettings() ran before the first fit.
 */
#include "windows/containers/containergeometrykeeper.h"

#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"
#include "forms/geometry/windowgeometrylog.h"
#include "windows/containers/modulecontainer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int maximizedDeltaPx = 2;

} // namespace

// Some queued calls capture this but have the container as their context object. They are dropped
// when the container goes, not when the keeper goes, so the keeper has to live as long as its
// container.
ContainerGeometryKeeper::ContainerGeometryKeeper(ModuleContainer &container)
    : m_container(container)
{
}

// Context "order entry" and company "Main 1" give Container_order_entry_Main_1. restoreSettings(),
// saveSettings() and windowStateChanged() test for the empty result before they touch the
// settings.
QString ContainerGeometryKeeper::settingsKey() const
{
    if (NYX::isCorruptNumberText(m_container.contextId())) {
        std::fprintf(stderr, "ContainerGeometryKeeper::settingsKey() WARNING: Corrupted contextId detected: %s\n",
                     m_container.contextId().toUtf8().constData());
        return QString();
    }
    QString context = m_container.contextId();
    QString company = m_container.companyId();
    context.replace(QLatin1Char(' '), QLatin1Char('_'));
    company.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Container_%1_%2").arg(context, company);
}

// A saved maximise queues the visual maximise and leaves the stored rectangle alone. Otherwise the
// size is applied at once and the position in a later turn of the event loop; the two are checked
// separately, so one can apply without the other.
void ContainerGeometryKeeper::restoreSettings()
{
    const QString key = settingsKey();
    if (key.isEmpty()) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore skipped empty-key"));
        return;
    }
    const QHash<QString, QString> group = NYX::readSettingsGroup(key);
    const QString posX = group.value(QStringLiteral("posX"));
    const QString posY = group.value(QStringLiteral("posY"));
    const QString width = group.value(QStringLiteral("width"));
    const QString height = group.value(QStringLiteral("height"));
    const QString maximized = group.value(QStringLiteral("windowIsMaximized"));
    NYX::writeSettingsLog(QStringLiteral("CONTAINER restore key=%1 pos=%2,%3 size=%4x%5 maximized=%6")
                              .arg(key, posX, posY, width, height, maximized));
    if (posX.isEmpty() && width.isEmpty()) {
        NYX::writeSettingsLog(
            QStringLiteral("CONTAINER restore skipped key=%1 reason=no-saved-settings").arg(key));
        return;
    }
    if (maximized == QLatin1String("1")) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore apply-maximized key=%1").arg(key));
        // The queued flag has to be up before the timer fires: no rectangle is remembered yet, and
        // a save in between would find no match and drop the maximise. m_sizeRestored keeps
        // fitToContent() from choosing a size later.
        m_visualMaximizeQueued = true;
        m_sizeRestored = true;
        m_visuallyMaximized = true;
        NYX::writeSettingsLog(
            NYX::geometryTraceLine("container/restoreSettings queues applyVisualMaximize", &m_container));
        QTimer::singleShot(0, &m_container, &ModuleContainer::applyVisualMaximize);
        return;
    }
    QScreen *target = m_container.screen();
    if (!target && m_container.windowHandle())
        target = m_container.windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    const int w = width.toInt();
    const int h = height.toInt();
    // toInt() gives 0 for text that is not a number, so the lower bound turns that away too. A
    // stored 100x400 is ignored, 101x400 is used.
    if (!width.isEmpty() && !height.isEmpty() && w > 100 && h > 100) {
        m_sizeRestored = true;
        const QSize applied(qMin(w, available.width()), qMin(h, available.height()));
        m_container.resize(applied);
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore apply-size key=%1 size=%2x%3")
                                  .arg(key)
                                  .arg(applied.width())
                                  .arg(applied.height()));
    }
    if (!posX.isEmpty() && !posY.isEmpty()) {
        const int x = posX.toInt();
        const int y = posY.toInt();
        // The screens are joined into one bounding rectangle. With two screens of 1920x1080 side
        // by side a stored x of 2500 lies inside; with the right one unplugged it does not, and
        // the stored position is skipped.
        QRect desktop;
        for (const QScreen *s : QGuiApplication::screens())
            desktop = desktop.united(s->geometry());
        if (x >= desktop.left() && x < desktop.right() && y >= desktop.top() && y < desktop.bottom()) {
            // The stored position is the client area's: the container is placed by its client area, so
            // that it does not creep by its frame margins at every start.
            const QPointer<ModuleContainer> guard(&m_container);
            QTimer::singleShot(0, &m_container, [guard, key, x, y] {
                if (!guard)
                    return;
                guard->setGeometry(QRect(QPoint(x, y), guard->size()));
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER restore apply-pos key=%1 pos=%2,%3").arg(key).arg(x).arg(y));
            });
        } else {
            NYX::writeSettingsLog(QStringLiteral("CONTAINER restore skip-pos key=%1 pos=%2,%3 "
                                                 "reason=outside-virtual-geometry")
                                      .arg(key)
                                      .arg(x)
                                      .arg(y));
        }
    }
}

// Settles first whether the visual maximise still holds, even if the key then turns out empty,
// because other methods read that flag. After that it writes either a bare state or the current
// rectangle.
void ContainerGeometryKeeper::saveSettings()
{
    if (m_visuallyMaximized) {
        const QRect g = m_container.geometry();
        const QRect v = m_visualMaximizeGeometry;
        // Edges are compared and not just sizes, so a window moved without a resize counts as
        // moved away. If the remembered left edge is 0, one at 2 still counts as maximised and one
        // at 3 does not.
        const bool kept = v.isValid() && qAbs(g.left() - v.left()) <= maximizedDeltaPx &&
                          qAbs(g.top() - v.top()) <= maximizedDeltaPx &&
                          qAbs(g.right() - v.right()) <= maximizedDeltaPx &&
                          qAbs(g.bottom() - v.bottom()) <= maximizedDeltaPx;
        // While a maximise is queued the window still has its old rectangle, so a mismatch proves
        // nothing.
        if (!kept && !m_visualMaximizeQueued)
            m_visuallyMaximized = false;
    }
    const QString key = settingsKey();
    if (key.isEmpty()) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER save skipped empty-key"));
        return;
    }
    // The present rectangle is not the user's own one in these states, so none is put into the
    // record. restoreFromVisualMaximize() reads its target under the same key.
    if (m_visuallyMaximized || m_container.isMaximized() || m_container.isMinimized()) {
        NYX::WindowGeometryRecord record;
        record.valid = true;
        record.maximized = m_visuallyMaximized || m_container.isMaximized();
        NYX::writeWindowGeometry(key, record);
        NYX::writeSettingsLog(
            QStringLiteral("CONTAINER save key=%1 state=%2")
                .arg(key, record.maximized ? QStringLiteral("maximized") : QStringLiteral("minimized")));
        return;
    }
    if (m_container.isWindow() && !m_container.m_windows.isEmpty()) {
        const QRect g = m_container.geometry();
        NYX::writeWindowGeometry(key, NYX::captureWindowGeometry(&m_container, false, g));
        NYX::writeSettingsLog(QStringLiteral("CONTAINER save key=%1 pos=%2,%3 size=%4x%5")
                                  .arg(key)
                                  .arg(g.x())
                                  .arg(g.y())
                                  .arg(g.width())
                                  .arg(g.height()));
        return;
    }
    NYX::writeSettingsLog(QStringLiteral("CONTAINER save skipped key=%1 isWindow=%2 subWindows=%3")
                              .arg(key)
                              .arg(m_container.isWindow() ? 1 : 0)
                              .arg(m_container.m_windows.size()));
}

// start() on a running timer begins the wait anew, so a drag with many quick moves ends in one
// save. The timer is made at first use and belongs to the container, which deletes it.
void ContainerGeometryKeeper::restartSaveTimer()
{
    if (!m_saveTimer) {
        m_saveTimer = new QTimer(&m_container);
        m_saveTimer->setSingleShot(true);
        m_saveTimer->setInterval(ModuleContainer::saveDelayMs);
        QObject::connect(m_saveTimer, &QTimer::timeout, &m_container, &ModuleContainer::saveSettings);
    }
    m_saveTimer->start();
}

void ContainerGeometryKeeper::windowStateChanged()
{
    if (!settingsKey().isEmpty()) {
        const QString key = settingsKey();
        if (m_container.isMaximized()) {
            if (!m_visuallyMaximized) {
                // Both flags go up before the call is queued: a further maximise event then takes
                // one of the branches below instead of queueing a second call, and a save does not
                // drop the flag.
                m_visuallyMaximized = true;
                m_visualMaximizeQueued = true;
                NYX::WindowGeometryRecord record;
                record.maximized = true;
                record.valid = true;
                NYX::writeWindowGeometry(key, record);
                NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=maximized").arg(key));
                NYX::writeSettingsLog(
                    NYX::geometryTraceLine("container/changeEvent queues applyVisualMaximize", &m_container));
                QTimer::singleShot(0, &m_container, &ModuleContainer::applyVisualMaximize);
            } else if (m_visualMaximizeClock.isValid() &&
                       m_visualMaximizeClock.elapsed() >= ModuleContainer::secondMaximizeMs) {
                // The clock starts in applyVisualMaximize(), so it is invalid until a rectangle
                // has been applied. An event sooner than secondMaximizeMs after that goes to the
                // branch below; only a later one counts as the wish to go back.
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER state key=%1 event=maximized (second click, restore)")
                        .arg(key));
                QTimer::singleShot(0, &m_container, &ModuleContainer::restoreFromVisualMaximize);
            } else {
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER state key=%1 event=maximized (suppressed, already visual-max)")
                        .arg(key));
                // The click is ignored, but the window manager has maximised the window again: it goes back
                // to the visual maximise, or the next save takes the manager's maximised rectangle for the
                // user's own one and the window can no longer be restored.
                QTimer::singleShot(0, &m_container, [this] { keepVisualMaximize(); });
            }
        } else if (m_container.isMinimized() || m_applyingVisualMaximize || m_visuallyMaximized) {
            // Leaving the platform's maximised state during the visual maximise also ends here,
            // with the window neither maximised nor minimised. Nothing is written, so the
            // maximised record stays; the branch below would write a normal one over it.
            NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=minimized").arg(key));
        } else {
            NYX::WindowGeometryRecord record;
            record.valid = true;
            NYX::writeWindowGeometry(key, record);
            NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=normal").arg(key));
        }
    }
}

// Leaves the platform's state, sets a rectangle from the margins measured then, and checks it
// again after windowManagerSettleMs. The applying flag turns a nested call away, since the state
// change and setGeometry() can send events while this method still runs.
void ContainerGeometryKeeper::applyVisualMaximize()
{
    if (m_applyingVisualMaximize)
        return;
    if (m_restoreAnimation && m_restoreAnimation->state() == QAbstractAnimation::Running)
        m_restoreAnimation->stop();
    QScreen *target = m_container.screen();
    if (!target && m_container.window()->windowHandle())
        target = m_container.window()->windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    // Without a usable screen area no rectangle is set, but the steps after the block still run,
    // so the queued flag does not stay up.
    if (available.isValid()) {
        m_applyingVisualMaximize = true;
        ++m_visualMaximizePasses;
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize entry", &m_container) +
                              QStringLiteral(" pass=%1").arg(m_visualMaximizePasses));
        // Out of the platform's maximised state first. The window manager answers that request on its own
        // time and may put its remembered normal rectangle back after ours: the geometry is given again
        // once it has settled.
        if (m_container.isMaximized())
            m_container.setWindowState(m_container.windowState() & ~Qt::WindowMaximized);
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize measure", &m_container));
        const QRect wanted = NYX::visualMaximizeRect(available, NYX::windowFrameMargins(&m_container));
        m_container.setGeometry(wanted);
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize applied", &m_container) +
                              NYX::visualMaximizeText(available, wanted));
        m_visuallyMaximized = true;
        m_visualMaximizeGeometry = wanted;
        m_visualMaximizeClock.start();
        // The window manager leaves its maximised state on its own time: it may still have reported the
        // frame of a maximised window (often none) or put its remembered normal rectangle back. Once it has
        // settled the margins are measured again and the geometry given again where it differs.
        QTimer::singleShot(ModuleContainer::windowManagerSettleMs, &m_container, [this, available, wanted] {
            // The call may be out of date by now: a restore clears the flag, another pass may have
            // remembered a different rectangle, and a window maximised again is handled by
            // windowStateChanged().
            if (!m_visuallyMaximized || m_visualMaximizeGeometry != wanted || m_container.isMaximized())
                return;
            const QRect again = NYX::visualMaximizeRect(available, NYX::windowFrameMargins(&m_container));
            if (m_container.geometry() == again)
                return;
            m_container.setGeometry(again);
            // The corrected rectangle has to be remembered too. If the top moved from 0 to 30, a
            // comparison with the old one would exceed the tolerance and the next save would take
            // the maximise for ended.
            m_visualMaximizeGeometry = again;
            NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize settled", &m_container) +
                                  QStringLiteral(" wanted=%1").arg(NYX::geometryText(again)));
        });
        m_container.window()->raise();
        m_container.window()->activateWindow();
        m_applyingVisualMaximize = false;
    }
    m_visualMaximizeQueued = false;
    m_container.applyPendingFits();
}

bool ContainerGeometryKeeper::isAnimatingRestore() const
{
    return m_restoreAnimation && m_restoreAnimation->state() == QAbstractAnimation::Running;
}

// Runs queued from windowStateChanged(), so the state is checked again first. The remembered
// rectangle is given without measuring anew, and the clock is not restarted: the time for a second
// click still counts from the last applyVisualMaximize().
void ContainerGeometryKeeper::keepVisualMaximize()
{
    if (!m_visuallyMaximized || !m_container.isMaximized() || !m_visualMaximizeGeometry.isValid())
        return;
    m_applyingVisualMaximize = true;
    m_container.setWindowState(m_container.windowState() & ~Qt::WindowMaximized);
    m_applyingVisualMaximize = false;
    m_container.setGeometry(m_visualMaximizeGeometry);
    NYX::writeSettingsLog(NYX::geometryTraceLine("container/keepVisualMaximize", &m_container));
}

// The target is the rectangle stored under the key, moved into the present screen. Without a valid
// one the visual maximise ends all the same, but no rectangle is set.
void ContainerGeometryKeeper::restoreFromVisualMaximize()
{
    const QString key = settingsKey();
    QScreen *target = m_container.screen();
    if (!target && m_container.windowHandle())
        target = m_container.windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    QRect restored = NYX::readWindowGeometry(key).rect;
    if (restored.isValid())
        restored = NYX::clampRectInto(restored, available);
    // showNormal() changes the window state. With the applying flag up, windowStateChanged()
    // writes no normal record for it.
    m_applyingVisualMaximize = true;
    if (m_container.isMaximized())
        m_container.showNormal();
    // The visual maximise is forgotten before the window moves, so a save from here on takes the
    // rectangle as the user's own. An old clock left running could turn an early repeat of the
    // next maximise into a second click.
    m_visuallyMaximized = false;
    m_applyingVisualMaximize = false;
    m_visualMaximizeGeometry = QRect();
    m_visualMaximizeClock.invalidate();
    NYX::writeSettingsLog(NYX::geometryTraceLine("container/restoreFromVisualMaximize", &m_container));
    if (restored.isValid()) {
        if (ModuleContainer::animationSetting() == ModuleContainer::noAnimation) {
            m_container.setGeometry(restored);
        } else {
            if (m_restoreAnimation)
                m_restoreAnimation->stop();
            auto *animation = new QPropertyAnimation(&m_container, "geometry", &m_container);
            animation->setDuration(ModuleContainer::restoreAnimationMs);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setStartValue(m_container.geometry());
            animation->setEndValue(restored);
            // Stored before start(), which already sets the first value: isAnimatingRestore() has
            // to be true by then.
            m_restoreAnimation = animation;
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=restore -> %2x%3 at %4,%5")
                              .arg(key)
                              .arg(restored.width())
                              .arg(restored.height())
                              .arg(restored.x())
                              .arg(restored.y()));
}

void ContainerGeometryKeeper::fitToContent(const QSize &need, bool mayShrink)
{
    if (m_sizeRestored || m_visuallyMaximized || m_container.isMaximized() || m_container.isMinimized() || !m_container.m_mdiArea ||
        !m_container.m_mdiArea->viewport() || !need.isValid())
        return;
    QScreen *chosen = nullptr;
    // The mouse's screen is asked for only on the xcb platform. Otherwise, or if none is found
    // there, the screen under the window's middle is tried, then the widget's, the native window's
    // and the primary one.
    const bool cursorScreen = m_firstShowUnplaced && QGuiApplication::platformName() == QLatin1String("xcb");
    if (cursorScreen)
        chosen = QGuiApplication::screenAt(QCursor::pos());
    if (!chosen)
        chosen = QGuiApplication::screenAt(m_container.frameGeometry().center());
    if (!chosen)
        chosen = m_container.screen();
    if (!chosen && m_container.window()->windowHandle())
        chosen = m_container.window()->windowHandle()->screen();
    if (!chosen)
        chosen = QGuiApplication::primaryScreen();
    const QRect available = chosen ? chosen->availableGeometry() : QRect();
    if (!available.isValid())
        return;
    // This is what the window spends around the viewport. A container of 800x600 with a viewport
    // of 780x540 has 20x60, so a need of 1000x700 asks for 1020x760. With a negative value the two
    // sizes do not fit together, and no fit is made.
    const QSize chrome = m_container.size() - m_container.viewportSize();
    if (chrome.width() < 0 || chrome.height() < 0)
        return;
    const QSize frame = m_container.frameGeometry().size() - m_container.size();
    QSize wanted = chrome + need;
    if (!mayShrink)
        wanted = wanted.expandedTo(m_container.size());
    const int minWidth = 480;
    const int minHeight = 360;
    // The upper limit is the available area less the frame: with 1920x1040 and a frame of 10x40 a
    // wanted height of 1260 is cut to 1000. The minimum wins over the screen, so an area 400 wide
    // still gives 480.
    const QSize target(
        qMax(minWidth, qMin(wanted.width(), qMax(minWidth, available.width() - qMax(0, frame.width())))),
        qMax(minHeight,
             qMin(wanted.height(), qMax(minHeight, available.height() - qMax(0, frame.height())))));
    const bool changed = target != m_container.size();
    if (changed) {
        NYX::writeMdiLog(
            QStringLiteral("GEOM container fit context=%1 %2x%3 -> %4x%5 need=%6x%7 chrome=%8x%9 shrink=%10")
                .arg(m_container.contextId())
                .arg(m_container.width())
                .arg(m_container.height())
                .arg(target.width())
                .arg(target.height())
                .arg(need.width())
                .arg(need.height())
                .arg(chrome.width())
                .arg(chrome.height())
                .arg(mayShrink ? 1 : 0));
        m_container.resize(target);
    }
    if (!changed && !cursorScreen)
        return;
    const QSize frameSize = m_container.frameGeometry().size();
    if (cursorScreen) {
        // A frame 1030 wide on an area of 1920 starts 445 from its left edge. For a frame larger
        // than the area qMax() turns the negative half into 0, which puts it at the top left.
        const QPoint placed(available.x() + qMax(0, (available.width() - frameSize.width()) / 2),
                            available.y() + qMax(0, (available.height() - frameSize.height()) / 2));
        m_container.move(placed);
        NYX::writeMdiLog(QStringLiteral("GEOM container placed context=%1 screen=%2 at %3,%4")
                             .arg(m_container.contextId(), chosen->name())
                             .arg(placed.x())
                             .arg(placed.y()));
        return;
    }
    const QPoint current = m_container.pos();
    // right() is left() + width() - 1, hence the + 1. On an area from 0 to 1919 a frame 1030 wide
    // at x 1200 moves to 890. The left and top limits are applied last, so an oversized window
    // keeps those edges on the screen.
    const int x = qMax(available.left(), qMin(current.x(), available.right() + 1 - frameSize.width()));
    const int y = qMax(available.top(), qMin(current.y(), available.bottom() + 1 - frameSize.height()));
    if (QPoint(x, y) != current)
        m_container.move(x, y);
}
