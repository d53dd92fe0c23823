#pragma once

#include <QMetaObject>
#include <QMetaType>
#include <QObject>

// Calls of a screen controller's slots by name from the protocol worker. The controller is only a
// QObject here; the argument types given are part of the call and select the slot's overload.
namespace NYX::ControllerCall {

namespace Detail {
template<typename T>
QArgument<T> argument(const T &value)
{
    return QArgument<T>(QMetaType::fromType<T>().name(), value);
}

void reportFailedCall(const QObject *target, const char *slotName);
} // namespace Detail

// Posts a queued call of the named slot; the arguments are copied now. Nothing happens without a target.
template<typename... Args>
void post(QObject *target, const char *slotName, const Args &...args)
{
    if (!target) {
        return;
    }
    if (!QMetaObject::invokeMethod(target, slotName, Qt::QueuedConnection, Detail::argument(args)...)) {
        Detail::reportFailedCall(target, slotName);
    }
}

// Reads an int-returning invokable of the target without arguments. On the target's own thread it is
// called directly; from another thread the call is queued to the target's thread and waited for at most
// timeoutMs. Answers fallback (and logs a warning) when the target is missing, has no such invokable or
// does not answer in time.
int readInt(QObject *target, const char *methodName, int timeoutMs, int fallback);

} // namespace NYX::ControllerCall
