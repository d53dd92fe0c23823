#pragma once

#include <QString>

namespace NYX {

// How long the updater waits for the client to hand over the session password.
inline constexpr int handoverPasswordTimeoutMs = 2000;

// Reads the session password that the client writes once into the updater's standard input and closes.
// Only a pipe counts: a terminal, a file or a closed descriptor yields an empty password without reading.
// Reads until end of input or the time limit; one trailing line feed is dropped. Call it once.
QString readHandoverPassword(int fd = 0, int timeoutMs = handoverPasswordTimeoutMs);

} // namespace NYX
