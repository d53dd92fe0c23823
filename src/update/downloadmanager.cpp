/*
 * Finds out whether the server offers a newer client and, if so, hands over to a separate updater
 * program and lets the client end. searchForUpdate gets the manifest from the login session, over
 * SCP or over HTTP; readVersionXml then has it compared with the installed one and finishes the
 * check, asks the user or goes to openPatcher. The HTTP route continues later from the event loop,
 * the others run within searchForUpdate. The outcome is reported through emitCheckFinished, and
 * setCredentials has to be called before the check starts.
 */
#include "update/downloadmanager.h"

#include "core/build/buildversion.h"
#include "core/incident/deploymentsettings.h"
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/detachedlaunch.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "core/update/diagnosticupload.h"
#include "core/update/scpconnector.h"
#include "core/update/updatedecision.h"
#include "core/update/updatelock.h"
#include "core/update/updatemanifest.h"
#include "core/update/versionsxml.h"
#include "update/updateboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace NYX {

namespace {

const QString kGeneral; // the General section of settings-local
constexpr char kFallbackManifest[] = "nyx5update.xml";
constexpr int kScpPollMs = 20;

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Rounds down to whole MiB: 1572864 bytes give 1. An invalid storage reports -1 byte, which the
// division turns into 0.
qint64 freeMiB(const QString &dir)
{
    return QStorageInfo(dir).bytesAvailable() / (1024 * 1024);
}

} // namespace

// Only the value 2 switches automatic installation off. Text that is not a number converts to 0,
// so an unreadable setting leaves it on, as does the "-1" of a missing key.
DownloadManager::DownloadManager(bool interactive, QObject *parent)
    : QObject(parent)
    , m_autoInstall(readLocalSetting(kGeneral, QStringLiteral("updateWithoutAsk")).trimmed().toInt() != 2)
    , m_interactive(interactive)
    , m_appDir(installationDir())
{
    writeLocalSetting(kGeneral, QStringLiteral("nyxInstallDir"), m_appDir);
}

DownloadManager::~DownloadManager() = default;

QString DownloadManager::updaterFileName()
{
    return QStringLiteral("update");
}

// The flag, not the content, tells searchForUpdate that credentials exist, so even empty ones
// count as set.
void DownloadManager::setCredentials(const Credentials &credentials)
{
    m_credentials = credentials;
    m_credentialsSet = true;
}

QString DownloadManager::dataPath(const QString &name) const
{
    return writableTmpDir() + QLatin1Char('/') + name;
}

// Standard error gets each line, the file only while it is open. After searchForUpdate has closed
// it, lines such as those of an HTTP reply go to standard error alone. Both are flushed at once,
// because the process may end right after the hand-over.
void DownloadManager::writeUpdateLog(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (m_updateLog.isOpen()) {
        m_updateLog.write(bytes);
        m_updateLog.flush();
    }
}

void DownloadManager::splash(const QString &text)
{
    if (m_splash)
        m_splash(text);
}

// total counts from the start of the check, delta from the previous timing line: lines at 120 ms
// and 450 ms give delta=330 for the second. Before the timer is started the call does nothing.
void DownloadManager::logTiming(const QString &label)
{
    if (!m_checkTimer.isValid())
        return;
    const qint64 now = m_checkTimer.elapsed();
    writeUpdateLog(QStringLiteral("[UPDATE][TIME] %1 total=%2ms delta=%3ms\n")
                       .arg(label)
                       .arg(now)
                       .arg(now - m_lastTimingMs));
    m_lastTimingMs = now;
}

// The signal goes out at most once per object, whichever path gets here first.
void DownloadManager::emitCheckFinished(bool updateAvailable)
{
    if (m_finishEmitted)
        return;
    // Set before the signal, so that a directly connected slot leading back here cannot emit it a
    // second time.
    m_finishEmitted = true;
    Q_EMIT checkFinished(updateAvailable);
}

void DownloadManager::searchForUpdate()
{
    m_updateLogPath = dataPath(QStringLiteral("update.log"));
    m_updateLog.setFileName(m_updateLogPath);
    // Each check starts with an empty log. If the file cannot be opened the check goes on, since
    // writeUpdateLog tests for an open file.
    m_updateLog.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_checkTimer.start();
    m_lastTimingMs = 0;
    writeUpdateLog(QStringLiteral("[UPDATE] searchForUpdate() ENTERED\n"));
    logTiming(QStringLiteral("searchForUpdate.enter"));
    const QString current = QString::fromLatin1(clientVersion);
    writeUpdateLog(QStringLiteral("[UPDATE] NYX5 version: %1\n").arg(current));
    writeUpdateLog(QStringLiteral("[UPDATE] App dir: %1\n").arg(m_appDir));
    writeUpdateLog(QStringLiteral("[UPDATE] Writable temp dir: %1\n").arg(writableTmpDir()));

    // A version change since the previous check is a completed update. A missing key reads as "-1", which
    // differs from every version: the first check after a fresh installation counts as one too.
    const QString last = readLocalSetting(kGeneral, QStringLiteral("lastRunVersion")).trimmed();
    if (!last.isEmpty() && last != current) {
        splash(tr("NYX5 updated to version %1").arg(current));
        reportIncident(QStringLiteral("updateok"), QStringLiteral("NYX5 UPDATE SUCCEEDED\nfrom   : ") + last +
                                                       QStringLiteral("\nto     : ") + current + QStringLiteral("\n"));
        QFile::remove(dataPath(QStringLiteral("update_failed_version")));
    }
    // Stored after the comparison above, which would otherwise never see a change, and before the
    // credentials test, so that a completed update is reported once even when the check stops
    // there.
    writeLocalSetting(kGeneral, QStringLiteral("lastRunVersion"), current);

    if (!m_credentialsSet) {
        writeUpdateLog(QStringLiteral("[UPDATE] ERROR: LoginForm is NULL — cannot get server credentials\n"));
        m_updateLog.close();
        emitCheckFinished(false);
        return;
    }
    logTiming(QStringLiteral("loginForm.available"));
    logTiming(QStringLiteral("incidentUploads.asyncQueue"));

    // No download is made here: readVersionXml is called without a reply, so the comparison uses
    // the nyx.xml already in the temporary folder.
    if (!loginManifestSource.isEmpty()) {
        writeUpdateLog(QStringLiteral("[UPDATE] Using nyx.xml fetched over the login session (%1)\n")
                           .arg(loginManifestSource));
        m_updateSource = loginManifestSource;
        readVersionXml();
    } else {
        const QString primary = updateManifestName();
        writeUpdateLog(QStringLiteral("[UPDATE] Downloading %1 from server %2 (user=%3)\n")
                           .arg(primary, m_credentials.server, m_credentials.user));
        // The prefix is more than a label for the log: openPatcher looks for "sftp:" to decide
        // whether the updater is given the manifest's path.
        m_updateSource = QStringLiteral("sftp:%1:%2").arg(m_credentials.server, primary);
        if (runScp(primary, QStringLiteral("scp.primary"))) {
            writeUpdateLog(QStringLiteral("[UPDATE] SCP download OK: %1\n").arg(primary));
            readVersionXml();
        } else if (runScp(QString::fromLatin1(kFallbackManifest), QStringLiteral("scp.fallback"))) {
            writeUpdateLog(QStringLiteral("[UPDATE] SCP fallback OK: nyx5update.xml\n"));
            m_updateSource = QStringLiteral("sftp:%1:nyx5update.xml").arg(m_credentials.server);
            readVersionXml();
        } else {
            // With a download folder configured this only starts the request. The lines below run
            // before the reply arrives, and the result comes later through readVersionXml.
            startHttpFallback();
        }
    }
    logTiming(QStringLiteral("searchForUpdate.beforeUploadLog"));
    // Closed before its path goes to the upload queue. Lines that the queue writes through the
    // callback therefore reach standard error only.
    m_updateLog.close();
    queueDiagnosticUploads({m_credentials.user, m_credentials.password, m_credentials.server}, m_updateLogPath,
                           [this](const QString &line) { writeUpdateLog(line); });
}

// Returns only when the transfer has ended, but events are handled between the short waits, so
// other slots of this thread, including those of this object, can run before it returns.
bool DownloadManager::runScp(const QString &file, const QString &timingName)
{
    // Affects only the wording of the log; what is fetched depends on the file argument alone.
    const bool fallback = timingName.endsWith(QLatin1String("fallback"));
    ScpConnector scp(m_credentials.user, m_credentials.password, m_credentials.server, file);
    logTiming(fallback ? QStringLiteral("%1.start file=nyx5update.xml").arg(timingName)
                       : QStringLiteral("%1.start file=%2").arg(timingName, file));
    scp.start();
    // The event loop keeps running while the transfer thread works.
    while (!scp.wait(kScpPollMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, kScpPollMs);
    logTiming(QStringLiteral("%1.finished exit=%2").arg(timingName).arg(scp.exitCode()));
    if (scp.exitCode() == 0)
        return true;
    if (!fallback)
        writeUpdateLog(QStringLiteral("[UPDATE] SCP download FAILED (exit=%1) for %2, trying nyx5update.xml\n")
                           .arg(scp.exitCode())
                           .arg(file));
    else
        writeUpdateLog(QStringLiteral("[UPDATE] SCP fallback FAILED (exit=%1) for nyx5update.xml, trying HTTP "
                                      "from the download folder\n")
                           .arg(scp.exitCode()));
    writeUpdateLog(QStringLiteral("[UPDATE] SCP error: %1\n").arg(scp.errorText()));
    return false;
}

void DownloadManager::startHttpFallback()
{
    const QString folder = DeploymentSettings::load(m_appDir).downloadFolderUrl();
    if (folder.isEmpty()) {
        // A deployment without a web download folder has only the server's copies.
        writeUpdateLog(QStringLiteral("[UPDATE] No download folder configured — continuing login\n"));
        emitCheckFinished(false);
        return;
    }
    // Joined without a separator, so the folder address has to end in a slash.
    const QString url = folder + updateManifestName();
    m_updateSource = QStringLiteral("http:%1").arg(url);
    writeUpdateLog(QStringLiteral("[UPDATE] HTTP fallback URL: %1\n").arg(url));
    logTiming(QStringLiteral("http.fallback.start"));
    // Created once, together with its connection. Connecting again for a further request would
    // have each reply handled twice.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        connect(m_network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            readVersionXml(reply);
            reply->deleteLater();
        });
    }
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(url)));
    // As a child of the reply the timer is deleted with it, so it cannot fire for a reply that is
    // gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    connect(timer, &QTimer::timeout, this, [this, reply] {
        if (reply->isFinished())
            return;
        writeUpdateLog(
            QStringLiteral("[UPDATE] HTTP manifest download timed out after 120 seconds — continuing login\n"));
        // abort makes the reply emit finished, so a timeout takes the ordinary failure path in
        // readVersionXml, which ends the check. Finishing it here as well is not needed.
        reply->abort();
    });
    timer->start(httpTimeoutMs);
}

// With a reply, its body is first saved as nyx.xml; without one, that file has to be in place
// already. From there on all sources share the same comparison.
void DownloadManager::readVersionXml(QNetworkReply *reply)
{
    writeUpdateLog(QStringLiteral("[UPDATE] readVersionXml() ENTERED\n"));
    logTiming(QStringLiteral("readVersionXml.enter"));
    const QString current = QString::fromLatin1(clientVersion);
    if (reply) {
        writeUpdateLog(QStringLiteral("[UPDATE] Reply source: %1\n")
                           .arg(m_updateSource.isEmpty() ? QStringLiteral("unknown") : m_updateSource));
        // A missing status attribute converts to 0 and is accepted if there was no network error.
        // Other codes than 200 fail even without an error: 204, for example, brings no manifest.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
            writeUpdateLog(QStringLiteral("[UPDATE] HTTP download failed: %1\n").arg(reply->errorString()));
            reportIncident(QStringLiteral("updatefail"),
                           QStringLiteral("NYX5 UPDATE FAILURE\nstage  : download\nreason : all sources failed (SCP + "
                                          "fallback + HTTP)\nneterr : ") +
                               reply->errorString() + QStringLiteral("\nsource : ") + m_updateSource +
                               QStringLiteral("\nclient : ") + current + QStringLiteral("\n") +
                               QStringLiteral("neterrn : %1\nhttpstat: %2\nos      : %3\nfreemb  : %4\n")
                                   .arg(int(reply->error()))
                                   .arg(status)
                                   .arg(QSysInfo::prettyProductName())
                                   .arg(freeMiB(m_appDir)));
            // Only a check with m_interactive set shows the box; in both cases the check then
            // finishes without an update.
            if (m_interactive)
                showBox(tr("Could not connect to the update server.\n Please check your network connection"),
                        QStringLiteral("stop"));
            emitCheckFinished(false);
            return;
        }
        QFile manifest(dataPath(QStringLiteral("nyx.xml")));
        if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            writeUpdateLog(QStringLiteral("[UPDATE] Cannot write %1: %2\n").arg(manifest.fileName(), manifest.errorString()));
            emitCheckFinished(false);
            return;
        }
        const QByteArray body = reply->readAll();
        manifest.write(body);
        // Closed before checkClientVersion opens the same file, so that no buffered bytes are
        // missing when it is parsed.
        manifest.close();
        writeUpdateLog(QStringLiteral("[UPDATE] Saved %1 bytes to %2\n").arg(body.size()).arg(manifest.fileName()));
        logTiming(QStringLiteral("readVersionXml.saved bytes=%1").arg(body.size()));
    }
    if (!checkClientVersion()) {
        writeUpdateLog(QStringLiteral("[UPDATE] checkClientVersion() returned FALSE — no update needed\n"));
        logTiming(QStringLiteral("readVersionXml.noUpdate"));
        emitCheckFinished(false);
        return;
    }
    writeUpdateLog(QStringLiteral("[UPDATE] checkClientVersion() returned TRUE — update available!\n"));
    if (m_updateRequired)
        writeUpdateLog(QStringLiteral("[UPDATE] Server marked update as required\n"));
    else if (m_autoInstall)
        writeUpdateLog(QStringLiteral("[UPDATE] Auto-installing available update without prompt\n"));
    else
        writeUpdateLog(QStringLiteral("[UPDATE] Auto-update disabled by user setting — asking before installing\n"));
    // A required update overrides the user's setting. The question is asked only when the update
    // is optional and automatic installation is off.
    if (m_updateRequired || m_autoInstall) {
        splash(tr("NYX5 update available — installing now..."));
        logTiming(QStringLiteral("readVersionXml.beforeOpenPatcher"));
        openPatcher();
        return;
    }
    askUser();
}

// Returns whether an update is to be installed and, on the way, stores what later steps need:
// whether it is required, the offered version and the text of the start report.
bool DownloadManager::checkClientVersion()
{
    logTiming(QStringLiteral("checkClientVersion.enter"));
    const QString serverXml = dataPath(QStringLiteral("nyx.xml"));
    const QString clientXml = m_appDir + QStringLiteral("/versions.xml");
    writeUpdateLog(QStringLiteral("[UPDATE] Server XML: %1\n").arg(serverXml));
    writeUpdateLog(QStringLiteral("[UPDATE] Client XML: %1\n").arg(clientXml));
    writeUpdateLog(QStringLiteral("[UPDATE] Update source: %1\n")
                       .arg(m_updateSource.isEmpty() ? QStringLiteral("unknown") : m_updateSource));
    writeUpdateLog(QStringLiteral("[UPDATE] Server XML exists: %1\n").arg(yesNo(QFile::exists(serverXml))));
    writeUpdateLog(QStringLiteral("[UPDATE] Client XML exists: %1\n").arg(yesNo(QFile::exists(clientXml))));
    const UpdateLogWriter log = [this](const QString &line) { writeUpdateLog(line); };
    bool opened = false;
    const QMap<QString, QString> server = parseUpdateManifest(serverXml, log, &opened);
    if (!opened && m_interactive)
        showBox(tr("Cannot open file: %1").arg(serverXml), QStringLiteral("information"));
    // A manifest that cannot be opened does not end the method; what was parsed still goes to
    // decideClientUpdate.
    const QMap<QString, QString> client = parseUpdateManifest(clientXml, log, &opened);
    if (!opened && m_interactive)
        showBox(tr("Cannot open file: %1").arg(clientXml), QStringLiteral("information"));
    logTiming(QStringLiteral("checkClientVersion.afterParse"));
    // The marker path is the file that recordSkipMarker writes after a failed hand-over, which is
    // how an earlier failure reaches this decision.
    const UpdateDecision decision =
        decideClientUpdate(server, client, m_interactive, dataPath(QStringLiteral("update_skip_version")), log);
    // Only a comparison of two filled manifests may change this state. If either is empty,
    // m_updateRequired and the stored date keep their earlier values.
    if (!server.isEmpty() && !client.isEmpty()) {
        m_updateRequired = decision.updateRequired;
        writeSettingToIni(QString(), QStringLiteral("lastNYXUpdate"), decision.clientReleaseDate);
    }
    if (decision.upToDate && m_interactive)
        showBox(tr("The client is up to date!"), QStringLiteral("information"));
    // Kept for openPatcher and recordSkipMarker. An update without an offered version is still
    // returned as true, but a failed hand-over then has no new version to record.
    if (decision.update && !decision.offeredVersion.isEmpty()) {
        m_offeredVersion = decision.offeredVersion;
        m_startedIncidentText = decision.startedIncidentText;
        logTiming(QStringLiteral("checkClientVersion.updateAvailable"));
    }
    return decision.update;
}

// Without boxes the text is dropped, so callers must not rely on the user having seen it.
void DownloadManager::showBox(const QString &text, const QString &iconName)
{
    if (m_boxes)
        m_boxes->inform(text, iconName);
}

// Returns without waiting for the answer, which arrives through one of the two callbacks.
void DownloadManager::askUser()
{
    logTiming(QStringLiteral("readVersionXml.askUser"));
    splash(tr("NYX5 update available"));
    m_answered = false;
    // Without boxes nobody can answer, so this counts as a refusal and the check still finishes.
    if (!m_boxes) {
        userDeclined();
        return;
    }
    // The callbacks may be called after this object is gone. The QPointer is null by then, and the
    // answer is ignored.
    QPointer<DownloadManager> self(this);
    m_boxes->ask(
        tr("There is a new NYX5 version available.\n Do you want to download and install it?"),
        [self] {
            if (self)
                self->userAccepted();
        },
        [self] {
            if (self)
                self->userDeclined();
        });
}

void DownloadManager::userAccepted()
{
    // The first answer counts; a later one, of either kind, is ignored until askUser clears the
    // flag again.
    if (m_answered)
        return;
    m_answered = true;
    writeUpdateLog(QStringLiteral("[UPDATE] User accepted the update\n"));
    splash(tr("NYX5 update available — installing now..."));
    logTiming(QStringLiteral("readVersionXml.beforeOpenPatcher"));
    // From the event loop: the box has finished its own click handling by then.
    QTimer::singleShot(0, this, &DownloadManager::openPatcher);
}

// Leaves no skip marker, unlike a failed hand-over.
void DownloadManager::userDeclined()
{
    if (m_answered)
        return;
    m_answered = true;
    writeUpdateLog(
        QStringLiteral("[UPDATE] User declined the update — continuing with the current version\n"));
    emitCheckFinished(false);
}

void DownloadManager::recordSkipMarker()
{
    if (m_offeredVersion.isEmpty())
        return;
    // The file holds a single version: truncating it replaces the one recorded before.
    QFile marker(dataPath(QStringLiteral("update_skip_version")));
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        marker.write(m_offeredVersion.toUtf8());
        writeUpdateLog(QStringLiteral("[UPDATE] recorded failed version %1 (won't retry until a newer version is "
                                      "offered)\n")
                           .arg(m_offeredVersion));
    }
}

// Common end of both openPatcher failures: it reports the incident, records the skip marker and
// finishes the check as if there were no update, so the client keeps running. The diagnostics are
// appended as they are and have to bring their own line ends.
void DownloadManager::handOverFailed(const QString &reason, const QString &patcher, const QString &diagnostics)
{
    reportIncident(QStringLiteral("updatefail"),
                   QStringLiteral("NYX5 UPDATE FAILURE\nstage  : openPatcher\nreason : ") + reason +
                       QStringLiteral("\npatcher: ") + patcher + QStringLiteral("\nsource : ") + m_updateSource +
                       QStringLiteral("\nclient : ") + QString::fromLatin1(clientVersion) + QStringLiteral("\n") +
                       diagnostics);
    recordSkipMarker();
    emitCheckFinished(false);
}

// Works in a fixed order: report the start, check that the updater exists, remove leftovers, take
// the lock, launch, and only then signal and end the client. Both failures return before the
// signal with true is emitted.
void DownloadManager::openPatcher()
{
    // Reported before the updater is looked for, so that a start report precedes any failure
    // report. Clearing the text keeps a second call from sending it again.
    if (!m_startedIncidentText.isEmpty()) {
        reportIncident(QStringLiteral("updatestarted"), m_startedIncidentText);
        m_startedIncidentText.clear();
    }
    const QString patcher = m_appDir + QLatin1Char('/') + updaterFileName();
    writeUpdateLog(QStringLiteral("[UPDATE] Handing off to updater (installer-only)\n"));
    writeUpdateLog(QStringLiteral("[UPDATE] Install dir: %1\n").arg(m_appDir));
    // A folder of that name does not pass, while a symbolic link to a file does.
    const QFileInfo patcherInfo(patcher);
    if (!patcherInfo.isFile()) {
        writeUpdateLog(QStringLiteral("[UPDATE] Patcher not found: %1\n").arg(patcher));
        splash(tr("Update failed: patcher program not found"));
        const QDir dir(m_appDir);
        handOverFailed(QStringLiteral("patcher binary not found"), patcher,
                       QStringLiteral("installdir : %1\ndirexists  : %2\nfiles      : %3\nfreemb     : %4\nos         : %5\n")
                           .arg(m_appDir, yesNo(dir.exists()))
                           .arg(dir.entryList(QDir::Files).size())
                           .arg(freeMiB(m_appDir))
                           .arg(QSysInfo::prettyProductName()));
        return;
    }
    writeUpdateLog(QStringLiteral("[UPDATE] Patcher found: %1\n").arg(patcher));
    splash(tr("NYX5 update is being prepared..."));
    // A leftover folder that cannot be removed is only logged; the hand-over goes on.
    const QString stale = dataPath(QStringLiteral("NYX5_UPDATE"));
    if (QFileInfo(stale).isDir())
        writeUpdateLog(QStringLiteral("[UPDATE] Removing stale %1: %2\n")
                           .arg(stale, QDir(stale).removeRecursively() ? QStringLiteral("ok") : QStringLiteral("failed")));
    // Creating a real file also catches cases that permission bits do not show, such as a
    // read-only mount. The result goes to the log only and does not stop the launch.
    QFile probe(m_appDir + QStringLiteral("/.update_write_test"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        writeUpdateLog(QStringLiteral("[UPDATE] Install dir is writable\n"));
    } else {
        writeUpdateLog(QStringLiteral("[UPDATE] WARNING: Install dir is not writable: %1\n").arg(m_appDir));
    }
    // The password is left out, because these arguments are written to the log below and can be
    // seen in process lists. It is passed to the launch separately.
    QStringList arguments{m_credentials.user, m_credentials.server};
    // A source such as "sftp:host:nyx.xml" adds the path of the local manifest; an "http:" source
    // does not.
    if (m_updateSource.startsWith(QLatin1String("sftp:")))
        arguments << QStringLiteral("--manifest=") + dataPath(QStringLiteral("nyx.xml"));
    // Taken before the launch, so that the lock is there from the updater's first moment. A failed
    // launch has to remove it again, as done below.
    writeUpdateLock();
    writeUpdateLog(QStringLiteral("[UPDATE] Launching patcher: %1 args=%2\n").arg(patcher, arguments.join(QLatin1Char(' '))));
    const Platform::DetachedLaunch launch =
        Platform::launchDetachedWithSecret(patcher, arguments, m_credentials.password.toUtf8());
    if (!launch.started) {
        writeUpdateLog(QStringLiteral("[UPDATE] startDetached errno=%1\n").arg(launch.errorCode));
        writeUpdateLog(QStringLiteral("[UPDATE] Failed to start patcher detached: %1\n").arg(launch.errorText));
        removeUpdateLock();
        splash(tr("Update could not start - continuing with the current version"));
        // Probed again because the report needs the state at the time of the failure, and the
        // earlier result was only logged.
        QFile dirProbe(m_appDir + QStringLiteral("/.upd_wtest"));
        const bool dirWritable = dirProbe.open(QIODevice::WriteOnly);
        if (dirWritable) {
            dirProbe.close();
            dirProbe.remove();
        }
        // The labels are fixed words of the report: winerr and winerrtx carry the launch's error
        // code and text, and elevated says whether the effective user is root.
        handOverFailed(QStringLiteral("patcher failed to start (startDetached)"), patcher,
                       QStringLiteral("winerr  : %1\nwinerrtx: %2\nmotw    : none\nelevated: %3\npexists : %4\npsize   : "
                                      "%5\ndirwrite: %6\nfreemb  : %7\nos      : %8 | kernel %9 | %10\n")
                           .arg(launch.errorCode)
                           .arg(launch.errorText, yesNo(::geteuid() == 0), yesNo(patcherInfo.exists()))
                           .arg(patcherInfo.size())
                           .arg(yesNo(dirWritable))
                           .arg(freeMiB(m_appDir))
                           .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
                                QSysInfo::currentCpuArchitecture()));
        return;
    }
    // An error text on a launch that did start is a warning, not a failure, so the hand-over
    // continues.
    if (!launch.errorText.isEmpty())
        writeUpdateLog(QStringLiteral("[UPDATE] WARNING: %1\n").arg(launch.errorText));
    writeUpdateLog(QStringLiteral("[UPDATE] Patcher started detached successfully: %1\n").arg(patcher));
    // Emitted before the client is ended, so that directly connected slots still run.
    emitCheckFinished(true);
    writeUpdateLog(QStringLiteral("[UPDATE] Update handoff: terminating NYX5 process now\n"));
    // Comes last, because the process may not return from it. Without a function set, the client
    // keeps running beside the updater.
    if (m_endClient)
        m_endClient();
}

} // namespace NYX
