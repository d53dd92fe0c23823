/*
 * Translates progress frontcalls into calls posted to the screen controller. The three status bar
 * steps are plain functions registered under two families of names; the answeringZero wrapper adds
 * the "0" that one of the families owes the program. The progress window calls are small lambdas
 * that pass on an integer from parameter 0, except for the creation, whose answer is left to the
 * controller.
 */
#include "protocol/dispatch/progressfrontcalls.h"

#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcalldefaults.h"
#include "protocol/dispatch/frontcallregistry.h"

#include <cstdio>

using FrontcallDefaults::number;
using FrontcallDefaults::text;
using NYX::ControllerCall::post;

namespace {

// The fallback handed to number() for the percentage; it lies outside 0 to 100, so it cannot be
// mistaken for a real value such as 0.
constexpr int noPercentage = -1;

void startStatusProgress(FrontcallCall &call)
{
    const QString message = text(call, 0, QString());
    post(call.controller(), "showStatusProgress", message);
}

void updateStatusProgress(FrontcallCall &call)
{
    post(call.controller(), "updateStatusProgress", number(call, 0, noPercentage), text(call, 1, QString()));
}

void stopStatusProgress(FrontcallCall &call)
{
    post(call.controller(), "hideStatusProgress");
}

// The ui.nyx.progress_ names answer "0", the ui.form.progress. names nothing.
template<void (*step)(FrontcallCall &)>
void answeringZero(FrontcallCall &call)
{
    // The step only queues its slot call, so the "0" says that the request was taken, not that the
    // status bar has changed.
    step(call);
    call.addResult(QStringLiteral("0"));
}

} // namespace

void ProgressFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    registry.add(QStringLiteral("ui.nyx.progress_start"), [](FrontcallCall &call) {
        std::fprintf(stderr, ">>> ui.nyx.progress_start received\n");
        std::fprintf(stderr, ">>> text: %s, p_currScreenHandler: %p\n",
                     text(call, 0, QString()).toUtf8().constData(), static_cast<void *>(call.controller()));
        // Runs the same wrapper as the two registrations below; the lambda exists just to write
        // the trace lines first.
        answeringZero<startStatusProgress>(call);
    });
    registry.add(QStringLiteral("ui.nyx.progress_update"), &answeringZero<updateStatusProgress>);
    registry.add(QStringLiteral("ui.nyx.progress_stop"), &answeringZero<stopStatusProgress>);
    // Registered without the wrapper, so these three names add no result.
    registry.add(QStringLiteral("ui.form.progress.start"), &startStatusProgress);
    registry.add(QStringLiteral("ui.form.progress.update"), &updateStatusProgress);
    registry.add(QStringLiteral("ui.form.progress.stop"), &stopStatusProgress);

    registry.add(QStringLiteral("ui.progress.create"), [](FrontcallCall &call) {
        QObject *controller = call.controller();
        post(controller, "createProgressWindow", 1);
        // The answer is handed over only if there is a controller to give it; otherwise the call
        // is not marked as answered elsewhere.
        if (controller)
            call.answeredByController();
    });
    registry.add(QStringLiteral("ui.progress.show"), [](FrontcallCall &call) {
        // Showing and hiding share one slot and differ in the last argument.
        post(call.controller(), "setProgressVisible", call.intParameter(0), true);
    });
    registry.add(QStringLiteral("ui.progress.hide"), [](FrontcallCall &call) {
        post(call.controller(), "setProgressVisible", call.intParameter(0), false);
    });
    registry.add(QStringLiteral("ui.progress.settitle"), [](FrontcallCall &call) {
        post(call.controller(), "setProgressTitle", call.intParameter(0), call.parameter(1));
    });
    registry.add(QStringLiteral("ui.progress.settext"), [](FrontcallCall &call) {
        post(call.controller(), "setProgressText", call.intParameter(0), call.parameter(1),
             number(call, 2, 0));
    });
    registry.add(QStringLiteral("ui.progress.close"), [](FrontcallCall &call) {
        post(call.controller(), "closeProgressWindow", call.intParameter(0));
    });
}
