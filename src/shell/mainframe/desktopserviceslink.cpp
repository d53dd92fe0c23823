#include "shell/mainframe/desktopserviceslink.h"

#include "protocol/seams/desktopservices.h"
#include "screen/screenhandler.h"
#include "shell/mainframe/mainframehooks.h"
#include "windows/hosting/hostingwindow.h"

namespace NYX {

void installDesktopServices()
{
    DesktopServices::setSaveHostingWindows([] { HostingWindow::saveAll(); });
    DesktopServices::setAnchorToasts([](QObject *controller) {
        auto *screenHandler = qobject_cast<ScreenHandler *>(controller);
        if (QWidget *form = screenHandler ? screenHandler->currForm() : nullptr)
            MainFrameHooks::setToastAnchor(form);
    });
}

} // namespace NYX
