/*
 * Sorts the application's events down to the few a module container reacts to and hands them to
 * the parts that handle them. A switch on the event type drops the rest early, keys are settled
 * next, and widget events then reach the placement, the edge anchor or the repaint timer. Keys can
 * be consumed here, while close, resize, move, state and parent events are observed and passed on,
 * so the widgets still receive them.
 */
#include "windows/containers/containereventfilter.h"

#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "windows/containers/modulecontainer.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

ContainerEventFilter::ContainerEventFilter(ModuleContainer &container)
    : m_container(container)
{
}

bool ContainerEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        // Every key of the application passes here: only Ctrl+Tab and Escape concern the container.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape)
            return false;
        break;
    }
    case QEvent::Close:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        break;
    default:
        return false;
    }
    if (type == QEvent::KeyPress) {
        // The key reaches the container's native window first, then the focus widget.
        const bool inside = watched->isWidgetType()
                                ? (watched == &m_container || m_container.isAncestorOf(static_cast<QWidget *>(watched)))
                                : watched == m_container.windowHandle();
        auto *key = static_cast<QKeyEvent *>(event);
        if (inside && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier) && m_container.m_mdiArea && m_container.m_mdiArea->subWindowList().size() > 1) {
            // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier is
            // accepted as well; both go backwards.
            if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
                m_container.m_mdiArea->activatePreviousSubWindow();
            else
                m_container.m_mdiArea->activateNextSubWindow();
            // Consuming the press at its first delivery keeps it from the focus widget, where it
            // would pass this filter again and switch a second time.
            return true;
        }
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape)
            return m_container.m_escapeKey.filter(watched, key);
    }
    // Native windows get moves and resizes too, and the cast below is valid for widgets alone.
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    auto *subWindow = qobject_cast<QMdiSubWindow *>(widget);
    if (type == QEvent::Close && subWindow && m_container.m_mdiArea && subWindow->mdiArea() == m_container.m_mdiArea) {
        // The flag stays set while this close is being handled and is cleared from the event loop
        // afterwards.
        m_container.m_subWindowClosing = true;
        QTimer::singleShot(0, &m_container, [this] { m_container.m_subWindowClosing = false; });
        // The geometry is taken now, before the sub-window handles its close, so it is written
        // even if the close is then refused. An empty key means that nothing is saved.
        const QString key = m_container.subWindowSettingsKey(subWindow);
        if (!key.isEmpty()) {
            const bool filled = m_container.isVisuallyMaximized(subWindow);
            NYX::WindowGeometryRecord record =
                NYX::captureWindowGeometry(subWindow, filled, subWindow->geometry());
            record.skipPosition = true;
            NYX::writeWindowGeometry(key, record);
            NYX::writeMdiLog(QStringLiteral("GEOM save key='%1' %2x%3 at %4,%5 maximized=%6")
                                 .arg(key)
                                 .arg(subWindow->width())
                                 .arg(subWindow->height())
                                 .arg(subWindow->x())
                                 .arg(subWindow->y())
                                 .arg(filled ? 1 : 0));
        }
        return false;
    }
    // For a sub-window in the container's own list both sizes are passed on, because the new one
    // alone does not show what changed.
    if (type == QEvent::Resize && subWindow && m_container.m_windows.contains(subWindow)) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        m_container.m_placement.onSubWindowResized(subWindow, resize->oldSize(), resize->size());
        return false;
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && widget == m_container.window()) {
        m_container.m_edgeAnchor.track(event);
        return false;
    }
    if (type == QEvent::WindowStateChange && widget == m_container.window()) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Activation also changes the window state, so only these three bits are compared. A
        // maximised window that gains the focus goes from 2 to 10 (WindowMaximized plus
        // WindowActive); masked, both are 2 and the anchor is not told.
        const Qt::WindowStates bits = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        if ((change->oldState() & bits) != (widget->windowState() & bits))
            m_container.m_edgeAnchor.windowStateChanged(widget);
        return false;
    }
    if (type == QEvent::ParentChange && widget == &m_container) {
        // After the container gets a new parent, window() can return another top-level window, so
        // the anchor is attached again.
        m_container.m_edgeAnchor.anchorTo(m_container.window());
        return false;
    }
    if (type == QEvent::Move && subWindow && m_container.m_windows.contains(subWindow)) {
        // Starting a running timer begins its interval anew, so a quick series of moves does not
        // ask for a repaint at each step.
        if (m_container.m_repaintTimer)
            m_container.m_repaintTimer->start();
        return false;
    }
    return false;
}
