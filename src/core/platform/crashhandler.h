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

// Gives the calling thread an alternate signal stack of its own (once; freed when the thread ends), so
// that a stack overflow on it still writes the crash block. Called first in the run of every thread
// that runs client code (protocol workers, SSH and transfer threads); a thread that already has an
// alternate stack keeps it.
void installThreadSignalStack();

} // namespace NYX::Platform
