/*
 * Posts work to another object's thread and sleeps on a condition until it is done or the time is
 * up. The state is shared by both sides, so it outlives a waiter that gave up.
 */
#include "protocol/seams/guithreadcall.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace NYX {

namespace {

// Shared by the waiting thread and the posted call, so either may go first.
struct CallState
{
    QMutex mutex;
    QWaitCondition finished;
    bool done = false;
};

} // namespace

bool runOnObjectThread(QObject *context, const std::function<void()> &work, int timeoutMs)
{
    if (!context) {
        return false;
    }
    if (context->thread() == QThread::currentThread()) {
        // Waiting here for a queued call would block the very event loop that has to deliver it.
        work();
        return true;
    }

    auto state = std::make_shared<CallState>();
    const bool posted = QMetaObject::invokeMethod(
        context,
        [state, work] {
            work();
            QMutexLocker locker(&state->mutex);
            state->done = true;
            state->finished.wakeAll();
        },
        Qt::QueuedConnection);
    if (!posted) {
        return false;
    }

    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&state->mutex);
    while (!state->done) {
        if (!state->finished.wait(&state->mutex, deadline)) {
            // On a timeout the mutex is held again, so work that finished just at the deadline
            // still counts as done.
            return state->done;
        }
    }
    return true;
}

} // namespace NYX
