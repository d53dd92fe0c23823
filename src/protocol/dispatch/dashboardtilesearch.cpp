/*
 * Matches dashboards by company and database and passes tiles to their screen controllers.
 * liveControllers takes a snapshot as QPointers, so a controller destroyed between the listing and
 * the look-up reads as null and is skipped. addTile serves every match and falls back to the
 * current controller, while removeTile stops at the first match.
 */
#include "protocol/dispatch/dashboardtilesearch.h"

#include "protocol/seams/screencontroller.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QMetaObject>

#include <cstdio>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

DashboardTileSearch::Controllers DashboardTileSearch::liveControllers()
{
    Controllers controllers;
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    controllers.reserve(entries.size());
    for (const ScreenHandlerList::Entry &entry : entries)
        controllers.append(entry.controller);
    return controllers;
}

void DashboardTileSearch::deliver(QObject *controller, const DashboardTile &tile, Qt::ConnectionType type)
{
    if (!controller)
        return;
    // The slot is found by name at run time, so the order and types of these eight arguments must
    // stay those of addDashboardItem; the compiler does not check them.
    QMetaObject::invokeMethod(controller, "addDashboardItem", type, Q_ARG(QString, tile.activity),
                              Q_ARG(QString, tile.icon), Q_ARG(QString, tile.text), Q_ARG(QString, tile.runText),
                              Q_ARG(bool, tile.subscribed), Q_ARG(QString, tile.historyJson),
                              Q_ARG(QString, tile.widgetType), Q_ARG(QString, tile.secondaryText));
}

int DashboardTileSearch::addTile(const Controllers &controllers, QObject *current, const QString &firma,
                                 const QString &db, const DashboardTile &tile)
{
    int served = 0;
    for (const QPointer<QObject> &controller : controllers) {
        if (!controller || !ScreenController::dashboardMatches(controller, firma, db))
            continue;
        std::fprintf(stderr, "DEBUG: Found dashboard for firma=%s db=%s, updating widget %s\n",
                     utf8(firma).constData(), utf8(db).constData(), utf8(tile.activity).constData());
        // Direct, so the slot has finished with this controller before the next one is examined.
        deliver(controller, tile, Qt::DirectConnection);
        ++served;
    }
    // With two matches among three controllers the answer is 2 and current gets nothing extra.
    // Without a match it is 1 if current took the tile, 0 if current is null.
    if (served == 0) {
        std::fprintf(stderr, "DEBUG: No dashboard found for firma=%s db=%s, using p_currScreenHandler\n",
                     utf8(firma).constData(), utf8(db).constData());
        if (current) {
            deliver(current, tile, Qt::DirectConnection);
            served = 1;
        }
    }
    std::fflush(stderr);
    return served;
}

void DashboardTileSearch::removeTile(const Controllers &controllers, const QString &name, const QString &firma,
                                     const QString &db)
{
    for (const QPointer<QObject> &controller : controllers) {
        if (controller && ScreenController::dashboardMatches(controller, firma, db)) {
            ScreenController::removeDashboardTile(controller, name);
            // Ends here even if this dashboard has no tile of that name; later matches are left
            // alone.
            return;
        }
    }
}
