#pragma once

#include "protocol/dispatch/dashboardtilesearch.h"

#include <QString>

class DashboardItem;
class DashboardView;
class QObject;

// Builds or updates one tile of a dashboard from the program's frontcall: its kind, history values and
// secondary text; places it in the scene, or offers it only in the tile chooser when not subscribed.
// The world-clock tile gets its cities and a configuration handler that can remove and unsubscribe it
// through the controller.
class DashboardTileFeeder
{
public:
    static void add(DashboardView *view, QObject *controller, const DashboardTile &args);
    // Opens the world-clock dialog for the tile and applies its result.
    static void configureWorldClock(QObject *controller, DashboardView *view, DashboardItem *tile);

    DashboardTileFeeder() = delete;
};
