#pragma once

#include <QString>

namespace NYX {

// The updater's deployment values, group "Deployment" of "deployment.ini" in the installation folder,
// overridden key by key by the native settings store of the application:
//   downloadFolderUrl   the maker's download folder (".../downloads/"); https, or http to a loopback host
//   downloadPageUrl     the page named when a reinstall is needed
//   installerPublisher  the common name a setup program's signer must carry; empty rejects every setup
//   installerTrustFile  the CA bundle the signature chain must end in (default: the system bundle)
//   installerCommand    the program that installs a setup (it gets the setup and its four switches);
//                       empty: the setup runs itself
struct UpdaterSettings
{
    QString downloadFolderUrl;
    QString downloadPageUrl;
    QString installerPublisher;
    QString installerTrustFile;
    QString installerCommand;

    static UpdaterSettings load(const QString &programDir);
};

} // namespace NYX
