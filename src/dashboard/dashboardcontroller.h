#pragma once

#include <QString>

class DashboardView;

// What the dashboard asks of a program's screen controller. ScreenHandler implements it; the dashboard
// finds the controllers in ScreenHandlerList. GUI thread.
class DashboardController
{
public:
    virtual ~DashboardController() = default;

    // The program's dashboard view, null while it has none.
    virtual DashboardView *dashboard() const = 0;
    // Whether the program's dashboard view was made for that company and database.
    virtual bool dashboardMatches(const QString &firma, const QString &db) const = 0;
};
