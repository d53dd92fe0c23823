#include "forms/geometry/windowutils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace NYX {

namespace {

// How long to wait for the window manager to take the window out of the maximised state.
constexpr int kRestoreWaitMs = 2000;
// How often the frame is looked at again once the window is on its rectangle: the window manager sets the
// frame of the normal state (its extents) after the geometry, on a busy machine well after it.
constexpr int kFrameCheckMs = 50;

// Puts a window back onto the frame rectangle it covered while maximised, once the window system has
// restored it (window managers restore asynchronously, to the older normal rectangle they remember).
class CoveredFrameKeeper : public QObject
{
public:
    CoveredFrameKeeper(QWidget *window, const QRect &coveredFrame)
        : QObject(window)
        , m_window(window)
        , m_covered(coveredFrame)
    {
        window->installEventFilter(this);
        QTimer::singleShot(kRestoreWaitMs, this, &QObject::deleteLater);
        m_frameCheck.setInterval(kFrameCheckMs);
        connect(&m_frameCheck, &QTimer::timeout, this, &CoveredFrameKeeper::checkFrame);
    }

    // Moves the window onto the covered rectangle unless it is there already.
    void apply()
    {
        if (!m_window || m_window->isMaximized())
            return;
        const QRect frame = m_window->frameGeometry();
        if (frame == m_covered)
            return;
        // The frame around the client area as it is in the normal state.
        const QSize frameExtra = frame.size() - m_window->size();
        const QPoint clientOffset = m_window->geometry().topLeft() - frame.topLeft();
        m_window->resize(m_covered.size() - frameExtra);
        m_window->move(m_covered.topLeft());
        m_placed = QRect(m_covered.topLeft() + clientOffset, m_covered.size() - frameExtra);
        m_corrected = true;
        m_frameCheck.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            // Deferred so that the widget has taken over the whole new geometry first.
            QMetaObject::invokeMethod(this, &CoveredFrameKeeper::onGeometryChanged, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // One correction only: whatever moves the window afterwards (the user, the caller) wins.
    void onGeometryChanged()
    {
        if (m_corrected || QGuiApplication::mouseButtons() != Qt::NoButton) {
            if (!m_frameCheck.isActive())
                deleteLater();
            return;
        }
        apply();
    }

    // While the window keeps the client rectangle it was given and only its frame changed (the window
    // manager's extents of the normal state arrived after the correction), the correction is made again
    // with the new frame. A window moved or resized by anyone else is left where it is.
    void checkFrame()
    {
        if (!m_window || m_window->isMaximized() || QGuiApplication::mouseButtons() != Qt::NoButton) {
            deleteLater();
            return;
        }
        if (m_window->frameGeometry() == m_covered)
            return;
        if (m_window->size() != m_placed.size()) {
            deleteLater();
            return;
        }
        const QRect frame = m_window->frameGeometry();
        const QSize frameExtra = frame.size() - m_window->size();
        const QPoint clientOffset = m_window->geometry().topLeft() - frame.topLeft();
        const QRect wanted(m_covered.topLeft() + clientOffset, m_covered.size() - frameExtra);
        if (wanted == m_placed)
            return;
        m_window->resize(wanted.size());
        m_window->move(m_covered.topLeft());
        m_placed = wanted;
    }

    QPointer<QWidget> m_window;
    QRect m_covered;
    QRect m_placed;
    QTimer m_frameCheck;
    bool m_corrected = false;
};

} // namespace

void showNormalKeepingGeometry(QWidget *widget)
{
    if (!widget)
        return;
    if (!widget->isMaximized()) {
        widget->showNormal();
        return;
    }
    const QRect covered = widget->frameGeometry();
    widget->showNormal();
    auto *keeper = new CoveredFrameKeeper(widget, covered);
    keeper->apply();
}

void restoreCursor()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication *>(app))
        return;
    if (QThread::currentThread() == app->thread()) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    QMetaObject::invokeMethod(
        app, [] { QGuiApplication::restoreOverrideCursor(); }, Qt::QueuedConnection);
}

} // namespace NYX
