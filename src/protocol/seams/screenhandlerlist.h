#pragma once

#include <QList>
#include <QPointer>

// The process-wide list of live screen controllers (`screenHandlerList`), in creation order.
//
// A screen controller (ScreenHandler, a QObject on the GUI thread) is entered with the ID and PID of the
// program it serves as soon as they are set (MainFrame::requestScreenHandler), and leaves the list in
// MainFrame::deleteScreenHandler or in its own destructor. ID and PID are stored in the entry, so the
// protocol workers search the list by value and never read the controller object itself. Every access
// takes the list's own mutex: the GUI thread changes the list while protocol workers search it.
class ScreenHandlerList
{
public:
    struct Entry
    {
        QPointer<QObject> controller;
        int id = 0;
        int pid = 0;
    };

    // Appends the controller; an entry of the same controller is replaced (its ID and PID updated).
    static void add(QObject *controller, int id, int pid);
    // Removes the controller's entry; nothing when it is not listed.
    static void remove(QObject *controller);

    // The live controller whose entry has this ID and PID, or null.
    static QObject *find(int id, int pid);
    // The most recently added live controller, or null.
    static QObject *last();
    // The number of live controllers.
    static int count();
    // A copy of the live entries, oldest first.
    static QList<Entry> entries();

    ScreenHandlerList() = delete;
};
