#include "windows/placement/programwindowplacement.h"

#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "windows/containers/mdimodequery.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/placement/hostingroute.h"
#include "windows/placement/runlinking.h"
#include "windows/placement/windowactivation.h"

ProgramWindowPlacement &ProgramWindowPlacement::instance()
{
    static ProgramWindowPlacement placement;
    return placement;
}

void ProgramWindowPlacement::placeForm(QWidget *form, QObject *controller, bool maximised)
{
    auto *fglForm = qobject_cast<FglForm *>(form);
    auto *handler = qobject_cast<ScreenHandler *>(controller);
    if (!fglForm || !handler) {
        TopLevelPlacement::placeForm(form, controller, maximised);
        return;
    }
    const bool mdi = mdiModeEnabled();
    const QString moduleContext = handler->moduleContext();
    // The placement mode is set before the first size: it decides the key and the sizing rules.
    if (!mdi) {
        fglForm->setTabHosted(true);
    } else if (!moduleContext.isEmpty()) {
        fglForm->setInContainer(true);
        fglForm->setContainerContextId(moduleContext);
    }
    NYX::RunLinking::setupTransientParentForRun(fglForm, handler);
    // The first size belongs to the first arming; a form displayed before it waits for it.
    if (!fglForm->firstArming)
        fglForm->restoreWindowSize();
    if (!mdi) {
        NYX::HostingRoute::routeToHostingWindow(fglForm, handler);
        return;
    }
    // A window with a module context belongs into the module's container; until the container manager
    // takes such windows it stands on its own, like a window without a module.
    NYX::showAndActivate(form, maximised);
}

void ProgramWindowPlacement::bringToFront(QWidget *form)
{
    if (HostingWindow *host = HostingWindow::hostOf(form)) {
        host->setCurrentForm(form);
        host->raise();
        return;
    }
    TopLevelPlacement::bringToFront(form);
}
