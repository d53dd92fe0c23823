#pragma once

#include <QString>

class QObject;

// What the protocol layer needs of the main window (MainFrame). The main window implements this
// interface and registers itself with MainFrameLink::set at construction; the protocol layer reaches it
// only through MainFrameLink.
class IMainFrameLink
{
public:
    virtual ~IMainFrameLink() = default;

    // Called on the GUI thread (the thread of mainFrameObject()). Creates the screen controller for the
    // program process with the envelope's ID and PID, without parent, on the GUI thread, and enters it in
    // ScreenHandlerList with that ID and PID. Returns nothing: the caller finds the new controller there.
    virtual void requestScreenHandler(int id, int pid) = 0;

    // The main window as a QObject (GUI thread). The protocol layer posts these slots to it by name,
    // queued:
    //   deleteScreenHandler(int id, int pid)  removes the controller with that ID and PID after PROGRAMSTOP
    //                                         or at the end of its connection (nothing when none matches)
    //   debugText(QString text)               appends a protocol line to the debug window while visible
    virtual QObject *mainFrameObject() = 0;

    // Called on the GUI thread. The user name the main window holds (the login panel's user field); the
    // listener files it in the usage-statistics record of every accepted connection.
    virtual QString userName() const = 0;
};

// The process-wide link to the main window and the calls the protocol layer makes through it. Callable
// from any thread; every call does nothing while no main window is registered.
class MainFrameLink
{
public:
    // Longest wait of a protocol worker for requestScreenHandler on the GUI thread.
    static constexpr int requestTimeoutMs = 5000;

    // Registers the main window; null unregisters it (the main window does so in its destructor).
    static void set(IMainFrameLink *link);
    static IMainFrameLink *get();

    // From a protocol worker: runs IMainFrameLink::requestScreenHandler on the GUI thread and waits for it
    // at most timeoutMs. False when no main window is registered or it did not answer in time.
    static bool requestScreenHandler(int id, int pid, int timeoutMs = requestTimeoutMs);
    // Queued call of the main window's slot deleteScreenHandler(int, int).
    static void deleteScreenHandler(int id, int pid);
    // Queued call of the main window's slot debugText(QString).
    static void debugText(const QString &text);
    // The registered main window's user name; empty without one. GUI thread.
    static QString userName();

    MainFrameLink() = delete;
};
