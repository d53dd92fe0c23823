/*
 * Runs one update from manifest to installer start as a chain of asynchronous steps. start()
 * obtains a manifest, checkVersion() compares it with the installed versions.xml, a download
 * follows, and unzipPackage() checks the file before install() hands it to a detached shell
 * script. Sources are tried in turn: mirror manifest, fallback manifest, web manifest; a failed
 * mirror package sends the run back to the web manifest. m_mirrorStep says what a finished mirror
 * transfer was for, m_webManifest where the package comes from, and m_mirrorDownloadStarted that a
 * mirror package was already tried. A package that cannot be fetched or fails its checks ends in
 * failUpdate().
 */
#include "nyxupdate.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/detachedshell.h"
#include "core/platform/foldermirror.h"
#include "core/platform/installationprocesses.h"
#include "core/update/updatelock.h"
#include "core/update/updatemanifest.h"
#include "core/update/versionsxml.h"
#include "core/updater/darkmodedetection.h"
#include "core/updater/failedversionmarkers.h"
#include "core/updater/installersignature.h"
#include "core/updater/mirrortransfer.h"
#include "core/updater/webpackagedownload.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressBar>
#include <QSysInfo>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace NYX;

namespace {

// Written into the snapshot marker and the incident reports; the version decision does not use it,
// as that reads versions.xml.
const QLatin1String kClientVersion("5.1.166");
const QLatin1String kClientProgram("NYX5");
// checkVersion() reads the manifest under this name only, so a handed-over file and a web reply
// are both stored as this file first.
const QLatin1String kLocalManifest("nyx.xml");
const QLatin1String kFallbackManifest("nyx5update.xml");
const QLatin1String kSnapshotFolder("NYX5_BACKUP");
// Its existence is the statement that the snapshot is complete; the restore in install() tests for
// nothing else.
const QLatin1String kSnapshotMarker("NYX5_BACKUP.complete");
// Separated by single spaces because the direct launch splits the text there; a switch with a
// space inside its value would be torn apart.
const QLatin1String kSetupSwitches("/SILENT /SUPPRESSMSGBOXES /NORESTART /NOCANCEL");
constexpr int kSignatureAttempts = 7;
constexpr int kUnreadableWaitMs = 5000;
// Three minutes for the copy of the installation folder; a copy that takes longer counts as no
// snapshot.
constexpr int kSnapshotTimeoutMs = 180000;
constexpr QSize kWindowSize(420, 180);

// The first selector is the class name, so renaming the class means changing it here and in the
// light sheet too.
const char kDarkSheet[] =
    "NYXUpdate { background-color: #1a1a2e; }"
    "QLabel { color: #e0e0e0; font-size: 13px; }"
    "QProgressBar { background-color: #8888a8; border: 1px solid #6a6a8a; border-radius: 3px;  height: 18px; "
    "text-align: center; color: #1a1a2e; font-size: 11px; font-weight: bold; }"
    "QProgressBar::chunk { background-color: #c8a84e; border-radius: 2px; }"
    "QPushButton { background-color: #2a2a4a; color: #e0e0e0; border: 1px solid #3a3a5a;  border-radius: 3px; "
    "padding: 6px 16px; font-size: 12px; }"
    "QPushButton:hover { background-color: #3a3a5a; }"
    "QPushButton:disabled { color: #606060; }";
const char kLightSheet[] =
    "NYXUpdate { background-color: #f5f5f5; }"
    "QLabel { color: #2a2a2a; font-size: 13px; }"
    "QProgressBar { background-color: #e0e0e0; border: 1px solid #c0c0c0; border-radius: 3px;  height: 18px; "
    "text-align: center; color: #2a2a2a; font-size: 11px; font-weight: bold; }"
    "QProgressBar::chunk { background-color: #c8a84e; border-radius: 2px; }"
    "QPushButton { background-color: #e0e0e0; color: #2a2a2a; border: 1px solid #c0c0c0;  border-radius: 3px; "
    "padding: 6px 16px; font-size: 12px; }"
    "QPushButton:hover { background-color: #d0d0d0; }"
    "QPushButton:disabled { color: #a0a0a0; }";

// Gives eight digits with leading zeros and no prefix, so 5 becomes "00000005"; callers put "0x"
// in front themselves.
QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// The snapshot lies beside the installation, not in it: /opt/nyx gives /opt/NYX5_BACKUP. Inside,
// it would be copied into itself and be deleted by the restore. This relies on installationDir()
// having no trailing slash, since absolutePath() would then return the installation folder itself.
QString snapshotDir()
{
    return QFileInfo(installationDir()).absolutePath() + QLatin1Char('/') + kSnapshotFolder;
}

// Lies next to the snapshot folder rather than in it, so a restore does not carry the marker into
// the installation.
QString snapshotMarkerPath()
{
    return QFileInfo(installationDir()).absolutePath() + QLatin1Char('/') + kSnapshotMarker;
}

QString clientProgramPath()
{
    return installationDir() + QLatin1Char('/') + kClientProgram;
}

// Holds up the caller while the window keeps painting and answering. Slots can run inside this
// call, so the caller must first block what may not happen meanwhile, as unzipPackage() does by
// disabling the button. The short sleep keeps the loop from using a full processor core when no
// events are pending; the wait can end a little later than asked.
void processEventsFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(50);
    }
}

} // namespace

NYXUpdate::NYXUpdate(const QString &user, const QString &password, const QString &server, QWidget *parent)
    : QWidget(parent)
    , m_user(user)
    , m_password(password)
    , m_server(server)
    , m_patchLog(writableTmpDir())
    , m_settings(UpdaterSettings::load(installationDir()))
{
    // The log gets the password before the first entry is written, so no entry precedes it.
    m_patchLog.setSecret(password);
    setWindowTitle(QStringLiteral("NYX5 Update"));
    setFixedSize(kWindowSize);
    // Kept as a member because setErrorStatus() picks its red by it later.
    m_darkMode = detectDarkMode();
    std::fprintf(stderr, "[PATCHER] Dark mode detected: %s\n", m_darkMode ? "yes" : "no");
    setStyleSheet(QLatin1String(m_darkMode ? kDarkSheet : kLightSheet));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("NYX5 Update"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;")
                             .arg(m_darkMode ? QStringLiteral("#c8a84e") : QStringLiteral("#8a7030")));
    title->setAlignment(Qt::AlignCenter);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setValue(0);
    m_actionButton = new QPushButton(tr("&Cancel"), this);
    // Must follow the button text: setting a text with an ampersand also sets its mnemonic as the
    // shortcut, which this call replaces with Escape.
    m_actionButton->setShortcut(Qt::Key_Escape);
    // This connection stays for the whole run. Later code changes only the label to Quit or Close,
    // so a click still goes through abort(), which removes the lock and ends the program.
    connect(m_actionButton, &QPushButton::clicked, this, &NYXUpdate::abort);
    layout->addWidget(title);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressBar);
    layout->addStretch();
    layout->addWidget(m_actionButton, 0, Qt::AlignRight);
    setStatus(tr("Initializing..."));
    show();

    writePatchLog(QStringLiteral("[DEBUG] ###START: Initialisiere Patchlauf - %1")
                      .arg(QDate::currentDate().toString(Qt::TextDate)));
    setStatus(tr("Initialise System."));
}

NYXUpdate::~NYXUpdate() = default;

// The one name of the package on the mirror, on the web and in the temporary folder, so a change
// here has to be matched on both servers.
QString NYXUpdate::setupFileName()
{
    return QStringLiteral("NYX5-Setup.exe");
}

void NYXUpdate::writePatchLog(const QString &entry)
{
    m_patchLog.write(entry);
}

void NYXUpdate::setStatus(const QString &text)
{
    m_statusLabel->setText(text);
}

void NYXUpdate::setErrorStatus(const QString &text)
{
    // The label's own sheet wins over the window's QLabel rule for colour and weight, while the
    // font size still comes from the window.
    m_statusLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }")
                                     .arg(m_darkMode ? QStringLiteral("#ff6b6b") : QStringLiteral("#cc0000")));
    m_statusLabel->setText(text);
}

// Downloads meet here: unzipPackage() looks for the package under this path whether the mirror or
// the web delivered it.
QString NYXUpdate::dataPath(const QString &name) const
{
    return writableTmpDir() + QLatin1Char('/') + name;
}

void NYXUpdate::refreshQuitButton()
{
    m_actionButton->setEnabled(true);
    m_actionButton->setText(tr("&Quit"));
}

void NYXUpdate::abort()
{
    // Nothing of the run may go on: the web reply is aborted and the mirror's thread has ended before
    // the event loop returns, so the program ends with no transfer left behind.
    m_aborted = true;
    if (m_webDownload) {
        // Disconnected before the abort, so a failure signal caused by it cannot reach
        // reportDownloadFailure(), which would report an incident and start the client although
        // the user only cancelled.
        m_webDownload->disconnect(this);
        m_webDownload->abort();
    }
    if (m_mirror) {
        m_mirror->disconnect(this);
        m_mirror->cancel();
    }
    m_mirrorStep = MirrorStep::None;
    removeUpdateLock();
    // Makes app.exec() in main() return 0, so a cancelled run ends with the same exit code as a
    // normal one.
    QCoreApplication::exit(0);
}

// Creates the transfer on first use and keeps it for manifest, fallback and package, so its
// signals are connected just once. Callers set m_mirrorStep before start(), because
// mirrorFinished() has nothing else to tell the transfers apart.
MirrorTransfer &NYXUpdate::mirror()
{
    if (!m_mirror) {
        m_mirror = MirrorTransfer::create(m_user, m_password, m_server);
        connect(m_mirror.get(), &MirrorTransfer::finished, this, &NYXUpdate::mirrorFinished);
        connect(m_mirror.get(), &MirrorTransfer::bytesChanged, this, &NYXUpdate::updateProgressValue);
    }
    return *m_mirror;
}

void NYXUpdate::updateProgressValue()
{
    // Only the package moves the bar; manifest transfers leave it alone. A total of zero or less
    // means the size is not known yet and would make the division meaningless.
    if (m_mirrorStep != MirrorStep::Package || !m_mirror || m_mirror->bytesTotal() <= 0)
        return;
    // With 30 of 120 bytes done this gives 25. The doubles keep the product from overflowing and
    // the quotient from being cut to 0.
    m_progressBar->setValue(int(double(m_mirror->bytesDone()) * 100.0 / double(m_mirror->bytesTotal())));
}

void NYXUpdate::mirrorFinished(int result, const QString &error)
{
    // Stops a result that still arrives after Cancel from starting the next step.
    if (m_aborted)
        return;
    const MirrorStep step = m_mirrorStep;
    // Cleared before the result is handled, because the handlers below start new transfers and set
    // the step again; clearing it afterwards would wipe their value. A further signal without a
    // new start finds None and is ignored.
    m_mirrorStep = MirrorStep::None;
    switch (step) {
    case MirrorStep::Manifest:
        writePatchLog(QStringLiteral("Rueckgabewert bei %1 vom Server holen: %2")
                          .arg(updateManifestName())
                          .arg(result));
        // Zero means success throughout. Any other result moves on to the next source without
        // telling the user.
        if (result == 0) {
            checkVersion();
            return;
        }
        m_mirrorStep = MirrorStep::FallbackManifest;
        mirror().start(kFallbackManifest);
        return;
    case MirrorStep::FallbackManifest:
        writePatchLog(QStringLiteral("Fallback nyx5update.xml: %1").arg(result));
        if (result == 0) {
            checkVersion();
            return;
        }
        // Stays set for the rest of the run, so the package is then fetched from the web too and
        // not from the mirror that just failed.
        m_webManifest = true;
        fetchManifestFromWeb();
        return;
    case MirrorStep::Package:
        // Failures go there as well, since unzipPackage() decides whether the web is tried next.
        unzipPackage(result, error);
        return;
    case MirrorStep::None:
        return;
    }
}

// --- manifest and version decision ---------------------------------------------------------------

void NYXUpdate::start(bool hasManifestOption, const QString &manifestPath)
{
    setStatus(tr("Downloading from local mirror..."));
    const QString local = dataPath(kLocalManifest);
    if (hasManifestOption) {
        // A handed-over manifest counts only if it is a regular file with content; otherwise the
        // run falls through to the mirror as if none had been given.
        const QFileInfo given(manifestPath);
        bool usable = false;
        if (given.isFile() && given.size() > 0) {
            // If the given file already is the local manifest it is used in place. The removal in
            // the other branch would delete the very file that is to be copied.
            if (given.absoluteFilePath() == QFileInfo(local).absoluteFilePath()) {
                usable = true;
            } else {
                // QFile::copy() does not overwrite, so a manifest left from an earlier run must go
                // first or the copy fails.
                QFile::remove(local);
                usable = QFile::copy(manifestPath, local);
            }
        }
        if (usable) {
            writePatchLog(QStringLiteral("[DEBUG] Using %1 fetched by NYX5").arg(manifestPath));
            checkVersion();
            return;
        }
        writePatchLog(QStringLiteral("[WARN] %1 not usable, downloading it").arg(manifestPath));
    }

    // The transfers run beside the event loop, so the window answers (and Cancel works) meanwhile.
    m_mirrorStep = MirrorStep::Manifest;
    mirror().start(updateManifestName());
}

void NYXUpdate::fetchManifestFromWeb()
{
    writePatchLog(QStringLiteral("[DEBUG] Hole %1 vom Server").arg(updateManifestName()));
    setStatus(tr("Downloading from remote mirror..."));
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &NYXUpdate::loadServerXmlFinished);
    // Each request has its own manager, which is deleted once its reply is in. The deletion is
    // deferred, so the reply it owns is still valid in loadServerXmlFinished().
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    // The name is appended directly, so the configured folder address has to end in a slash; the
    // package address is built the same way.
    QNetworkRequest request(QUrl(m_settings.downloadFolderUrl + updateManifestName()));
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    manager->get(request);
}

void NYXUpdate::loadServerXmlFinished(QNetworkReply *reply)
{
    // Takes effect only after control is back in the event loop, so the reply can still be read
    // below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        writePatchLog(QStringLiteral("[DEBUG] XML konnte nicht vom Server geholt werden"));
        // After a failed mirror package this was the last source, so the failure is reported and
        // the client started again. Without one no update has been tried yet, and a message in the
        // window is enough.
        if (m_mirrorDownloadStarted) {
            reportDownloadFailure(QStringLiteral("web manifest: %1").arg(reply->errorString()));
            return;
        }
        m_progressBar->setValue(100);
        setErrorStatus(tr("Could not connect to the Update Server. Please check your Network connection."));
        return;
    }
    writePatchLog(QStringLiteral("[DEBUG] Datei erfolgreich geholt."));
    setStatus(tr("Xml file successfully loaded."));
    QFile file(dataPath(kLocalManifest));
    // The flush pushes buffered data to the file, so a full disk shows up here and not as a
    // cut-off manifest in checkVersion().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reply->readAll()) < 0 || !file.flush()) {
        writePatchLog(QStringLiteral("[ERROR] %1 nicht schreibbar: %2").arg(file.fileName(), file.errorString()));
        m_progressBar->setValue(100);
        setErrorStatus(tr("Could not save the update information."));
        return;
    }
    file.close();
    checkVersion();
}

ManifestValues NYXUpdate::readManifestValues(const QString &path)
{
    bool opened = false;
    ManifestValues values = NYX::readManifestValues(path, &opened);
    // A file that cannot be opened is shown but does not stop the run here: the values are
    // returned anyway and decideVersion() judges them. A missing versions.xml can thus still lead
    // to a first installation.
    if (!opened) {
        setErrorStatus(tr("Cannot open file: %1").arg(path));
        m_progressBar->setValue(100);
    }
    return values;
}

// Can run twice: first for a handed-over or mirror manifest, and again for the web manifest when
// the mirror's package failed. In that second pass m_mirrorDownloadStarted is set, and every
// outcome other than a new download is a failure of the update already begun.
void NYXUpdate::checkVersion()
{
    const ManifestValues manifest = readManifestValues(dataPath(kLocalManifest));
    const ManifestValues installed = readManifestValues(installationDir() + QStringLiteral("/versions.xml"));
    const VersionDecision decision = decideVersion(manifest, installed);
    if (decision == VersionDecision::ManifestUnusable) {
        if (m_mirrorDownloadStarted)
            reportDownloadFailure(QStringLiteral("web manifest unusable"));
        return;
    }
    m_offeredVersion = manifest.value(QStringLiteral("NYX_VERSION"));
    // Trimmed and in lower case because it is compared as plain text with fileSha256(). It is
    // replaced on each pass, so it belongs to the manifest of the package being fetched.
    m_offeredChecksum = manifest.value(QStringLiteral("DMG_CHECKSUM")).trimmed().toLower();
    // Keeps the version of the first pass. If the mirror offers 5.2.0 and the web then 5.1.9, the
    // status shows 5.1.9, but a failure is recorded for 5.2.0, the version that started this
    // update.
    if (m_firstOfferedVersion.isEmpty())
        m_firstOfferedVersion = m_offeredVersion;

    switch (decision) {
    case VersionDecision::NothingInstalled:
        writePatchLog(QStringLiteral("[DEBUG] No versions.xml found, proceeding with update"));
        startPackageDownload();
        return;
    case VersionDecision::UpToDate:
        // The mirror had offered something to install, so a web server that holds only the
        // installed version cannot deliver it; this is no success.
        if (m_mirrorDownloadStarted) {
            reportDownloadFailure(QStringLiteral("web offers the installed version, not %1").arg(m_firstOfferedVersion));
            return;
        }
        writePatchLog(QStringLiteral("[DEBUG] Der Client ist aktuell."));
        setStatus(tr("The Client is up to date."));
        m_progressBar->setValue(100);
        return;
    case VersionDecision::Download:
        writePatchLog(QStringLiteral("[DEBUG] Lade Paket herunter."));
        setStatus(m_offeredVersion.isEmpty() ? tr("Attempt to download the Package...")
                                             : tr("Attempt to download version %1...").arg(m_offeredVersion));
        startPackageDownload();
        return;
    case VersionDecision::ManifestUnusable:
        return;
    }
}

// --- package download ----------------------------------------------------------------------------

void NYXUpdate::startPackageDownload()
{
    // The package comes from the side that gave the manifest, so file and checksum belong
    // together. A handed-over manifest leaves the flag unset and leads to the mirror.
    if (m_webManifest)
        downloadFromWeb();
    else
        downloadFromLocalMirror();
}

void NYXUpdate::downloadFromLocalMirror()
{
    setStatus(m_offeredVersion.isEmpty() ? tr("Downloading from local mirror...")
                                         : tr("Downloading %1 from local mirror...").arg(m_offeredVersion));
    writePatchLog(QStringLiteral("[DEBUG] Beginne download des Paketes %1 vom localen Server").arg(setupFileName()));
    // Not reset later: from here on a failing web manifest is treated as a failed update and no
    // longer as a mere connection problem.
    m_mirrorDownloadStarted = true;
    m_mirrorStep = MirrorStep::Package;
    mirror().start(setupFileName());
}

void NYXUpdate::downloadFromWeb()
{
    // Created once and kept, because reportDownloadFailure() asks it for the number of attempts
    // and abort() has to reach it.
    if (!m_webDownload) {
        m_webDownload = new WebPackageDownload(this);
        // Lets the environment replace the pause between attempts, in milliseconds; a value that
        // is not a number gives 0.
        if (qEnvironmentVariableIsSet("NYX_UPDATER_RETRY_MS"))
            m_webDownload->setRetryDelay(qEnvironmentVariableIntValue("NYX_UPDATER_RETRY_MS"));
        connect(m_webDownload, &WebPackageDownload::logLine, this, &NYXUpdate::writePatchLog);
        connect(m_webDownload, &WebPackageDownload::progressChanged, m_progressBar, &QProgressBar::setValue);
        // An offset of at least one byte means part of the package is already there and the
        // attempt continues it, which only changes the wording.
        connect(m_webDownload, &WebPackageDownload::attemptStarted, this, [this](int, qint64 offset) {
            if (m_offeredVersion.isEmpty())
                setStatus(tr("Trying to download from remote mirror"));
            else if (offset < 1)
                setStatus(tr("Downloading %1 from remote mirror...").arg(m_offeredVersion));
            else
                setStatus(tr("Resuming download of %1 from remote mirror...").arg(m_offeredVersion));
        });
        connect(m_webDownload, &WebPackageDownload::retryScheduled, this, [this](int next) {
            setStatus(tr("Download interrupted — retrying (%1/%2)...").arg(next).arg(WebPackageDownload::maxAttempts));
        });
        // Passes 0, so a finished web download takes the same path through the checks as a mirror
        // package that arrived.
        connect(m_webDownload, &WebPackageDownload::completed, this, [this] { unzipPackage(0, {}); });
        connect(m_webDownload, &WebPackageDownload::failed, this, &NYXUpdate::reportDownloadFailure);
    }
    m_webDownload->start(QUrl(m_settings.downloadFolderUrl + setupFileName()), dataPath(setupFileName()));
}

void NYXUpdate::reportDownloadFailure(const QString &detail)
{
    // The download may not exist yet when the web manifest was what failed, hence this test and
    // the 0 attempts in the report below.
    if (m_webDownload)
        m_webDownload->abort();
    writePatchLog(QStringLiteral("[ERROR] Download des Paketes %1 endgueltig fehlgeschlagen - %2").arg(setupFileName(), detail));
    // Removes whatever part of the package has arrived, so that no incomplete setup stays behind.
    QFile::remove(dataPath(setupFileName()));
    reportIncident(QStringLiteral("updatefail"),
                   QStringLiteral("NYX5 UPDATE FAILURE\nstage  : package download (web)\nreason : could not download the "
                                  "package completely\naction : kept the current working version\n") +
                       QStringLiteral("package: %1\nattempts: %2\ndetail : %3\nclient : %4\n")
                           .arg(setupFileName())
                           .arg(m_webDownload ? m_webDownload->attempts() : 0)
                           .arg(detail, kClientVersion));
    failUpdate(tr("The update could not be downloaded completely."));
}

// --- checks and installation ---------------------------------------------------------------------

void NYXUpdate::unzipPackage(int mirrorResult, const QString &mirrorError)
{
    // True at most once in a run, since the flag is set here and stays set. The web manifest is
    // fetched first, not just the package, because the web may offer another version with another
    // checksum.
    if (!m_webManifest && mirrorResult != 0) {
        writePatchLog(QStringLiteral("[ERROR] Failed to download archive from %1: %2 - trying the web server").arg(m_server, mirrorError));
        m_webManifest = true;
        fetchManifestFromWeb();
        return;
    }
    const QString setup = dataPath(setupFileName());
    // A transfer can report success and the file still be gone, for instance when a virus scanner
    // has taken it away.
    if (!QFileInfo::exists(setup)) {
        writePatchLog(QStringLiteral("[ERROR] Installer not found after download: %1").arg(setup));
        reportIncident(QStringLiteral("updatefail"),
                       QStringLiteral("NYX5 UPDATE FAILURE\nstage  : pre-install verify\nreason : downloaded installer is missing "
                                      "(removed by antivirus?)\naction : kept the current working version\nsetup  : %1\n")
                           .arg(setup));
        failUpdate(tr("The downloaded update is missing."));
        return;
    }
    setStatus(tr("Installing update..."));
    m_progressBar->setValue(50);
    // From here on the run can no longer be cancelled with the button. This matters because the
    // wait in the signature loop handles events, and a click there would call abort() in the
    // middle of this method.
    m_actionButton->setEnabled(false);

    // The manifest's checksum pins the very file that was offered; without one only the signature speaks.
    if (m_offeredChecksum.isEmpty()) {
        writePatchLog(QStringLiteral("[WARN] manifest names no DMG_CHECKSUM - %1 is checked by its signature only").arg(setupFileName()));
    } else if (fileSha256(setup) != m_offeredChecksum) {
        // A mismatch is final and not tried again. The signature is not even looked at, which is
        // why the report carries two zero codes.
        writePatchLog(QStringLiteral("[ERROR] %1 does not match DMG_CHECKSUM of the manifest").arg(setupFileName()));
        rejectInstaller(false, QStringLiteral("reason : downloaded installer does not match the checksum of the manifest\n"),
                        QStringLiteral("trust  : 0x%1\nlasterr: 0x%2\n").arg(hex8(0), hex8(0)));
        return;
    }

    SignatureCheck check;
    for (int attempt = 1; attempt <= kSignatureAttempts; ++attempt) {
        check = checkInstallerSignature(setup, m_settings.installerPublisher, m_settings.installerTrustFile);
        writePatchLog(QStringLiteral("[DEBUG] Installer signature check %1/%2: result=%3 WinVerifyTrust=0x%4 GetLastError=0x%5 size=%6")
                          .arg(attempt)
                          .arg(kSignatureAttempts)
                          .arg(int(check.result))
                          .arg(hex8(check.verifierStatus), hex8(check.lastError))
                          .arg(QFileInfo(setup).size()));
        // Only an unreadable file is worth another try; any other result ends the loop at once.
        // The last attempt leaves before the wait, so seven checks have six pauses of 5 seconds
        // between them, about 30 seconds in all.
        if (check.result != SignatureCheckResult::Unreadable || attempt == kSignatureAttempts)
            break;
        setStatus(tr("Waiting for the downloaded update to become readable..."));
        processEventsFor(kUnreadableWaitMs);
    }
    // The only way into install(); a file still unreadable after the last attempt is rejected like
    // one with a bad signature.
    if (check.result == SignatureCheckResult::Verified) {
        install();
        return;
    }
    // Separates a file that could not be checked from one that was checked and failed, so report
    // and message name the right cause.
    const bool unreadable = check.result == SignatureCheckResult::Unreadable;
    rejectInstaller(unreadable,
                    unreadable ? QStringLiteral("reason : downloaded installer could not be read for the signature check (locked by antivirus?)\n")
                               : QStringLiteral("reason : downloaded installer failed Authenticode integrity check (corrupt / partial download)\n"),
                    QStringLiteral("trust  : 0x%1\nlasterr: 0x%2\n").arg(hex8(check.verifierStatus), hex8(check.lastError)));
}

// Logs, reports and then ends the run through failUpdate(). The reason line and the codes are
// pasted into the report as they are, so each must bring its own line break.
void NYXUpdate::rejectInstaller(bool unreadable, const QString &reasonLine, const QString &codes)
{
    const QString setup = dataPath(setupFileName());
    writePatchLog(unreadable ? QStringLiteral("[ERROR] Downloaded installer stayed unreadable (locked by antivirus?) -> NOT running it")
                             : QStringLiteral("[ERROR] Downloaded installer failed integrity check (corrupt/partial) -> NOT running it"));
    reportIncident(QStringLiteral("updatefail"),
                   QStringLiteral("NYX5 UPDATE FAILURE\nstage  : pre-install verify\n") + reasonLine +
                       QStringLiteral("action : kept the current working version\nsetup  : %1\npsize  : %2\n")
                           .arg(setup)
                           .arg(QFileInfo(setup).size()) +
                       codes);
    failUpdate(unreadable ? tr("The downloaded update could not be checked (the file is locked, possibly by an antivirus program).")
                          : tr("The update download was incomplete or damaged."));
}

void NYXUpdate::install()
{
    // The lock goes before the snapshot: a setup may start the client at its end, and a client refuses to
    // start while the lock names a live process.
    removeUpdateLock();
    writePatchLog(QStringLiteral("[BACKUP] Snapshotting current install before update..."));
    const QString snapshot = snapshotDir();
    // The marker goes before the folder is touched and comes back only after a full copy. If the
    // program dies in between, no marker stands beside a half-deleted or half-written snapshot.
    QFile::remove(snapshotMarkerPath());
    QDir(snapshot).removeRecursively();
    // The old snapshot is gone, so a plain copy makes the mirror; restores compare by content. A copy
    // still running after the time limit is ended; the installation goes on in any case.
    const int rc = QFileInfo::exists(snapshot) ? -1 : Platform::copyFolder(installationDir(), snapshot, kSnapshotTimeoutMs);
    writePatchLog(QStringLiteral("[BACKUP] snapshot done (rc=%1)").arg(rc));
    // The copy must have returned 0 and the marker must have been written. The -1 stands for an
    // old snapshot that could not be removed; copying over it could mix files of two versions.
    if (rc != 0 || !writeMarker(snapshotMarkerPath(), kClientVersion)) {
        // Without the marker the watchdog restores nothing; a partial copy is no snapshot.
        QFile::remove(snapshotMarkerPath());
        if (QFileInfo(snapshot).isDir())
            QDir(snapshot).removeRecursively();
        writePatchLog(QStringLiteral("[WARN] No complete snapshot of %1 - a failed installation cannot be rolled back")
                          .arg(installationDir()));
    }

    writePatchLog(QStringLiteral("[DEBUG] Killing any leftover NYX5 before install (file-lock guard)"));
    // Comes after the snapshot and right before the setup, so no running client keeps files of the
    // installation in use while they are replaced.
    Platform::endInstallationProcesses(clientProgramPath());

    using Platform::shellQuoted;
    const QString setup = dataPath(setupFileName());
    // Both transfers write the setup as a plain file; it runs itself, so it becomes executable, for its
    // owner only, now that its checksum and signature have passed.
    if (!QFile::setPermissions(setup,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        writePatchLog(QStringLiteral("[WARN] %1 could not be made executable").arg(setup));
    // A configured command gets the setup as its first argument; otherwise the setup is run
    // itself. Paths are quoted so that spaces survive the shell, while the switches stay unquoted
    // so that the shell splits them.
    const QString runSetup = m_settings.installerCommand.isEmpty()
                                 ? shellQuoted(setup) + QLatin1Char(' ') + kSetupSwitches
                                 : shellQuoted(m_settings.installerCommand) + QLatin1Char(' ') + shellQuoted(setup) +
                                       QLatin1Char(' ') + kSetupSwitches;
    // The same version failUpdate() records, so both ways of failing mark the update that was
    // first offered.
    const QString version = m_firstOfferedVersion.trimmed();
    const QString lock = shellQuoted(updateLockPath());
    // The watchdog does not take the lock again: a client the setup starts must find none. Only a failed
    // installation removes a lock, after its rollback, as the run that failed would have.
    const QString patchLogPath = shellQuoted(m_patchLog.filePath());
    // The shell waits for the setup and keeps its exit code; on 0 nothing more happens. Otherwise
    // it logs the code, notes the version to skip if one is known, restores if the marker exists,
    // removes the lock and only then starts the client, so that the old files are back by that
    // time. The slashes after both rsync folders copy the contents instead of nesting one folder
    // in the other, and --delete drops files the failed setup added. Each literal fills its own
    // place markers before the parts are joined.
    const QString script =
        runSetup + QStringLiteral(" </dev/null >/dev/null 2>&1; rc=$?; ") + QStringLiteral("if [ $rc -ne 0 ]; then ") +
        QStringLiteral("if [ -f %1 ]; then printf '%s\\r\\n' \"[ERROR] Installer exited with code $rc - restoring the "
                       "previous version\" >> %2; else printf '%s\\r\\n' \"[ERROR] Installer exited with code $rc - no "
                       "snapshot to restore\" >> %2; fi; ")
            .arg(shellQuoted(snapshotMarkerPath()), patchLogPath) +
        (version.isEmpty()
             ? QString()
             : QStringLiteral("printf %s %1 > %2; ")
                   .arg(shellQuoted(version), shellQuoted(dataPath(QStringLiteral("update_skip_version"))))) +
        QStringLiteral("[ -f %1 ] && rsync -a --delete --checksum %2/ %3/; ")
            .arg(shellQuoted(snapshotMarkerPath()), shellQuoted(snapshot), shellQuoted(installationDir())) +
        QStringLiteral("rm -f %1; %2 </dev/null >/dev/null 2>&1 & ")
            .arg(lock, shellQuoted(clientProgramPath())) +
        QStringLiteral("fi");
    writePatchLog(QStringLiteral("[DEBUG] Launching installer under watchdog: %1").arg(setup));
    // Tells only whether the shell was started. How the setup ended is known to the script alone,
    // as this program has left by then.
    const bool watchdog = Platform::startDetachedShell(script);
    writePatchLog(QStringLiteral("[DEBUG] Watchdog+installer launch ok=%1").arg(watchdog ? 1 : 0));
    if (!watchdog) {
        writePatchLog(QStringLiteral("[WARN] Watchdog could not start - falling back to a DIRECT installer launch (no mid-install-abort rollback on this machine)"));
        // No shell takes part here, so the switches are passed as a list, and nothing waits for
        // the exit code to roll back.
        const bool direct = QProcess::startDetached(setup, QString(kSetupSwitches).split(QLatin1Char(' ')));
        // Saved at once, because the log entry that follows can change errno.
        const int error = errno;
        writePatchLog(QStringLiteral("[DEBUG] Direct installer launch ok=%1").arg(direct ? 1 : 0));
        if (!direct) {
            const QFileInfo info(setup);
            QString detail = QStringLiteral("stage   : installer launch (watchdog=failed, fallback=failed)\nsetup   : %1\nexists  : %2\nsize    : %3\nwinerr  : %4\n")
                                 .arg(setup, info.exists() ? QStringLiteral("yes") : QStringLiteral("NO"))
                                 .arg(info.size())
                                 .arg(error);
            if (const char *text = std::strerror(error); text && *text)
                detail += QStringLiteral("winerrtx: %1\n").arg(QString::fromLocal8Bit(text).trimmed());
            // An effective user id of 0 is root, which the report calls elevated.
            detail += QStringLiteral("motw    : none\nelevated: %1\nclient  : %2\nos      : %3\n")
                          .arg(geteuid() == 0 ? QStringLiteral("yes") : QStringLiteral("no"), kClientVersion, QSysInfo::prettyProductName());
            writePatchLog(QStringLiteral("[ERROR] installer launch FAILED:\n") + detail);
            reportIncident(QStringLiteral("updatefail"),
                           QStringLiteral("NYX5 UPDATE FAILURE\nreason : could not start the installer (both watchdog and direct launch)\n") + detail);
            setErrorStatus(tr("Could not start the installer. Please run the update manually."));
            m_progressBar->setValue(100);
            // Returns to the event loop so that the error stays on screen; the exit below is for a
            // setup that was started.
            return;
        }
    }
    m_progressBar->setValue(100);
    // Lets the full bar be painted, since the event loop does not get control again.
    QCoreApplication::processEvents();
    // Ends the process without going back to app.exec(), so the lock removal that main() ties to
    // aboutToQuit does not run. That is why this method removes the lock itself at its start.
    std::exit(0);
}

void NYXUpdate::failUpdate(const QString &message)
{
    const QString version = m_firstOfferedVersion.trimmed();
    // The outcome tells whether this version is now skipped at login and may bring a log entry; an
    // empty entry is not written.
    const FailedVersionMarkers::Outcome outcome = FailedVersionMarkers(writableTmpDir()).recordFailure(version);
    if (!outcome.logEntry.isEmpty())
        writePatchLog(outcome.logEntry);
    // Must come before the start below, because a client refuses to run while the lock names a
    // live process, and this one lives on until its window is closed.
    removeUpdateLock();
    // Detached, so the client keeps running when this window is closed.
    const bool started = QProcess::startDetached(clientProgramPath(), {});
    writePatchLog(QStringLiteral("[DEBUG] Restart current NYX5 after failed update: %1 (ok=%2)").arg(clientProgramPath()).arg(started ? 1 : 0));

    QString text = message + QLatin1Char(' ') +
                   (started ? tr("NYX5 has been started again with your current version.")
                            : tr("Your current version is unchanged; please start NYX5 again."));
    // Three endings are possible: a skipped version is named together with the way to try it
    // again, a version not skipped is announced for the next login, and without a known version
    // neither sentence is added.
    if (outcome.skipped)
        text += QLatin1Char(' ') +
                tr("Version %1 is skipped at login until a newer version is available; ").arg(version) +
                QStringLiteral("\"%1\"").arg(tr("Search for Update")) + tr(" tries it again.");
    else if (!version.isEmpty())
        text += QLatin1Char(' ') + tr("The update will be tried again at the next login.");
    setErrorStatus(text);
    m_progressBar->setValue(100);
    // unzipPackage() may have disabled the button, and without this the window would offer no
    // button to leave it.
    m_actionButton->setEnabled(true);
    m_actionButton->setText(tr("&Close"));
}
