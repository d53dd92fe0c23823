/*
 * Turns one tile description into a new tile in the scene, fresh figures on the tile already
 * there, or just an entry in the chooser. add() first builds a complete tile, then asks the scene
 * whether the name is already shown, and deletes the new tile again unless it goes into the scene.
 * The history text has two readings: a JSON array of figures, or the country that picks the
 * default cities of a world clock. The world-clock dialog opens later through a queued signal, so
 * its handler works on guarded pointers and checks them again after the dialog closes.
 */
#include "dashboard/view/dashboardtilefeeder.h"

#include "dashboard/settings/dashboardsettings.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/view/dashboardrequests.h"
#include "dashboard/view/dashboardscene.h"
#include "dashboard/view/dashboardview.h"
#include "dashboard/worldclock/worldclockcity.h"
#include "dashboard/worldclock/worldclockconfigdialog.h"
#include "widgets/dialogs/guardedmodal.h"

#include <QGraphicsProxyWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cstdio>
#include <optional>

namespace {

// Serves both as the activity that marks the world-clock tile and as the name under which it is
// removed and unsubscribed, so the two uses cannot drift apart.
const QLatin1String kWorldClock("WORLDCLOCK");

// Returns the bytes by value: the result must be kept in a variable, or used within the same call,
// for its constData() to stay valid.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// The history values, or none when the text is no JSON array; non-numbers count as 0.
QList<double> historyValues(const QString &json)
{
    QList<double> values;
    // The history text of a world clock can be a plain country such as "D"; the bracket test turns
    // that away before any parsing. The test looks at the very first character, so leading blanks
    // also make the text count as no history.
    if (json.isEmpty() || !json.startsWith(QLatin1Char('[')))
        return values;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray())
        return values;
    for (const QJsonValue &value : document.array())
        values.append(value.toDouble(0));
    return values;
}

// Applies the values: two are planner counts or gauge data by the tile's kind, any other count a
// sparkline. The verb goes into the log lines ("set" for a new tile, "updated" for a shown one).
void applyHistory(DashboardItem *tile, const DashboardTile &args, const char *verb)
{
    // No values means no change: a tile that is already shown keeps its figures when the text is
    // empty or no array.
    const QList<double> values = historyValues(args.historyJson);
    if (values.isEmpty())
        return;
    const QByteArray name = local(args.activity);
    if (values.size() == 2) {
        // The kind comes from the arguments, not from the tile. A name ending in "_OF" counts as a
        // gauge even without a widget type.
        const bool gauge = args.widgetType == QLatin1String("gauge") || args.widgetType == QLatin1String("percentage") ||
                           args.activity.endsWith(QLatin1String("_OF"));
        const bool planer = args.widgetType == QLatin1String("planer") || args.widgetType == QLatin1String("calendar");
        // Planner wins over gauge, and is also the choice when neither kind is given. With [3, 5],
        // type "gauge" gives current 3 and maximum 5; type "planer", or no type and no "_OF"
        // ending, gives 3 overdue and 5 today. Fractions are cut off for the planner counts.
        if (!gauge || planer) {
            const int overdue = int(values.at(0));
            const int today = int(values.at(1));
            tile->setPlanerCounts(overdue, today);
            std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s %s planer data overdue=%d today=%d\n",
                         name.constData(), verb, overdue, today);
        } else {
            tile->setGaugeData(values.at(0), values.at(1));
            std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s %s gauge data current=%.2f max=%.2f\n",
                         name.constData(), verb, values.at(0), values.at(1));
        }
        return;
    }
    // One value, or three and more, become the sparkline whatever the widget type says.
    tile->setHistory(values);
    std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s %s %d sparkline points\n", name.constData(), verb,
                 int(values.size()));
}

// Picks the cities in two steps, the saved list first and the country's defaults second, and then
// wires the tile's configuration request to the dialog.
void prepareWorldClock(DashboardItem *tile, DashboardView *view, QObject *controller, const DashboardTile &args)
{
    tile->setWorldClockMode(true);
    QStringList cities;
    if (DashboardSettings::hasWorldClockCities(view->db(), view->firma())) {
        cities = DashboardSettings::worldClockCities(view->db(), view->firma());
        std::fprintf(stderr, "DEBUG WORLDCLOCK: loaded %d cities from config\n", int(cities.size()));
    }
    // Also reached when a list was saved but is empty, as after the tile was removed through its
    // dialog; a tile subscribed again then starts with the defaults. Without any history text the
    // country is "D".
    if (cities.isEmpty()) {
        const QString country = args.historyJson.isEmpty() ? QStringLiteral("D") : args.historyJson.trimmed();
        cities = defaultWorldClockCities(country);
        std::fprintf(stderr, "DEBUG WORLDCLOCK: using %d default cities (country=%s)\n", int(cities.size()),
                     local(country).constData());
    }
    std::fprintf(stderr, "DEBUG WORLDCLOCK: cities=%s\n", local(cities.join(QLatin1Char(','))).constData());
    tile->setWorldClockCities(cities);
    // The queued call runs in a later turn of the event loop, when the controller or the view may
    // already be gone. The lambda therefore holds guarded pointers, which turn null on deletion,
    // in place of the raw ones.
    QPointer<QObject> guardedController(controller);
    QPointer<DashboardView> guardedView(view);
    QPointer<DashboardItem> guardedTile(tile);
    // Queued: the settings dialog runs its own event loop, which must not run inside the click that asked
    // for it (a program end during the dialog deletes the tile and the scene that handle the click).
    QObject::connect(
        tile, &DashboardItem::worldClockConfigRequested, tile,
        [=] {
            if (guardedController && guardedView && guardedTile)
                DashboardTileFeeder::configureWorldClock(guardedController, guardedView, guardedTile);
        },
        Qt::QueuedConnection);
    std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s WORLDCLOCK mode enabled with %d cities\n",
                 local(args.activity).constData(), int(cities.size()));
}

} // namespace

// Expects all three pointers to be alive on entry. Cancelling changes nothing; accepting needs the
// tile itself, while removing works by name and so still goes through when the tile has gone in
// the meantime.
void DashboardTileFeeder::configureWorldClock(QObject *controller, DashboardView *view, DashboardItem *tile)
{
    QPointer<QObject> guardedController(controller);
    QPointer<DashboardView> guardedView(view);
    QPointer<DashboardItem> guardedTile(tile);
    int result = WorldClockConfigDialog::Cancelled;
    QStringList selected;
    {
        // A child of the dashboard, which goes with its program.
        NYX::GuardedModal<WorldClockConfigDialog> dialog(tile->worldClockCities(), view);
        // No answer means that there is no dialog left to read from, so the function leaves at
        // once without touching the view or the tile.
        const std::optional<int> answer = dialog.exec();
        if (!answer)
            return;
        result = *answer;
        // Copied out here because the dialog ends with this block, before the scene is changed.
        selected = dialog->selectedCities();
    }
    // The modal wait ran the event loop: the program, its dashboard or the tile may be gone.
    if (!guardedController || !guardedView)
        return;
    // Removal has three parts: the tile leaves the scene, the saved cities are emptied, and the
    // subscription is ended through the controller. Leaving out the last would take the tile away
    // only on this side.
    if (result == WorldClockConfigDialog::RemoveTile) {
        guardedView->dashboardScene()->removeWidgetByName(kWorldClock);
        DashboardSettings::setWorldClockCities(guardedView->db(), guardedView->firma(), {});
        DashboardRequests::sendVia(guardedController, DashboardRequests::subscribe(guardedView->firma(),
                                                                                   guardedView->db(), kWorldClock,
                                                                                   false));
    } else if (result == WorldClockConfigDialog::Accepted && guardedTile) {
        // The cities are saved as well as shown, since a tile built later reads them from the
        // settings and not from this one.
        DashboardSettings::setWorldClockCities(guardedView->db(), guardedView->firma(), selected);
        guardedTile->setWorldClockCities(selected);
    }
}

void DashboardTileFeeder::add(DashboardView *view, QObject *controller, const DashboardTile &args)
{
    const QByteArray name = local(args.activity);
    std::fprintf(stderr,
                 "DEBUG addDashboardItem: widget=%s subscribed=%d historyJson=%s widgetType=%s secondary='%s'\n",
                 name.constData(), args.subscribed ? 1 : 0, local(args.historyJson.left(50)).constData(),
                 local(args.widgetType).constData(), local(args.secondaryText).constData());
    // Belongs to this function until addWidgetToScene() takes it over; each of the other ways out
    // has to delete it.
    auto *tile = new DashboardItem(args.activity, args.icon, args.text, args.runText);
    if (!args.widgetType.isEmpty())
        tile->setWidgetType(args.widgetType);
    tile->setSecondaryText(args.secondaryText);
    // Done to the new tile only. When a world clock is already shown, it keeps its own cities and
    // its existing connection.
    if (args.activity == kWorldClock)
        prepareWorldClock(tile, view, controller, args);
    applyHistory(tile, args, "set");
    // Asking for the position does not reserve it, so a tile that is thrown away below leaves no
    // hole in the row.
    const QPoint point = view->nextTilePosition(tile->size());

    DashboardScene *scene = view->dashboardScene();
    // Comes before the subscription test: a tile that is already shown is updated and entered in
    // the chooser as subscribed, whatever args.subscribed says.
    if (QGraphicsProxyWidget *proxy = scene->proxyOf(args.activity)) {
        std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s FOUND IN SCENE, updating\n", name.constData());
        DashboardItem *shown = DashboardScene::tileOf(proxy);
        // An empty type leaves the shown tile's type as it is, whereas the secondary text below is
        // passed on even when empty.
        if (!args.widgetType.isEmpty())
            shown->setWidgetType(args.widgetType);
        applyHistory(shown, args, "updated");
        shown->setSecondaryText(args.secondaryText);
        view->updateTileInScene(proxy, args.icon, args.text, args.runText);
        scene->addConfigItem(args.activity, args.text, args.icon, args.runText, true);
        delete tile;
        std::fflush(stderr);
        return;
    }
    // Matters only when no proxy was found: a name can be registered without a tile in the scene,
    // and then nothing is added, not even to the chooser.
    const bool inList = scene->isRegistered(args.activity);
    std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s inList=%d\n", name.constData(), inList ? 1 : 0);
    if (inList) {
        std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s SKIPPED (already in list)\n", name.constData());
        delete tile;
    } else if (!args.subscribed) {
        std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s adding to config only (not subscribed)\n",
                     name.constData());
        // Entered as not subscribed, so the chooser can offer the tile although the dashboard does
        // not show it.
        scene->addConfigItem(args.activity, args.text, args.icon, args.runText, false);
        delete tile;
    } else {
        std::fprintf(stderr, "DEBUG addDashboardItem: widget=%s ADDING TO SCENE\n", name.constData());
        // The scene's proxy owns the tile from here on, so it must not be deleted in this branch.
        view->addWidgetToScene(tile, point, args.runText);
    }
    std::fflush(stderr);
}
