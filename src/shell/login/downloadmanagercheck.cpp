#include "shell/login/downloadmanagercheck.h"

#include "assist/splash/splashscreen.h"
#include "core/incident/statisticpost.h"
#include "core/update/scpconnector.h"
#include "core/update/updatemanifest.h"
#include "protocol/seams/userstatistic.h"
#include "protocol/ssh/updatemanifestfetcher.h"
#include "shell/login/loginform.h"
#include "shell/mainframe/mainframe.h"
#include "update/downloadmanager.h"
#include "update/masterupdate.h"

DownloadManagerCheck::DownloadManagerCheck(bool interactive, QObject *parent)
    : StartupUpdateCheck(interactive, parent)
    , m_manager(new NYX::DownloadManager(interactive, this))
{
    connect(m_manager, &NYX::DownloadManager::checkFinished, this, &StartupUpdateCheck::checkFinished);
}

void DownloadManagerCheck::searchForUpdate()
{
    m_manager->loginManifestSource = loginManifestSource;
    MainFrame *frame = MainFrame::instance();
    if (auto *login = frame ? qobject_cast<LoginForm *>(frame->centralWidget()) : nullptr)
        m_manager->setCredentials({login->user(), login->password(), login->server()});
    m_manager->setSplash([](const QString &text) {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->showMessage(text);
    });
    m_manager->setClientEnd([] {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->close();
        if (MainFrame *main = MainFrame::instance())
            main->endAfterUpdateHandOver();
    });
    m_manager->searchForUpdate();
}

void DownloadManagerCheck::install()
{
    StartupUpdateCheck::setFactory([](bool interactive) { return new DownloadManagerCheck(interactive); });
    NYX::setUpdateManifestFetcher([](ssh_session session, const QString &user, const QString &password,
                                     const QString &host) {
        NYX::ScpConnector scp(user, password, host, NYX::updateManifestName());
        NYX::UpdateManifestFetch fetch;
        fetch.ok = scp.download(session, QStringLiteral("nyx5update.xml"));
        fetch.fileName = scp.openedName().isEmpty() ? scp.fileName() : scp.openedName();
        fetch.errorText = scp.errorText();
        return fetch;
    });
    StartupUpdateCheck::setLegacyUpdate([] { (new NYX::MasterUpdate)->run(); });
    UserStatistic::setSender([](const UserStatistic &record) {
        NYX::StatisticPost::send({record.connectionType(), record.user(), record.host()});
    });
}
