/*
 * Decides from the manifest's modification time whether the installation has to be verified, and
 * records the outcome in a settings store and on stderr.
 */
#include "shell/startup/installationcheckstep.h"

#include "core/update/versionsxml.h"
#include "core/update/installationverify.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace NYX {

void runInstallationCheckWhenManifestChanged()
{
    const QFileInfo manifest(installationDir() + QStringLiteral("/manifest.sha256"));
    if (!manifest.exists())
        return;
    // The text holds whole seconds and is compared for equality only, so an older time counts as a
    // change too.
    const QString manifestTime = manifest.lastModified().toString(Qt::ISODate);
    // Names its store itself, because runClient sets a longer application name, which a default
    // QSettings would use.
    QSettings store(QStringLiteral("KORVEL"), QStringLiteral("NYX"));
    if (manifestTime == store.value(QStringLiteral("Install/lastManifestVerifiedMtime")).toString())
        return;

    const VerifyResult result = verifyInstallation();
    // The counts are kept for either result; only an intact one also stores the manifest time,
    // which lets the next start skip the check.
    store.setValue(QStringLiteral("Install/lastVerifyMissing"), qint64(result.missing.size()));
    store.setValue(QStringLiteral("Install/lastVerifyMismatched"), qint64(result.mismatched.size()));
    store.setValue(QStringLiteral("Install/lastVerifyChecked"), result.filesChecked);
    store.setValue(QStringLiteral("Install/lastVerifyAt"),
                   QDateTime::currentDateTime().toString(Qt::ISODate));
    if (result.intact()) {
        store.setValue(QStringLiteral("Install/lastManifestVerifiedMtime"), manifestTime);
        std::fprintf(stderr, ">>> STARTUP: Installation verify OK (%d files)\n", result.filesChecked);
    } else {
        std::fprintf(
            stderr,
            ">>> STARTUP: Installation verify FAILED: %lld missing, %lld mismatched. See verify.log\n",
            static_cast<long long>(result.missing.size()), static_cast<long long>(result.mismatched.size()));
    }
    std::fflush(stderr);
    store.sync();
}

} // namespace NYX
