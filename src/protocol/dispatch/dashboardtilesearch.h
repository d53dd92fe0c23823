#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One tile of "ui.dashboard.additem", as the screen controller's addDashboardItem takes it.
struct DashboardTile
{
    QString activity;
    QString icon;
    QString text;
    QString runText;
    bool subscribed = false;
    QString historyJson;
    QString widgetType;
    QString secondaryText;
};

// The dashboard look-ups of the dashboard frontcalls. They read screen controllers of every connection
// and their dashboard views, which belong to the GUI thread, so each one runs there as one task; the
// controllers are those of ScreenHandlerList, oldest first.
class DashboardTileSearch
{
public:
    using Controllers = QList<QPointer<QObject>>;

    // The live controllers of ScreenHandlerList, oldest first.
    static Controllers liveControllers();

    // Gives the tile to every controller whose dashboard was made for company and database; when none
    // was, to the current controller. Answers how many controllers got it. GUI thread.
    static int addTile(const Controllers &controllers, QObject *current, const QString &firma,
                       const QString &db, const DashboardTile &tile);
    // Removes the tile of that name from the first controller whose dashboard was made for company and
    // database; nothing when there is none. GUI thread.
    static void removeTile(const Controllers &controllers, const QString &name, const QString &firma,
                           const QString &db);

    // Calls the controller's addDashboardItem with the tile, directly (on its own thread) or queued.
    static void deliver(QObject *controller, const DashboardTile &tile, Qt::ConnectionType type);

    DashboardTileSearch() = delete;
};
