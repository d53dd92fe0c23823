/*
 * Walks through one operation: end the running tool, write its configuration, find the program,
 * then start it or offer the download. The configuration is written before the program is looked
 * for, so it can already be in place when the user installs the tool afterwards. Trouble with the
 * configuration is only logged and does not stop the start, while a missing program or a failed
 * start is shown to the user.
 */
#include "shell/support/remotesupporttool.h"

#include "core/incident/deploymentsettings.h"
#include "core/platform/desktopopener.h"
#include "core/platform/ownprocesses.h"
#include "core/settings/localsettings.h"
#include "shell/support/remotesupportconfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

const QString toolFolder = QStringLiteral("Fernwartung");
const QString unsetSetting = QStringLiteral("-1");

QString tr(const char *text)
{
    return QCoreApplication::translate("RemoteSupportTool", text);
}

void logConfigFailure(const QString &reason)
{
    std::fprintf(stderr, "QuickSupport: RustDesk auto-config failed: %s\n", reason.toUtf8().constData());
    std::fflush(stderr);
}

bool isProgramFile(const QString &path)
{
    // A folder can carry the executable bit too, so both tests are needed.
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

// Points the tool at the maker's server; without a configured server the tool keeps its own settings.
void configure()
{
    const NYX::DeploymentSettings settings = NYX::DeploymentSettings::load();
    const QString server = settings.remoteSupportServer();
    const QString key = settings.remoteSupportKey();
    // Both values are needed: with one of them missing nothing is written, and the tool is still
    // started afterwards.
    if (server.isEmpty() || key.isEmpty()) {
        logConfigFailure(QStringLiteral("no remote-support server configured"));
        return;
    }
    // Tested before writing because the options are quoted without escaping; a quote inside a
    // value would break the file.
    if (!RemoteSupportConfig::isUsableValue(server) || !RemoteSupportConfig::isUsableValue(key)) {
        logConfigFailure(QStringLiteral("remote-support server or key not usable in the configuration"));
        return;
    }
    QString error;
    if (!RemoteSupportConfig::configureRemoteSupportTool(
            RemoteSupportConfig::remoteSupportOptions(server, key), &error))
        logConfigFailure(error);
}

void offerDownload(QWidget *parent)
{
    const auto answer = QMessageBox::warning(
        parent, tr("QuickSupport"),
        tr("RustDesk was not found on this system.\n\nWould you like to download it now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    const QString page = NYX::DeploymentSettings::load().remoteSupportDownloadUrl();
    if (page.isEmpty()) {
        qWarning().noquote() << "QuickSupport: no download page of RustDesk configured, nothing opened";
        return;
    }
    if (!NYX::Platform::systemDesktopOpener().openUrl(QUrl(page)))
        qWarning().noquote() << "QuickSupport: the download page could not be opened:" << page;
}

} // namespace

QStringList RemoteSupportTool::candidatePrograms()
{
    QStringList candidates;
    const QString installDir = NYX::readLocalSetting(QString(), QStringLiteral("nyxInstallDir"));
    if (!installDir.isEmpty() && installDir != unsetSetting) {
        // For "/opt/nyx" this goes up to "/opt" and into "/opt/Fernwartung". Entering a folder
        // that does not exist fails, and the place is then left out.
        QDir folder(installDir);
        if (folder.cdUp() && folder.cd(toolFolder))
            candidates << folder.absoluteFilePath(QString::fromLatin1(programName));
    }
    const QString inPath = QStandardPaths::findExecutable(QString::fromLatin1(programName));
    if (!inPath.isEmpty())
        candidates << inPath;
    return candidates;
}

void RemoteSupportTool::stopRemoteSupportTool()
{
    NYX::Platform::endOwnProcessesNamed(QString::fromLatin1(programName), stopGraceMs);
}

void RemoteSupportTool::open(QWidget *parent)
{
    stopRemoteSupportTool();
    configure();

    QString program;
    for (const QString &candidate : candidatePrograms()) {
        // The path beside the installation is only put together, so the file may be missing; then
        // the search path gets its turn.
        if (isProgramFile(candidate)) {
            program = candidate;
            break;
        }
    }
    if (program.isEmpty()) {
        offerDownload(parent);
        return;
    }
    qDebug() << "Starting RustDesk:" << program << QStringList();
    // Detached, so the tool keeps running when this client ends.
    if (!QProcess::startDetached(program, {}))
        QMessageBox::warning(parent, tr("QuickSupport"), tr("RustDesk could not be started."),
                             QMessageBox::Ok);
}
