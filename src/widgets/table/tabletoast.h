#pragma once

#include <QString>

#include <functional>

// The toasts of a table paste: errors for 6000 ms, one warning for 4000 ms. They go to the main window's
// toast slot by name; tests put a sink of their own in its place.
namespace TableToast {

inline constexpr int errorType = 1;
inline constexpr int warningType = 2;
inline constexpr int errorMs = 6000;
inline constexpr int warningMs = 4000;

using Sink = std::function<void(const QString &text, int type, int durationMs)>;
// An empty sink restores the main window's.
void setSink(Sink sink);
void show(const QString &text, int type, int durationMs);
inline void error(const QString &text)
{
    show(text, errorType, errorMs);
}

} // namespace TableToast
