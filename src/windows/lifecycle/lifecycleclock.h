#pragma once

#include <QtGlobal>

#include <functional>

namespace NYX {

// The clock of the form lifecycle: milliseconds of a process-wide monotonic timer started on first use,
// plus 1, so a recorded time is never 0.
qint64 lifecycleClockMs();

// Replaces the clock's source (the milliseconds before the +1); an empty function restores the timer.
void setLifecycleClockSource(std::function<qint64()> source);

} // namespace NYX
