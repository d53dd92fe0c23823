/*
 * Joins the login panel's update interface to the download manager. install registers the
 * callbacks, so it has to run before the panel creates its first check. A check then copies the
 * manifest source, has the manager prepared, starts the search and passes the manager's result on
 * as its own signal. The callbacks look up the main window and the splash window when they run,
 * because either may be absent by then.
 */
#include "shell/login/downloadmanagercheck.h"

#include "assist/splash/splashscreen.h"
#include "core/incident/statisticpost.h"
#include "core/update/scpconnector.h"
#include "core/update/updatemanifest.h"
#include "protocol/seams/userstatistic.h"
#include "protocol/ssh/updatemanifestfetcher.h"
#include "shell/login/loginform.h"
#include "shell/login/updatedialogs.h"
#include "shell/mainframe/mainframe.h"
#include "update/downloadmanager.h"
#include "update/masterupdate.h"
#include "update/unattendedupdatecheck.h"

DownloadManagerCheck::DownloadManagerCheck(bool interactive, QObject *parent)
    : StartupUpdateCheck(interactive, parent)
    , m_manager(new NYX::DownloadManager(interactive, this))
{
    // Signal is joined to signal, so the result goes on unchanged. The manager is a child of this
    // check and is deleted with it.
    connect(m_manager, &NYX::DownloadManager::checkFinished, this, &StartupUpdateCheck::checkFinished);
}

void DownloadManagerCheck::searchForUpdate()
{
    // Copied here and not in the constructor, because LoginForm sets the source only after it has
    // created the check.
    m_manager->loginManifestSource = loginManifestSource;
    NYX::UnattendedUpdateCheck::prepare(*m_manager);
    m_manager->searchForUpdate();
}

namespace {

// The login panel's fields, the update boxes, progress on the splash window and the orderly end after a
// hand-over.
void prepareCheck(NYX::DownloadManager &manager)
{
    // Credentials are passed only while the login panel is the central widget; otherwise the
    // manager's credentials are left as they are.
    MainFrame *frame = MainFrame::instance();
    if (auto *login = frame ? qobject_cast<LoginForm *>(frame->centralWidget()) : nullptr)
        manager.setCredentials({login->user(), login->password(), login->server()});
    manager.setBoxes(std::make_shared<UpdateDialogs>());
    manager.setSplash([](const QString &text) {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->showMessage(text);
    });
    manager.setClientEnd([] {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->close();
        if (MainFrame *main = MainFrame::instance())
            main->endAfterUpdateHandOver();
    });
}

} // namespace

void DownloadManagerCheck::install()
{
    NYX::UnattendedUpdateCheck::setPreparation(&prepareCheck);
    // The factory gives no parent, so whoever creates a check must delete it; LoginForm does so
    // when checkFinished arrives.
    StartupUpdateCheck::setFactory([](bool interactive) { return new DownloadManagerCheck(interactive); });
    NYX::setUpdateManifestFetcher([](ssh_session session, const QString &user, const QString &password,
                                     const QString &host) {
        NYX::ScpConnector scp(user, password, host, NYX::updateManifestName());
        NYX::UpdateManifestFetch fetch;
        fetch.ok = scp.download(session, QStringLiteral("nyx5update.xml"));
        // If no file was opened, the name asked for is reported instead, so an error still has a
        // file name to show.
        fetch.fileName = scp.openedName().isEmpty() ? scp.fileName() : scp.openedName();
        fetch.errorText = scp.errorText();
        return fetch;
    });
    StartupUpdateCheck::setLegacyUpdate([] { (new NYX::MasterUpdate)->run(); });
    UserStatistic::setSender([](const UserStatistic &record) {
        NYX::StatisticPost::send({record.connectionType(), record.user(), record.host()});
    });
}
