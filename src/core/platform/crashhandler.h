#pragma once

namespace NYX::Platform {

// Installs the process's last-chance crash handler. On a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) it writes the crash block to the standard error descriptor (the stderr log):
//   "=== NYX5 CRASH: Signal <n> (<name>) at 0x<pc>[, fault address 0x<addr>] ==="
//   up to 64 frames "#<i> <module>+0x<offset>" (or "#<i> 0x<pc>" outside any module)
//   "=== END CRASH ==="
// and then lets the signal take its default action. The handler runs on an alternate stack of the
// installing thread, so a stack overflow there is reported as well. No dump file is written.
void installCrashHandler();

} // namespace NYX::Platform
