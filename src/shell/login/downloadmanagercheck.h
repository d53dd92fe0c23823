#pragma once

#include "shell/login/startupupdatecheck.h"

namespace NYX {
class DownloadManager;
}

// The login panel's update check run by the update code: the credentials come from the login panel, a
// successful hand-over to the updater stops the programs and ends the client in order.
class DownloadManagerCheck : public StartupUpdateCheck
{
    Q_OBJECT
public:
    explicit DownloadManagerCheck(bool interactive, QObject *parent = nullptr);

    void searchForUpdate() override;

    // Installs this check as the login panel's factory, the SFTP manifest fetch of the SSH login and the
    // sender of usage records.
    static void install();

private:
    NYX::DownloadManager *m_manager;
};
