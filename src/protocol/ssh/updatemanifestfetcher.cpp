/*
 * Keeps one process-wide fetcher function behind a mutex and forwards manifest requests to it.
 * Until one is set, the stored function is empty and a fetch returns a failed result with an error
 * text.
 */
#include "protocol/ssh/updatemanifestfetcher.h"

#include <QMutex>

namespace NYX {

namespace {

QMutex fetcherMutex;
UpdateManifestFetcher installedFetcher;

UpdateManifestFetcher currentFetcher()
{
    // The copy lets the fetcher run after the lock is released.
    QMutexLocker lock(&fetcherMutex);
    return installedFetcher;
}

} // namespace

void setUpdateManifestFetcher(UpdateManifestFetcher fetcher)
{
    QMutexLocker lock(&fetcherMutex);
    installedFetcher = std::move(fetcher);
}

bool hasUpdateManifestFetcher()
{
    return bool(currentFetcher());
}

UpdateManifestFetch fetchUpdateManifest(ssh_session session, const QString &user, const QString &password,
                                        const QString &host)
{
    const UpdateManifestFetcher fetcher = currentFetcher();
    if (!fetcher) {
        UpdateManifestFetch none;
        none.errorText = QStringLiteral("no SFTP transfer installed");
        return none;
    }
    return fetcher(session, user, password, host);
}

} // namespace NYX
