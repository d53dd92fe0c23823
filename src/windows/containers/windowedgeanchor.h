#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>

class ModuleContainer;
class QEvent;
class QTimer;
class QWidget;

// Keeps a module container's sub-windows where they are on the screen while the user drags the left or
// top edge of the container's window: the part of the move that only widened or heightened the window
// is given back to the sub-windows. A change of the window state (maximise, minimise, full screen) and
// the window manager's moves around it are not followed until they have settled. GUI thread; one per
// container.
class WindowEdgeAnchor
{
public:
    explicit WindowEdgeAnchor(ModuleContainer &container);

    // A spontaneous move or resize of the container's window.
    void track(QEvent *event);
    // The window's state changed: what was given back is taken back, and the anchor waits until the state
    // has settled.
    void windowStateChanged(QWidget *window);
    // The container moved into another window, which becomes the anchor.
    void anchorTo(QWidget *window);
    // The anchor starts again from the window's present geometry.
    void reset();
    // Moves every sub-window that is neither maximised nor minimised by delta (a running slide-in ends there).
    void shift(const QPoint &delta);
    void restartSettleTimer();

private:
    ModuleContainer &m_container;
    QPointer<QWidget> m_window;
    QRect m_geometry;
    QPoint m_offset;
    QPoint m_appliedOffset;
    bool m_stateSettling = false;
    QTimer *m_settleTimer = nullptr;
};
