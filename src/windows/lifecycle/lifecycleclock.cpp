/*
 * Supplies the lifecycle's time from a replaceable source, or from a timer if none is set.
 */
#include "windows/lifecycle/lifecycleclock.h"

#include <QElapsedTimer>

namespace NYX {

namespace {

std::function<qint64()> &clockSource()
{
    static std::function<qint64()> source;
    return source;
}

qint64 timerElapsedMs()
{
    // A new QElapsedTimer is invalid, so the first call starts it and counts from there.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

qint64 lifecycleClockMs()
{
    const std::function<qint64()> &source = clockSource();
    return (source ? source() : timerElapsedMs()) + 1;
}

void setLifecycleClockSource(std::function<qint64()> source)
{
    clockSource() = std::move(source);
}

} // namespace NYX
