/*
 * Registers this client's windows, toasts, field help, search records and VPN installer as
 * callbacks, so that the protocol layer can ask for them without knowing their classes.
 */
#include "shell/mainframe/desktopserviceslink.h"

#include "assist/fieldhelp/fieldhelpmanager.h"
#include "assist/fieldhelp/fieldhelpwidget.h"
#include "assist/search/universalsearch.h"
#include "protocol/seams/desktopservices.h"
#include "screen/screenhandler.h"
#include "shell/mainframe/mainframehooks.h"
#include "shell/vpn/netbirdinstaller.h"
#include "shell/vpn/vpnsetupconfirmation.h"
#include "windows/hosting/hostingwindow.h"

namespace NYX {

void installDesktopServices()
{
    DesktopServices::setSaveHostingWindows([] { HostingWindow::saveAll(); });
    DesktopServices::setAnchorToasts([](QObject *controller) {
        // The cast gives null for a null controller or one of another type, and a handler may have
        // no current form; in these cases the toast anchor stays as it was.
        auto *screenHandler = qobject_cast<ScreenHandler *>(controller);
        if (QWidget *form = screenHandler ? screenHandler->currForm() : nullptr)
            MainFrameHooks::setToastAnchor(form);
    });
    DesktopServices::setShowFieldHelp(
        [](const QString &title, const QString &text) { FieldHelpManager::instance()->showHelp(title, text); });
    DesktopServices::setAddRecentRecord(&UniversalSearch::addRecentRecord);
    NetBirdInstaller::setConfirmation(&VpnSetupConfirmation::ask);
    DesktopServices::setEnsureVpnAgent(&NetBirdInstaller::ensureAgent);
}

} // namespace NYX
