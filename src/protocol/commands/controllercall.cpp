/*
 * Reads a number from a controller that may live on another thread, and logs slot calls that found
 * no matching slot. readInt() queues a functor to the controller's thread and sleeps on a wait
 * condition until the functor has stored its answer or the time is up.
 */
#include "protocol/commands/controllercall.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace NYX::ControllerCall {

namespace Detail {
void reportFailedCall(const QObject *target, const char *slotName)
{
    qWarning("ControllerCall: %s has no slot %s for these arguments", target->metaObject()->className(),
             slotName);
}
} // namespace Detail

namespace {

// Held by both the waiting caller and the queued functor, so a late answer after a timeout still
// writes to live memory.
struct PendingRead
{
    QMutex mutex;
    QWaitCondition answered;
    bool done = false;
    bool ok = false;
    int value = 0;
};

bool readDirect(QObject *target, const char *methodName, int &value)
{
    return QMetaObject::invokeMethod(target, methodName, Qt::DirectConnection, Q_RETURN_ARG(int, value));
}

} // namespace

int readInt(QObject *target, const char *methodName, int timeoutMs, int fallback)
{
    if (!target) {
        return fallback;
    }
    // A call queued to the current thread could not run while that thread waits for it, so here
    // the slot is called directly.
    if (target->thread() == QThread::currentThread()) {
        int value = fallback;
        if (!readDirect(target, methodName, value)) {
            Detail::reportFailedCall(target, methodName);
            return fallback;
        }
        return value;
    }

    auto pending = std::make_shared<PendingRead>();
    // The name is copied because the functor may run after the caller has returned.
    const QByteArray method(methodName);
    const QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [pending, guard, method]() {
            int value = 0;
            const bool ok = guard && readDirect(guard.data(), method.constData(), value);
            // Locked only after the slot has returned, so the waiting thread can time out while a
            // slow slot is still running.
            QMutexLocker locker(&pending->mutex);
            pending->value = value;
            pending->ok = ok;
            pending->done = true;
            pending->answered.wakeAll();
        },
        Qt::QueuedConnection);

    // The deadline is one fixed point in time, so a spurious wakeup does not extend the wait.
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&pending->mutex);
    while (!pending->done && pending->answered.wait(&pending->mutex, deadline)) {
    }
    if (!pending->done) {
        qWarning("ControllerCall: the screen controller did not answer %s within %d ms", methodName,
                 timeoutMs);
        return fallback;
    }
    if (!pending->ok) {
        qWarning("ControllerCall: the screen controller has no invokable %s", methodName);
        return fallback;
    }
    return pending->value;
}

} // namespace NYX::ControllerCall
