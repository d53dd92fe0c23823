#pragma once

#include <QString>

#include <functional>

namespace NYX {

class DownloadManager;

// The update check a screen controller starts on its own: nobody waits for its result. The older
// patcher's self-update runs first, to its end; then one start-up mode check runs from the event loop
// and its object deletes itself once it has its result.
class UnattendedUpdateCheck
{
public:
    // False for a client started from a backup copy ("NYX_backup" in its path) and for a client of
    // another product ("NYX" without "NYX4" or "NYX5"); the path is the program as it was started.
    static bool appliesTo(const QString &programPath);

    // Starts the legacy update and then the check.
    static void start();

    // What every check of this client is given besides its mode (the login panel's credentials, the
    // splash, the client's orderly end). Installed once by the login panel; empty: nothing.
    static void setPreparation(std::function<void(DownloadManager &)> prepare);
    static void prepare(DownloadManager &manager);
};

} // namespace NYX
