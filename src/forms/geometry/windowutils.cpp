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
        m_window->resize(m_covered.size() - frameExtra);
        m_window->move(m_covered.topLeft());
        m_corrected = true;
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
            deleteLater();
            return;
        }
        apply();
    }

    QPointer<QWidget> m_window;
    QRect m_covered;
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
