/*
 * Holds one atomic flag for the process and, while it is on, sends the joined class, method and
 * argument texts to qDebug; a separate pair of functions formats clock times.
 */
#include "core/log/functiontrace.h"

#include <QDebug>
#include <QTime>

#include <atomic>
#include <cstdio>

namespace NYX {

namespace {

// Set once at start on the GUI thread (option -D), read by every thread afterwards.
std::atomic<bool> s_functionTraceOn{false};

// "HH:MM:SS.mmm" takes 12 characters and its terminator, 13 bytes in all.
constexpr int kTimestampBufferSize = 16;

} // namespace

bool functionTraceOn()
{
    // Relaxed order is enough because the flag guards no other data.
    return s_functionTraceOn.load(std::memory_order_relaxed);
}

void setFunctionTraceOn(bool on)
{
    s_functionTraceOn.store(on, std::memory_order_relaxed);
}

void traceFunction(const QString &className, const QString &method, const QString &arguments)
{
    if (!functionTraceOn())
        return;
    qDebug() << (className + QStringLiteral("::") + method + QLatin1Char('(') + arguments + QLatin1Char(')'));
}

void traceFunction(const char *className, const char *method, const char *arguments)
{
    // Tested before the conversions, so a switched-off trace builds no QString.
    if (!functionTraceOn())
        return;
    traceFunction(QString::fromUtf8(className), QString::fromUtf8(method), QString::fromUtf8(arguments));
}

const char *traceTimestamp(const QTime &time)
{
    // The next call on the same thread overwrites the text.
    thread_local char buffer[kTimestampBufferSize];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(),
                  time.msec());
    return buffer;
}

const char *traceTimestamp()
{
    return traceTimestamp(QTime::currentTime());
}

} // namespace NYX
