#include "windows/util/framepositioner.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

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
    if (positioner->tryPlace())
        positioner->deleteLater();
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
    if (watched == m_window && event->type() == QEvent::Show && m_waitedMs == 0)
        QTimer::singleShot(0, this, &FramePositioner::poll);
    return false;
}

bool FramePositioner::tryPlace()
{
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen())
        return true;
    if (!m_window->isVisible())
        return false;
    // The frame is known once it differs from the client area (a window without frame never gets one).
    const bool framed = m_window->frameGeometry() != m_window->geometry();
    if (!framed && m_waitedMs < kWaitMs)
        return false;
    if (m_window->pos() != m_position)
        m_window->move(m_position);
    return true;
}

void FramePositioner::poll()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton || tryPlace()) {
        deleteLater();
        return;
    }
    m_waitedMs += kPollMs;
    QTimer::singleShot(kPollMs, this, &FramePositioner::poll);
}

} // namespace NYX
