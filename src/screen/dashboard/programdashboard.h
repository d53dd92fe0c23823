#pragma once

#include "dashboard/view/dashboardtilefeeder.h"

#include <QList>
#include <QPointer>
#include <QString>

class DashboardView;
class QObject;

// The dashboard view of one program and the tiles that arrive before it exists: they wait (at most
// maxPendingTiles; later ones are dropped with a warning) until the view is made. The view goes with the
// program. GUI thread; one per screen controller.
class ProgramDashboard
{
public:
    static constexpr qsizetype maxPendingTiles = 500;

    // The controller the tiles' configuration handlers talk to.
    explicit ProgramDashboard(QObject &controller);
    ~ProgramDashboard();

    ProgramDashboard(const ProgramDashboard &) = delete;
    ProgramDashboard &operator=(const ProgramDashboard &) = delete;

    DashboardView *view() const;
    void setView(DashboardView *view);
    // Whether the view was made for that company and database; false while there is none.
    bool matches(const QString &firma, const QString &db) const;
    void removeTile(const QString &name);
    // The tile goes on the view, or waits for it.
    void add(const DashboardTile &tile);
    // The tiles that waited, oldest first; none wait afterwards.
    QList<DashboardTile> takePending();
    int pendingCount() const { return int(m_pending.size()); }

private:
    QObject &m_controller;
    QPointer<DashboardView> m_view;
    QList<DashboardTile> m_pending;
};
