#pragma once

namespace NYX {

// The handler of uncaught C++ exceptions: writes "=== NYX5 std::terminate: <detail> ===" to the stderr
// log, shows the fatal box once per process and aborts.
[[noreturn]] void terminateHandler();

// Makes terminateHandler the process's std::terminate handler.
void installTerminateHandler();

} // namespace NYX
