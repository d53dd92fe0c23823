/*
 * Walks the parameters in pairs and posts one show or hide call to the controller per pair, in the
 * order given.
 */
#include "protocol/dispatch/menufrontcalls.h"

#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"

void MenuFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    registry.add(QStringLiteral("ui.menu.showhide"), [](FrontcallCall &call) {
        QObject *controller = call.controller();
        // Flags sit at odd positions: for "Save", "Y", "Print", "N", "Quit" the loop shows Save at
        // 1, hides Print at 3 and stops at 5.
        for (int flag = 1; flag < call.parameterCount(); flag += 2) {
            const char *slot = call.parameter(flag) == QLatin1String("Y") ? "showOption" : "hideOption";
            NYX::ControllerCall::post(controller, slot, call.parameter(flag - 1));
        }
    });
}
