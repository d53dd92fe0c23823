#pragma once

// The run after an installation replaced the program files: checks them against the installation
// manifest; damaged program files are put back from the snapshot (or, without one, the user is told to
// reinstall); otherwise the snapshot is removed and the client started. Returns the exit code.
int runVerifyAndLaunch();
