#pragma once

#include <QString>

// The manual self-test (Ctrl+Alt+Shift+D): an incident "selftest" whose text shows where the keyboard
// focus is, which program the keys go to and each program's armed flag, key buffer and watchdog verdict.
namespace NYX::InputStateReport {

// The input-state text of the self-test.
QString dumpInputState();
// Files and posts the self-test incident and tells the user with a toast.
void selfTestReport();

} // namespace NYX::InputStateReport
