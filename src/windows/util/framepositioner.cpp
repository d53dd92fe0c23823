#include "windows/util/framepositioner.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace NYX {

namespace {

constexpr int kPollMs = 20;

} // namespace

void FramePositioner::place(QWidget *window, const QPoint &framePosition)
{
    if (!window)
        return;
    window->move(framePosition);
    // Any positioner already at work for the window gives way to the newer position.
    for (FramePositioner *older : window->findChildren<FramePositioner *>(Qt::FindDirectChildrenOnly))
        older->deleteLater();
    auto *positioner = new FramePositioner(window, framePosition);
    if (window->isVisible()) {
        positioner->m_shown.start();
        positioner->poll();
    }
}

FramePositioner::FramePositioner(QWidget *window, const QPoint &framePosition)
    : QObject(window)
    , m_window(window)
    , m_position(framePosition)
{
    window->installEventFilter(this);
}

bool FramePositioner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_shown.isValid()) {
        m_shown.start();
        QTimer::singleShot(0, this, &FramePositioner::poll);
    }
    return false;
}

bool FramePositioner::tryPlace()
{
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen())
        return true;
    if (!m_window->isVisible())
        return false;
    // The frame is known once the window system reports a title bar; a window left without frame (no
    // window manager) stays where the first move put it. The widget's own idea of its frame can lag
    // behind, so the client area is placed by the window system's margins.
    const QWindow *handle = m_window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (margins.top() <= 0)
        return m_shown.isValid() && m_shown.hasExpired(kWaitMs);
    const QPoint client = m_position + QPoint(margins.left(), margins.top());
    if (m_window->geometry().topLeft() != client)
        m_window->setGeometry(QRect(client, m_window->size()));
    return true;
}

void FramePositioner::poll()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton || tryPlace()) {
        deleteLater();
        return;
    }
    QTimer::singleShot(kPollMs, this, &FramePositioner::poll);
}

} // namespace NYX
