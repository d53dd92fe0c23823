/*
 * Compares the window's present geometry with a remembered one and moves the sub-windows by the
 * difference that a dragged left or top edge made. track() keeps the total in m_offset and hands
 * shift() just the part that m_appliedOffset does not hold yet. reset() makes the present geometry
 * the new start and zeroes both offsets. After a state change the settle timer holds this
 * following back.
 */
#include "windows/containers/windowedgeanchor.h"

#include "windows/containers/modulecontainer.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>
#include <QWindow>

WindowEdgeAnchor::WindowEdgeAnchor(ModuleContainer &container)
    : m_container(container)
{
}

// The old offset is taken back before reset() zeroes it; in the other order the sub-windows would
// stay displaced.
void WindowEdgeAnchor::windowStateChanged(QWidget *window)
{
    shift(-m_appliedOffset);
    m_window = window;
    reset();
    m_stateSettling = true;
    restartSettleTimer();
}

void WindowEdgeAnchor::anchorTo(QWidget *window)
{
    m_window = window;
    reset();
}

void WindowEdgeAnchor::track(QEvent *event)
{
    QWidget *w = m_container.window();
    if (!w || !w->windowHandle() || w->isMinimized())
        return;
    const bool tracked = m_window == w && m_geometry.isValid() && event->spontaneous();
    if (tracked) {
        restartSettleTimer();
        if (m_stateSettling || w->isMaximized() || w->isFullScreen()) {
            reset();
            return;
        }
        // With a start of left 100 and right 899, a present left of 80 with the same right gives
        // offset 20; the next event at left 70 gives 30, so 10 more is shifted. A plain move keeps
        // the width and leaves the offset alone.
        const QRect cur = w->windowHandle()->geometry();
        QPoint offset = m_offset;
        if (cur.isValid()) {
            if (cur.width() != m_geometry.width() && qAbs(cur.right() - m_geometry.right()) <= 1)
                offset.setX(m_geometry.left() - cur.left());
            if (cur.height() != m_geometry.height() &&
                qAbs(cur.bottom() - m_geometry.bottom()) <= 1)
                offset.setY(m_geometry.top() - cur.top());
        }
        m_offset = offset;
        const QPoint delta = offset - m_appliedOffset;
        m_appliedOffset = offset;
        shift(delta);
        return;
    }
    m_window = w;
    reset();
}

void WindowEdgeAnchor::reset()
{
    const QWidget *anchor = m_window.data();
    m_geometry = anchor && anchor->windowHandle() ? anchor->windowHandle()->geometry() : QRect();
    m_offset = QPoint();
    m_appliedOffset = QPoint();
}

void WindowEdgeAnchor::shift(const QPoint &delta)
{
    if (delta.isNull())
        return;
    for (QMdiSubWindow *subWindow : m_container.subWindows()) {
        if (!subWindow || subWindow->isMaximized() || subWindow->isMinimized() ||
            m_container.isVisuallyMaximized(subWindow))
            continue;
        // A running animation would overwrite a direct move, so its end point is shifted instead.
        if (QPropertyAnimation *animation = m_container.runningMoveAnimation(subWindow)) {
            const QVariant end = animation->endValue();
            const QPoint base = end.canConvert<QPoint>() ? end.toPoint() : subWindow->pos();
            animation->setEndValue(base + delta);
        } else {
            subWindow->move(subWindow->pos() + delta);
        }
    }
}

void WindowEdgeAnchor::restartSettleTimer()
{
    if (!m_settleTimer) {
        m_settleTimer = new QTimer(&m_container);
        m_settleTimer->setSingleShot(true);
        m_settleTimer->setInterval(ModuleContainer::settleDelayMs);
        QObject::connect(m_settleTimer, &QTimer::timeout, &m_container, [this] {
            m_stateSettling = false;
            reset();
        });
    }
    // Starting again pushes the timeout back, so the reset waits for a pause in the events.
    m_settleTimer->start();
}
