#pragma once

#include <functional>

class QObject;

namespace NYX {

// A blocking queued call with a bound: runs work on the thread of context and waits at most timeoutMs
// for it to finish. Used by protocol workers where they need an answer from an object of the GUI thread
// (they never read such an object directly). On context's own thread work runs at once.
//
// Answers true when work has run. Answers false without context, and when work has not run within
// timeoutMs (also when context is destroyed before the call is delivered). A late call still runs, so
// work must capture what it touches by value or through shared state.
bool runOnObjectThread(QObject *context, const std::function<void()> &work, int timeoutMs);

} // namespace NYX
