#pragma once

namespace NYX {

// Makes the fatal paths of the process show their reason in a modal critical message box with one OK
// button (over the given parent widget, when there is one). Called once at start-up.
void installFatalErrorDialog();

} // namespace NYX
