/*
 * Default behaviour for hosts that override neither function: linking needs a main window and is
 * skipped without one; startup values read as absent.
 */
#include "protocol/dispatch/dispatchhost.h"

#include "protocol/commands/controllercall.h"
#include "protocol/seams/mainframelink.h"

void DispatchHost::linkRunChildren()
{
    if (IMainFrameLink *mainFrame = MainFrameLink::get()) {
        NYX::ControllerCall::post(mainFrame->mainFrameObject(), "linkRunChildren");
    }
}

QString DispatchHost::startupEnvironmentValue(const QString &name) const
{
    Q_UNUSED(name)
    return QString();
}
