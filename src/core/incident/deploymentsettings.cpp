/*
 * Gathers the deployment settings from three sources and turns them into checked values. Each
 * source overwrites just the raw texts for which it has an entry: first the INI file in the
 * program folder, then the native settings store, then the environment. Checking starts after the
 * last source, so an unacceptable address from a later source does not bring back an earlier one.
 * Addresses that fail become empty, while a bad port or server folder leaves the default of the
 * settings object.
 */
#include "core/incident/deploymentsettings.h"

#include "core/update/versionsxml.h"

#include <QDebug>
#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace NYX {

namespace {

const QLatin1String kIniFileName("deployment.ini");
const QLatin1String kGroup("Deployment");
const QLatin1String kUrlsKey("incidentIntakeBaseUrls");
const QLatin1String kTokenKey("incidentIntakeToken");
const QLatin1String kContactKey("contactNoticeUrl");
const QLatin1String kDownloadFolderKey("downloadFolderUrl");
const QLatin1String kSftpPortKey("sftpPort");
const QLatin1String kSftpProgramFolderKey("sftpProgramFolder");
const QLatin1String kSftpLogFolderKey("sftpLogFolder");
const QLatin1String kRemoteSupportServerKey("remoteSupportServer");
const QLatin1String kRemoteSupportKeyKey("remoteSupportKey");
const QLatin1String kRemoteSupportDownloadUrlKey("remoteSupportDownloadUrl");
const QLatin1String kVpnOperatorNetworkKey("vpnOperatorNetwork");
const QLatin1String kVpnAgentProgramKey("vpnAgentProgram");
const QLatin1String kVpnAgentInstallCommandKey("vpnAgentInstallCommand");

// The environment covers only these three values; the others come from the INI file or the native
// store.
constexpr char kUrlsVariable[] = "NYX_INCIDENT_URLS";
constexpr char kTokenVariable[] = "NYX_INCIDENT_TOKEN";
constexpr char kContactVariable[] = "NYX_CONTACT_URL";

// The texts as found, before trimming or checking. The port stays text too, so that a missing one
// and an unreadable one are handled alike in load.
struct RawValues
{
    QStringList urls;
    QString token;
    QString contact;
    QString downloadFolder;
    QString sftpPort;
    QString sftpProgramFolder;
    QString sftpLogFolder;
    QString remoteSupportServer;
    QString remoteSupportKey;
    QString remoteSupportDownloadUrl;
    QString vpnOperatorNetwork;
    QString vpnAgentProgram;
    QString vpnAgentInstallCommand;
};

// Tests for the key, not for a non-empty text: an entry that is present but empty clears the value
// of an earlier source.
void overrideText(QSettings &settings, QLatin1String key, QString &value)
{
    if (settings.contains(key))
        value = settings.value(key).toString();
}

QStringList splitList(const QString &text)
{
    // Drops empty parts, but a part of blanks survives here and is dropped later, after trimming,
    // in acceptedOrEmpty.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList listValue(const QVariant &value)
{
    // An INI line "a, b" arrives as a list already; a native store may hold one text with commas.
    const QStringList parts =
        value.typeId() == QMetaType::QStringList ? value.toStringList() : splitList(value.toString());
    // Elements are split once more, because a quoted INI element may itself hold commas: "a,b"
    // followed by c arrives as two elements and leaves as three.
    QStringList result;
    for (const QString &part : parts)
        result += splitList(part);
    return result;
}

void overrideFrom(QSettings &settings, RawValues &values)
{
    // The group must be closed again at the end, since the keys are looked up relative to it.
    settings.beginGroup(kGroup);
    if (settings.contains(kUrlsKey))
        values.urls = listValue(settings.value(kUrlsKey));
    if (settings.contains(kTokenKey))
        values.token = settings.value(kTokenKey).toString();
    if (settings.contains(kContactKey))
        values.contact = settings.value(kContactKey).toString();
    if (settings.contains(kDownloadFolderKey))
        values.downloadFolder = settings.value(kDownloadFolderKey).toString();
    if (settings.contains(kSftpPortKey))
        values.sftpPort = settings.value(kSftpPortKey).toString();
    if (settings.contains(kSftpProgramFolderKey))
        values.sftpProgramFolder = settings.value(kSftpProgramFolderKey).toString();
    if (settings.contains(kSftpLogFolderKey))
        values.sftpLogFolder = settings.value(kSftpLogFolderKey).toString();
    overrideText(settings, kRemoteSupportServerKey, values.remoteSupportServer);
    overrideText(settings, kRemoteSupportKeyKey, values.remoteSupportKey);
    overrideText(settings, kRemoteSupportDownloadUrlKey, values.remoteSupportDownloadUrl);
    overrideText(settings, kVpnOperatorNetworkKey, values.vpnOperatorNetwork);
    overrideText(settings, kVpnAgentProgramKey, values.vpnAgentProgram);
    overrideText(settings, kVpnAgentInstallCommandKey, values.vpnAgentInstallCommand);
    settings.endGroup();
}

void overrideFromEnvironment(RawValues &values)
{
    // A variable that is set but empty counts as well and clears the list from the files.
    if (qEnvironmentVariableIsSet(kUrlsVariable))
        values.urls = splitList(qEnvironmentVariable(kUrlsVariable));
    if (qEnvironmentVariableIsSet(kTokenVariable))
        values.token = qEnvironmentVariable(kTokenVariable);
    if (qEnvironmentVariableIsSet(kContactVariable))
        values.contact = qEnvironmentVariable(kContactVariable);
}

QString acceptedOrEmpty(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The warning shows the address without user name and password, so that credentials in it do
    // not reach the log.
    if (!DeploymentSettings::isAcceptedAddress(trimmed)) {
        qWarning().noquote() << "deployment: ignoring address that is neither https nor loopback:"
                             << QUrl(trimmed).toDisplayString(QUrl::RemoveUserInfo);
        return {};
    }
    return trimmed;
}

// A server folder as an absolute path with a trailing "/"; anything else keeps the default.
QString serverFolderOr(const QString &folder, const QString &fallback)
{
    // "/logs" becomes "/logs/", while "logs" and an empty text give the fallback.
    QString path = folder.trimmed();
    if (!path.startsWith(QLatin1Char('/')))
        return fallback;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

bool DeploymentSettings::isAcceptedAddress(const QString &address)
{
    // Strict parsing rejects malformed text instead of repairing it, and the host test turns away
    // relative addresses and bare paths.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // The name has to be compared as text, because QHostAddress parses only numeric addresses and
    // does no lookup.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Any other host name gives a null address and is refused, so plain http is left to numeric
    // loopback addresses and localhost.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// The order of the three override calls sets the precedence, key by key: port 2222 in the INI file
// holds if the native store has no port, and gives way if the store says 2200.
DeploymentSettings DeploymentSettings::load(const QString &programDir)
{
    RawValues raw;
    QSettings ini(programDir + QLatin1Char('/') + kIniFileName, QSettings::IniFormat);
    overrideFrom(ini, raw);
    // This constructor finds its store by the organisation and application names of
    // QCoreApplication, so these must be set before load is called.
    QSettings native;
    overrideFrom(native, raw);
    overrideFromEnvironment(raw);

    DeploymentSettings settings;
    for (const QString &url : std::as_const(raw.urls)) {
        QString base = acceptedOrEmpty(url);
        // One unusable address is skipped without dropping the others, and their order is kept.
        if (base.isEmpty())
            continue;
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        settings.m_intakeBaseUrls += base;
    }
    settings.m_intakeToken = raw.token.trimmed().toLatin1();
    settings.m_contactNoticeUrl = acceptedOrEmpty(raw.contact);
    settings.m_downloadFolderUrl = acceptedOrEmpty(raw.downloadFolder);
    // The test for empty keeps a missing address empty; otherwise it would become "/" and look
    // like a configured one.
    if (!settings.m_downloadFolderUrl.isEmpty() && !settings.m_downloadFolderUrl.endsWith(QLatin1Char('/')))
        settings.m_downloadFolderUrl += QLatin1Char('/');
    bool portOk = false;
    const int port = raw.sftpPort.trimmed().toInt(&portOk);
    // Text that is no number, 0, negative values and anything from 65536 up leave m_sftpPort at
    // its initial value; " 2222 " is trimmed and accepted.
    if (portOk && port > 0 && port < 65536)
        settings.m_sftpPort = port;
    // The member is passed as its own fallback, so its initial value survives when the text is no
    // absolute path.
    settings.m_sftpProgramFolder = serverFolderOr(raw.sftpProgramFolder, settings.m_sftpProgramFolder);
    settings.m_sftpLogFolder = serverFolderOr(raw.sftpLogFolder, settings.m_sftpLogFolder);
    // These texts are only trimmed; no check of their form takes place here, so code using them
    // must expect empty or arbitrary text.
    settings.m_remoteSupportServer = raw.remoteSupportServer.trimmed();
    settings.m_remoteSupportKey = raw.remoteSupportKey.trimmed();
    settings.m_remoteSupportDownloadUrl = acceptedOrEmpty(raw.remoteSupportDownloadUrl);
    settings.m_vpnOperatorNetwork = raw.vpnOperatorNetwork.trimmed();
    settings.m_vpnAgentProgram = raw.vpnAgentProgram.trimmed();
    settings.m_vpnAgentInstallCommand = raw.vpnAgentInstallCommand.trimmed();
    return settings;
}

DeploymentSettings DeploymentSettings::load()
{
    return load(installationDir());
}

} // namespace NYX
