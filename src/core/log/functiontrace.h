#pragma once

#include <QString>

class QTime;

namespace NYX {

// Process-wide switch of the function trace (option -D); off at start.
bool functionTraceOn();
void setFunctionTraceOn(bool on);

// Writes "Class::method(arguments)" as a debug message while the function trace is on; costs one test of
// a flag otherwise.
void traceFunction(const QString &className, const QString &method, const QString &arguments);
void traceFunction(const char *className, const char *method, const char *arguments);

// "HH:MM:SS.mmm" of now, in a buffer owned by the calling thread.
const char *traceTimestamp();
// The same for a given time, in the same per-thread buffer.
const char *traceTimestamp(const QTime &time);

} // namespace NYX
