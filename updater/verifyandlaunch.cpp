/*
 * Checks the installed program files and picks one of three endings: start the client, roll back
 * to the snapshot, or tell the user to reinstall. The verification result decides the first split,
 * and a completed snapshot decides the second. Both failure endings share the same facts, damage
 * report and skip marker, which are prepared before the split. Message boxes are shown on failure,
 * so a QApplication must exist before the call.
 */
#include "verifyandlaunch.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/detachedshell.h"
#include "core/update/installationverify.h"
#include "core/update/updatelock.h"
#include "core/update/versionsxml.h"
#include "core/updater/failedversionmarkers.h"
#include "core/updater/postupdatecheck.h"
#include "core/updater/updatersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStorageInfo>
#include <QSysInfo>

#include <unistd.h>

using namespace NYX;

namespace {

const QLatin1String kLogName("update.log");
constexpr qint64 kMegabyte = 1048576;
// A pause before the copy, so this program has ended before its own file is put back.
constexpr int kRollbackPauseSeconds = 2;

// The snapshot and its marker lie beside the installation, not in it, so the mirroring copy with
// --delete cannot remove its own source. For "/opt/app" this gives "/opt".
QString parentFolder()
{
    return QFileInfo(installationDir()).absolutePath();
}

} // namespace

int runVerifyAndLaunch()
{
    const QString installation = installationDir();
    const QString client = installation + QStringLiteral("/NYX5");
    const QString repairMarker = writableTmpDir() + QStringLiteral("/verify_repair_attempted");
    const QString snapshot = parentFolder() + QStringLiteral("/NYX5_BACKUP");
    const QString snapshotMarker = parentFolder() + QStringLiteral("/NYX5_BACKUP.complete");

    const VerifyResult check = verifyInstallation();
    // A verification that reports an error counts as "manifest absent" and is never critical, so
    // such a run starts the client.
    const bool manifestPresent = check.error.isEmpty();
    const bool critical = manifestPresent && PostUpdateCheck::isCritical(check.missing, check.mismatched);
    // The result can read FAIL while critical reads no: damage that isCritical() does not count is
    // logged but does not stop the start.
    writeDiagnosticLog(kLogName, QStringLiteral("[VERIFY] post-update files=%1 missing=%2 mismatched=%3 manifest=%4 critical=%5 result=%6")
                                     .arg(check.filesChecked)
                                     .arg(check.missing.size())
                                     .arg(check.mismatched.size())
                                     .arg(manifestPresent ? QStringLiteral("yes") : QStringLiteral("absent"),
                                          critical ? QStringLiteral("yes") : QStringLiteral("no"),
                                          check.intact() ? QStringLiteral("OK") : QStringLiteral("FAIL")));
    if (!critical) {
        QFile::remove(repairMarker);
        // The marker goes before the folder, so a removal cut short cannot leave a partial
        // snapshot that still counts as complete.
        QFile::remove(snapshotMarker);
        QDir(snapshot).removeRecursively();
        removeUpdateLock();
        QProcess::startDetached(client, {});
        return 0;
    }

    PostUpdateCheck::ReportFacts facts;
    facts.version = PostUpdateCheck::installedVersion(installation);
    facts.filesChecked = check.filesChecked;
    facts.missing = check.missing;
    facts.mismatched = check.mismatched;
    facts.installationFolder = installation;
    // Whole megabytes, rounded down: 1572864 free bytes are reported as 1.
    facts.freeMegabytes = QStorageInfo(installation).bytesAvailable() / kMegabyte;
    facts.elevated = geteuid() == 0 ? QStringLiteral("yes") : QStringLiteral("no");
    facts.operatingSystem = QSysInfo::prettyProductName() + QStringLiteral(" | ") + QSysInfo::currentCpuArchitecture();
    const QString report = PostUpdateCheck::damageReport(facts);
    const QString shownVersion = facts.version.isEmpty() ? QStringLiteral("(unknown)") : facts.version;
    // Written before the snapshot is looked for, so both failure endings leave it. An unknown
    // version writes no marker, since there is nothing to name.
    if (!facts.version.isEmpty())
        writeMarker(writableTmpDir() + QStringLiteral("/update_skip_version"), facts.version);

    // Only a snapshot whose copy completed is put back.
    const bool snapshotPresent = QFile::exists(snapshotMarker) && QFile::exists(snapshot + QStringLiteral("/NYX5"));
    if (snapshotPresent) {
        writeDiagnosticLog(kLogName, QStringLiteral("[VERIFY] critical failure - rolling back to snapshot; skip-marker=%1").arg(shownVersion));
        reportIncident(QStringLiteral("updatefail"),
                       QStringLiteral("NYX5 UPDATE FAILURE\nstage  : verify-and-launch\nreason : critical files missing/mismatched "
                                      "after install\naction : rolled back to previous working version\n") + report);
        QFile::remove(repairMarker);
        // Released before the message box, which blocks until the user closes it.
        removeUpdateLock();
        QMessageBox::warning(nullptr, QStringLiteral("NYX5"),
                             QObject::tr("The update could not be completed and has been rolled back. Your previous working "
                                         "version of NYX5 will start now."));
        using Platform::shellQuoted;
        // The three paths go in through one arg() call, so a "%3" inside a folder name is not
        // replaced in turn. The slash after the snapshot copies its contents, not the folder
        // itself; --delete drops files the snapshot lacks, and --checksum compares contents even
        // where size and time agree. The semicolons start the client whatever rsync returns. The
        // snapshot and its marker stay in place.
        Platform::startDetachedShell(QStringLiteral("sleep %1; rsync -a --delete --checksum %2/ %3/ >/dev/null 2>&1; exec %4 </dev/null >/dev/null 2>&1")
                                         .arg(kRollbackPauseSeconds)
                                         .arg(shellQuoted(snapshot), shellQuoted(installation), shellQuoted(client)));
        return 0;
    }

    writeDiagnosticLog(kLogName, QStringLiteral("[VERIFY] critical failure - NO snapshot to restore; skip-marker=%1").arg(shownVersion));
    reportIncident(QStringLiteral("updatefail"),
                   QStringLiteral("NYX5 UPDATE FAILURE\nstage  : verify-and-launch\nreason : critical files missing/mismatched "
                                  "after install\naction : NO snapshot to restore - manual reinstall required\n") + report);
    QFile::remove(repairMarker);
    removeUpdateLock();
    QMessageBox::warning(nullptr, QStringLiteral("NYX5"),
                         QObject::tr("NYX5 could not be updated and no backup was available to restore. Please reinstall NYX5 from ") +
                             UpdaterSettings::load(installation).downloadPageUrl + QObject::tr(", or contact support."));
    // The only nonzero exit code; here no client is started.
    return 1;
}
