/*
 * Turns window, form, browser and dashboard frontcalls into calls on the screen controller.
 * registerFunctions() ties each function name to a handler, which picks its parameters by position
 * and passes them to a controller slot by name. Dashboard handlers instead queue a lambda on the
 * controller's thread and let DashboardTileSearch look through the live controllers. For one group
 * of functions the controller sends the reply itself, which postAnswered() records on the call.
 */
#include "protocol/dispatch/windowformfrontcalls.h"

#include "core/incident/incidentreporter.h"
#include "core/serverinfo/serverversion.h"
#include "core/text/codeset.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/dashboardtilesearch.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/fourglerrorreport.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/screencontroller.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <cstdio>

using NYX::ControllerCall::post;

namespace {

// The smallest parameter counts from which the dashboard functions read further parameters.
constexpr int kSubscribedCount = 7;
// Each of these is one more than the position it guards: position 7 exists only from 8 parameters
// on.
constexpr int kHistoryCount = 8;
constexpr int kWidgetTypeCount = 9;
constexpr int kSecondaryCount = 10;
constexpr int kDashboardSearchCount = 5;
constexpr int kRemoveCount = 3;
// Shortens the history in the log line only; the tile carries all of it.
constexpr int kHistoryShown = 50;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Any number other than zero hides, so 2 counts the same as 1.
bool hidden(const FrontcallCall &call, int position)
{
    return call.intParameter(position) != 0;
}

// Whatever code set is not UTF-8 counts as ISO here.
bool isoEncoding(const FrontcallCall &call)
{
    return !NYX::isUtf8CodeSet(call.host().serverCodeSet());
}

void writeParameters(const FrontcallCall &call, const char *name)
{
    std::fprintf(stderr, "DEBUG clienttcp: %s received, params.count=%d\n", name, call.parameterCount());
    for (int i = 0; i < call.parameterCount(); ++i)
        std::fprintf(stderr, "  param[%d]=%s\n", i, utf8(call.parameter(i)).constData());
}

// Keeps optional trailing parameters apart from missing ones: below smallestCount the result is a
// null string and the position is not read.
QString parameterFrom(const FrontcallCall &call, int position, int smallestCount)
{
    return call.parameterCount() >= smallestCount ? call.parameter(position) : QString();
}

// A function whose answer the controller sends itself: the dispatcher sends none.
template<typename... Args>
void postAnswered(FrontcallCall &call, const char *slot, const Args &...args)
{
    QObject *controller = call.controller();
    post(controller, slot, args...);
    // Without a controller nobody would send the answer, so the call is left unmarked.
    if (controller)
        call.answeredByController();
}

void setAttributes(FrontcallCall &call)
{
    QObject *controller = call.controller();
    std::fprintf(stderr,
                 "DEBUG clienttcp: ui.form.setattributes received, field=%s attr=%s value=%s "
                 "p_currScreenHandler=%p\n",
                 utf8(call.parameter(0)).constData(), utf8(call.parameter(1)).constData(),
                 utf8(call.parameter(2)).constData(), static_cast<void *>(controller));
    // The form belongs to the GUI thread: its name is read there, right before the call.
    if (controller) {
        // The controller may be deleted before the queued lambda runs; the guard is then null
        // instead of dangling.
        const QPointer<QObject> guard(controller);
        QMetaObject::invokeMethod(
            controller,
            [guard] {
                const QString form = ScreenController::currentFormName(guard);
                std::fprintf(stderr, "DEBUG clienttcp: invoking setAttributes on screenhandler form=%s\n",
                             form.isNull() ? "NULL" : utf8(form).constData());
            },
            Qt::QueuedConnection);
    }
    post(controller, "setAttributes", call.parameter(0), call.parameter(1), call.parameter(2));
}

// Position 0 is only logged; the field name is taken from position 1 and the flag from position 2.
void setFieldHidden(FrontcallCall &call)
{
    std::fprintf(stderr, "DEBUG clienttcp: ui.form.setfieldhidden - param count=%d\n", call.parameterCount());
    for (int i = 0; i < call.parameterCount(); ++i)
        std::fprintf(stderr, "DEBUG clienttcp: ui.form.setfieldhidden - param[%d]='%s'\n", i,
                     utf8(call.parameter(i)).constData());
    std::fprintf(stderr, "DEBUG clienttcp: ui.form.setfieldhidden received, field='%s' hidden=%d\n",
                 utf8(call.parameter(1)).constData(), call.intParameter(2));
    post(call.controller(), "setFieldHidden", call.parameter(1), hidden(call, 2));
}

void setColumnLabel(FrontcallCall &call)
{
    std::fprintf(stderr, "DEBUG clienttcp: ui.table.setcolumnlabel received, field='%s' label='%s'\n",
                 utf8(call.parameter(0)).constData(), utf8(call.parameter(1)).constData());
    post(call.controller(), "setColumnLabel", call.parameter(0), call.parameter(1));
}

} // namespace

// Fewer than 5 parameters deliver a tile with just activity and icon to the current controller.
// From 5 on, the full tile goes through DashboardTileSearch::addTile() together with firma and db,
// which take part in choosing the target.
void WindowFormFrontcalls::addDashboardItem(FrontcallCall &call)
{
    writeParameters(call, "ui.dashboard.additem");
    DashboardTile tile;
    tile.activity = call.parameter(0);
    tile.icon = call.parameter(1);
    // Unlike the hidden flags, only the exact value 1 counts as subscribed.
    tile.subscribed = call.parameterCount() >= kSubscribedCount && call.intParameter(6) == 1;
    tile.historyJson = parameterFrom(call, 7, kHistoryCount);
    tile.widgetType = parameterFrom(call, 8, kWidgetTypeCount);
    tile.secondaryText = parameterFrom(call, 9, kSecondaryCount);
    std::fprintf(stderr, "DEBUG clienttcp: subscribed=%d historyJson=%s widgetType=%s secondary=%s\n",
                 tile.subscribed ? 1 : 0, utf8(tile.historyJson.left(kHistoryShown)).constData(),
                 utf8(tile.widgetType).constData(), utf8(tile.secondaryText).constData());
    std::fflush(stderr);

    QObject *current = call.controller();
    if (call.parameterCount() < kDashboardSearchCount) {
        // Only activity and icon travel: the rest of the tile stays empty.
        DashboardTile bare;
        bare.activity = tile.activity;
        bare.icon = tile.icon;
        DashboardTileSearch::deliver(current, bare, Qt::QueuedConnection);
        return;
    }
    tile.text = call.parameter(2);
    tile.runText = call.parameter(3);
    // Checked after the parameters are logged, so a call without a controller still leaves its
    // trace.
    if (!current)
        return;
    const QString firma = call.parameter(4);
    const QString db = call.parameter(5);
    const QPointer<QObject> guard(current);
    // The lambda owns copies of the tile and both texts, since it runs later, when the call object
    // may be gone.
    QMetaObject::invokeMethod(
        current,
        [guard, firma, db, tile] {
            // liveControllers() is evaluated when the lambda runs, so the list matches that moment
            // and not the arrival of the call.
            DashboardTileSearch::addTile(DashboardTileSearch::liveControllers(), guard, firma, db, tile);
        },
        Qt::QueuedConnection);
}

// The current controller only supplies the thread to run on. The tile is searched among all live
// controllers by name, firma and db, so no guard for the current one is passed along.
void WindowFormFrontcalls::removeDashboardItem(FrontcallCall &call)
{
    writeParameters(call, "ui.dashboard.removeitem");
    std::fflush(stderr);
    QObject *current = call.controller();
    // All three parameters are needed to identify the tile; with fewer, nothing is removed.
    if (call.parameterCount() < kRemoveCount || !current)
        return;
    const QString name = call.parameter(0);
    const QString firma = call.parameter(1);
    const QString db = call.parameter(2);
    QMetaObject::invokeMethod(
        current,
        [name, firma, db] {
            DashboardTileSearch::removeTile(DashboardTileSearch::liveControllers(), name, firma, db);
        },
        Qt::QueuedConnection);
}

// Needs no controller: the report is made directly during the call, and the program gets "1" as
// the result.
void WindowFormFrontcalls::reportIncident(FrontcallCall &call)
{
    NYX::reportIncident(QLatin1String(FourGlErrorReport::incidentKind),
                        FourGlErrorReport::text(call.parameter(0), call.parameter(1), NYX::serverPackageDate(),
                                                NYX::serverGenerated()));
    call.addResult(QStringLiteral("1"));
}

// Handlers using plain post() leave the reply to the dispatcher, those using postAnswered() to the
// controller. A new function whose slot sends its own reply belongs in the second group, otherwise
// the dispatcher would reply as well.
void WindowFormFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    // The title is at position 1; position 0 is not used.
    registry.add(QStringLiteral("ui.window.settext"),
                 [](FrontcallCall &call) { post(call.controller(), "setWindowTitle", call.parameter(1)); });
    registry.add(QStringLiteral("ui.form.setelementhidden"), [](FrontcallCall &call) {
        post(call.controller(), "setElementHidden", call.parameter(1), hidden(call, 2));
    });
    registry.add(QStringLiteral("ui.form.setpagetitle"), [](FrontcallCall &call) {
        post(call.controller(), "setNewTabName", call.parameter(0), call.parameter(1));
    });
    registry.add(QStringLiteral("ui.form.setattributes"), setAttributes);
    registry.add(QStringLiteral("ui.form.setfieldhidden"), setFieldHidden);
    registry.add(QStringLiteral("ui.table.setcolumnlabel"), setColumnLabel);
    registry.add(QStringLiteral("ui.browser.close"),
                 [](FrontcallCall &call) { post(call.controller(), "closeBrowser", call.intParameter(0)); });
    registry.add(QStringLiteral("ui.dashboard.additem"), addDashboardItem);
    registry.add(QStringLiteral("ui.dashboard.removeitem"), removeDashboardItem);
    registry.add(QStringLiteral("ui.nyx.dial"),
                 [](FrontcallCall &call) { post(call.controller(), "dial", call.parameter(0)); });
    registry.add(QStringLiteral("ui.nyx.reportincident"), reportIncident);
    // No effect; a program that asks for a reply gets one without values, so it does not wait for ever.
    registry.add(QStringLiteral("ui.nyx.printpdf"),
                 [](FrontcallCall &call) { post(call.controller(), "printpdf", call.parameter(0)); });

    // Answered by the screen controller.
    registry.add(QStringLiteral("ui.browser.create"), [](FrontcallCall &call) { postAnswered(call, "createBrowser"); });
    registry.add(QStringLiteral("ui.browser.openurl"), [](FrontcallCall &call) {
        // TolerantMode lets QUrl repair common mistakes in the program's text, such as a space
        // that should have been written as "%20".
        postAnswered(call, "setUrl", call.intParameter(0), QUrl(call.parameter(1), QUrl::TolerantMode),
                     isoEncoding(call));
    });
    // Parameters the program left out read as empty texts; the answer goes back in any case.
    registry.add(QStringLiteral("ui.dashboard.getabonnements"), [](FrontcallCall &call) {
        postAnswered(call, "getAbonnements", call.parameter(0), call.parameter(1));
    });
    registry.add(QStringLiteral("ui.nyx.playsound"),
                 [](FrontcallCall &call) { postAnswered(call, "playSound", call.parameter(0)); });
    registry.add(QStringLiteral("ui.nyx.openchartwindow"), [](FrontcallCall &call) {
        postAnswered(call, "openChartWindow", call.parameter(0), call.parameter(1));
    });
    registry.add(QStringLiteral("ui.nyx.texteditor"), [](FrontcallCall &call) {
        postAnswered(call, "createTextEditor", call.parameter(0), call.parameter(1), call.intParameter(2),
                     isoEncoding(call), false);
    });
}
