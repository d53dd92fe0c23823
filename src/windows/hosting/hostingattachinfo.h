#pragma once

#include "widgets/controllerpointer.h"

#include <QPointer>
#include <QSize>

class WindowController;

// How a form came into its hosting window: its program, the program that started it with RUN, and the
// window's size before it arrived as a further tab.
struct HostingAttachInfo
{
    int pid = 0;                           // process pid of the form's program; 0 without one
    int parentPid = 0;                     // process pid of its run parent; 0 without one
    bool parentWaits = true;               // the RUN leaves the parent waiting (its mode is not 2)
    ControllerPointer<WindowController> parentHandler; // the run parent's controller
    QSize sizeBefore;                      // the window's size before this tab came in; invalid when none
};
