#include "shell/startup/startuphooks.h"

#include "assist/helpchat/hilfechatclient.h"
#include "dashboard/settings/dashboardsettings.h"
#include "documents/browser/helpbaseurl.h"
#include "windows/containers/containermanager.h"

#include <QDebug>
#include <QSettings>

namespace NYX::StartupHooks {

namespace {

const QLatin1StringView kMdiKey("ui/mdiEnabled");

} // namespace

void migrateDashboardSettings()
{
    DashboardSettings::migrate();
}

void checkHelpChatStatus()
{
    // Before a login there is no forward and nothing is sent; the client then probes each new forward.
    HilfeChatClient::checkStatus();
    // The browser styles the help service's pages like local ones.
    NYX::HelpBaseUrl::setSource(&HilfeChatClient::baseUrl);
}

void applyMdiFirstRunDefault()
{
    const bool stored = QSettings().contains(kMdiKey);
    ContainerManager *manager = ContainerManager::instance();
    if (stored) {
        qDebug() << "NYX5 MDI mode from settings:" << manager->isMdiEnabled();
        return;
    }
    manager->setMdiEnabled(true);
    qDebug() << "NYX5 MDI mode enabled (first-run default)";
}

} // namespace NYX::StartupHooks
