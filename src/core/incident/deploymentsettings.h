#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace NYX {

// Settings of the deployment: where incidents, usage statistics and contact notices go. Nothing is built
// in; with no intake address nothing is posted.
//
// Keys (group "Deployment"):
//   incidentIntakeBaseUrls  ordered list of intake base addresses; "incident.php" is appended to each
//                           (a missing trailing "/" is added). A list value or one comma-separated text.
//   incidentIntakeToken     the intake token (48 lower-case hexadecimal digits), sent as X-Intake-Token.
//   contactNoticeUrl        the address of the contact-notice endpoint.
//   downloadFolderUrl       the maker's download folder (ends in "/downloads/"), where the update manifest
//                           is fetched when the application server has none; empty: no web fallback.
//   sftpPort                the SSH port of the application server's file transfers (22).
//   sftpProgramFolder       the server folder of the update manifests and installers
//                           ("/opt/korvel/ECHT/nyx/").
//   sftpLogFolder           the server folder that receives diagnostic uploads ("/var/korvel/log/").
//   remoteSupportServer     the rendezvous host of the maker's remote-support server; empty: the
//                           remote-support tool keeps its own configuration.
//   remoteSupportKey        the public key of that server's relay (Base64).
//   remoteSupportDownloadUrl the public download page of the remote-support tool; empty: none is offered.
//   vpnOperatorNetwork      the operator's maintenance network (address/prefix, e.g. "100.64.0.0/10").
//   vpnAgentProgram         the VPN agent program; empty: "netbird" on the search path.
//   vpnAgentInstallCommand  the command that installs the VPN agent; empty: none.
//
// Sources, each overriding the one before it key by key:
//   1. "deployment.ini" in the installation folder (INI format, group [Deployment]);
//   2. the native settings store of the organisation and application, group "Deployment";
//   3. the environment: NYX_INCIDENT_URLS (comma-separated), NYX_INCIDENT_TOKEN, NYX_CONTACT_URL, each
//      taking effect when it is set.
//
// Only https addresses are accepted, and plain http to a loopback host (127.0.0.1, ::1, localhost); other
// addresses are dropped with a warning. The token is never written to any log.
class DeploymentSettings
{
public:
    // Reads the three sources above; programDir is the folder that holds "deployment.ini".
    static DeploymentSettings load(const QString &programDir);
    // load() on the installation folder.
    static DeploymentSettings load();

    QStringList incidentIntakeBaseUrls() const { return m_intakeBaseUrls; }
    QByteArray incidentIntakeToken() const { return m_intakeToken; }
    QString contactNoticeUrl() const { return m_contactNoticeUrl; }
    QString downloadFolderUrl() const { return m_downloadFolderUrl; }
    int sftpPort() const { return m_sftpPort; }
    QString sftpProgramFolder() const { return m_sftpProgramFolder; }
    QString sftpLogFolder() const { return m_sftpLogFolder; }
    QString remoteSupportServer() const { return m_remoteSupportServer; }
    QString remoteSupportKey() const { return m_remoteSupportKey; }
    QString remoteSupportDownloadUrl() const { return m_remoteSupportDownloadUrl; }
    QString vpnOperatorNetwork() const { return m_vpnOperatorNetwork; }
    QString vpnAgentProgram() const { return m_vpnAgentProgram; }
    QString vpnAgentInstallCommand() const { return m_vpnAgentInstallCommand; }

    // True for an https address, or an http address of a loopback host.
    static bool isAcceptedAddress(const QString &address);

private:
    QStringList m_intakeBaseUrls;
    QByteArray m_intakeToken;
    QString m_contactNoticeUrl;
    QString m_downloadFolderUrl;
    int m_sftpPort = 22;
    QString m_sftpProgramFolder = QStringLiteral("/opt/korvel/ECHT/nyx/");
    QString m_sftpLogFolder = QStringLiteral("/var/korvel/log/");
    QString m_remoteSupportServer;
    QString m_remoteSupportKey;
    QString m_remoteSupportDownloadUrl;
    QString m_vpnOperatorNetwork;
    QString m_vpnAgentProgram;
    QString m_vpnAgentInstallCommand;
};

} // namespace NYX
