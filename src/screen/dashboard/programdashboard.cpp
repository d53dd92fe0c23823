/*
 * Holds tiles back while there is no dashboard view and passes them straight to
 * DashboardTileFeeder once there is one. Setting the view does not flush the queue: the tiles from
 * takePending must be added again after setView, or they would only be queued once more. The view
 * is tracked by a QPointer, so if it is destroyed elsewhere, new tiles wait again.
 */
#include "screen/dashboard/programdashboard.h"

#include "dashboard/view/dashboardview.h"

#include <cstdio>
#include <utility>

ProgramDashboard::ProgramDashboard(QObject &controller)
    : m_controller(controller)
{
}

ProgramDashboard::~ProgramDashboard()
{
    // The pointer is null if the view has already been destroyed; otherwise the event loop deletes
    // it later, not in the middle of its own event handling.
    if (m_view)
        m_view->deleteLater();
}

DashboardView *ProgramDashboard::view() const
{
    return m_view.data();
}

void ProgramDashboard::setView(DashboardView *view)
{
    m_view = view;
}

bool ProgramDashboard::matches(const QString &firma, const QString &db) const
{
    const DashboardView *view = m_view.data();
    return view && view->firma() == firma && view->db() == db;
}

void ProgramDashboard::removeTile(const QString &name)
{
    if (DashboardView *view = m_view.data())
        view->removeWidgetByName(name);
}

void ProgramDashboard::add(const DashboardTile &tile)
{
    if (!m_view) {
        if (m_pending.size() >= maxPendingTiles) {
            qWarning("Dashboard not initialized and pending queue full - dropping item");
            return;
        }
        m_pending.append(tile);
        std::fprintf(stderr, "DEBUG addDashboardItem: dashboard not ready, queued '%s' (%lld pending)\n",
                     tile.activity.toLocal8Bit().constData(), static_cast<long long>(m_pending.size()));
        std::fflush(stderr);
        return;
    }
    DashboardTileFeeder::add(m_view, &m_controller, tile);
}

QList<DashboardTile> ProgramDashboard::takePending()
{
    if (m_pending.isEmpty())
        return {};
    const QList<DashboardTile> pending = std::exchange(m_pending, {});
    std::fprintf(stderr, "DEBUG dashboard: flushing %lld queued item(s)\n", static_cast<long long>(pending.size()));
    std::fflush(stderr);
    return pending;
}
