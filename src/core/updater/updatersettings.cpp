/*
 * Collects the deployment values from two sources, then checks and completes them. The program
 * folder's deployment.ini is read first and the platform's native settings second, so the latter
 * win key by key. The checks come last and therefore see the final values, whichever source they
 * came from.
 */
#include "core/updater/updatersettings.h"

#include "core/incident/deploymentsettings.h"

#include <QDebug>
#include <QSettings>

namespace NYX {

namespace {

const QLatin1String kGroup("Deployment");
const QLatin1String kSystemTrustFile("/etc/ssl/certs/ca-certificates.crt");

void overrideFrom(QSettings &settings, UpdaterSettings &values)
{
    settings.beginGroup(kGroup);
    const auto take = [&settings](const char *key, QString &target) {
        const QString name = QLatin1String(key);
        // An absent key leaves the earlier value alone, whereas a key that is present but empty
        // replaces it. The native settings can thus blank out a value of deployment.ini.
        if (settings.contains(name))
            target = settings.value(name).toString().trimmed();
    };
    take("downloadFolderUrl", values.downloadFolderUrl);
    take("downloadPageUrl", values.downloadPageUrl);
    take("installerPublisher", values.installerPublisher);
    take("installerTrustFile", values.installerTrustFile);
    take("installerCommand", values.installerCommand);
    settings.endGroup();
}

} // namespace

UpdaterSettings UpdaterSettings::load(const QString &programDir)
{
    UpdaterSettings values;
    QSettings ini(programDir + QStringLiteral("/deployment.ini"), QSettings::IniFormat);
    overrideFrom(ini, values);
    // Without arguments QSettings uses the application's organisation and program names, which
    // must be set before load is called.
    QSettings native;
    overrideFrom(native, values);

    if (!values.downloadFolderUrl.isEmpty()) {
        // A refused address is cleared, not reported to the caller, who sees the same empty value
        // as when none was configured.
        if (!DeploymentSettings::isAcceptedAddress(values.downloadFolderUrl)) {
            qWarning() << "updater: ignoring a download folder that is neither https nor loopback";
            values.downloadFolderUrl.clear();
        } else if (!values.downloadFolderUrl.endsWith(QLatin1Char('/'))) {
            values.downloadFolderUrl += QLatin1Char('/');
        }
    }
    // Comes after both sources, so a trust file that was configured as empty also falls back to
    // the system's bundle.
    if (values.installerTrustFile.isEmpty())
        values.installerTrustFile = kSystemTrustFile;
    return values;
}

} // namespace NYX
