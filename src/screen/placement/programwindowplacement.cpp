#include "screen/placement/programwindowplacement.h"

#include "forms/fglform.h"
#include "screen/placement/hostingroute.h"
#include "screen/placement/runlinking.h"
#include "screen/screenhandler.h"
#include "widgets/mdimodequery.h"
#include "windows/containers/containermanager.h"
#include "windows/containers/modulecontainer.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/placement/windowactivation.h"

namespace {

// Whether the hosting window's selected tab belongs to the program of the form.
bool sharesActiveTab(const HostingWindow *host, QWidget *form)
{
    const FglForm *active = host->activeForm();
    const auto *own = qobject_cast<const FglForm *>(form);
    return active && own && active->screenHandler() == own->screenHandler();
}

} // namespace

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
    // A window without a module context stands on its own; any other goes into its module's container.
    if (moduleContext.isEmpty()) {
        NYX::showAndActivate(form, maximised);
        return;
    }
    const QString company = handler->companyId();
    ContainerManager::instance()->routeFormToModule(
        fglForm, moduleContext, company.isEmpty() ? QStringLiteral("default") : company, handler);
}

bool ProgramWindowPlacement::isActivationAllowed(const QWidget *widget) const
{
    return ContainerManager::instance()->isActivationAllowed(widget);
}

void ProgramWindowPlacement::setTrainingMode(const QString &companyId)
{
    const QList<ModuleContainer *> modules = ContainerManager::instance()->moduleContainers();
    for (ModuleContainer *module : modules) {
        if (module->companyId() == companyId)
            module->setTrainingMode(true);
    }
}

void ProgramWindowPlacement::bringToFront(QWidget *form)
{
    if (HostingWindow *host = HostingWindow::hostOf(form)) {
        // The user may be working in another program's tab of the shared window: its tab stays selected.
        if (sharesActiveTab(host, form)) {
            host->setCurrentForm(form);
            host->raise();
        }
        return;
    }
    for (QWidget *ancestor = form ? form->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (auto *module = qobject_cast<ModuleContainer *>(ancestor)) {
            module->bringToStackTop(form);
            return;
        }
    }
    TopLevelPlacement::bringToFront(form);
}
