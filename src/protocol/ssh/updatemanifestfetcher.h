#pragma once

#include <QString>

#include <libssh/libssh.h>

#include <functional>

namespace NYX {

// Fetching the update manifest over the SFTP channel of an authenticated login session. The SFTP
// transfer belongs to the update code, which installs the fetcher at start-up; until one is installed
// nothing is fetched and the login goes on without a manifest.
struct UpdateManifestFetch
{
    bool ok = false;
    QString fileName;  // the name of the file that was fetched (or tried)
    QString errorText; // on failure
};

// Runs on the login's session thread with the session mutex held; it must not take that mutex.
using UpdateManifestFetcher = std::function<UpdateManifestFetch(
    ssh_session session, const QString &user, const QString &password, const QString &host)>;

void setUpdateManifestFetcher(UpdateManifestFetcher fetcher);
bool hasUpdateManifestFetcher();
UpdateManifestFetch fetchUpdateManifest(ssh_session session, const QString &user, const QString &password,
                                        const QString &host);

} // namespace NYX
