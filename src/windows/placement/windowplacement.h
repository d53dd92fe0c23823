#pragma once

#include <QString>

class QObject;
class QWidget;

// Where the screen controllers put their program windows and how those windows are opened, activated and
// closed on the program's behalf. The window subsystem (containers, hosting windows, the form lifecycle)
// installs its own placement; until it does, every program window is a top-level window of its own
// (TopLevelPlacement). GUI thread only.
class WindowPlacement
{
public:
    virtual ~WindowPlacement() = default;

    // The installed placement; the top-level placement when none was installed.
    static WindowPlacement *instance();
    // Installs a placement (not owned; it must outlive its use). Null restores the top-level placement.
    static void install(WindowPlacement *placement);

    // A program's screen controller created the form (a window of the program).
    virtual void formCreated(QWidget *form, QObject *controller) = 0;
    // The program laid a form out on the window and displayed it.
    virtual void formDisplayed(QWidget *form) = 0;
    // Closes the window on behalf of the program: no close request of the user's is raised and nothing is
    // sent to the program; the caller deletes the form afterwards.
    virtual void forceClose(QWidget *form) = 0;

    // Shows the program's window where it belongs, restored when minimised, raised and activated;
    // maximised when the program's stored state says so.
    virtual void placeForm(QWidget *form, QObject *controller, bool maximised) = 0;
    // Whether the window of the widget may take the activation now: it is the active window, no window is
    // active, or it is a window that is being placed.
    virtual bool isActivationAllowed(const QWidget *widget) const = 0;
    // A program made the form its current window: the form's sub-window or tab comes to the front of the
    // window that holds it.
    virtual void bringToFront(QWidget *form) = 0;
    // Puts the containers of the company into training mode (the program named a training company).
    virtual void setTrainingMode(const QString &companyId) = 0;
};
