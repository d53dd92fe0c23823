#pragma once

#include <QString>

class DialogElementHandlers;
class QObject;

// What the handler's own dispatcher needs of the protocol handler that owns it. ProtocolHandler
// implements it (the members that AdapterHost and ElementHandlerHost declare with the same signature are
// served by one override). Every function is called on the protocol worker thread while an envelope is
// processed.
class DispatchHost
{
public:
    virtual ~DispatchHost() = default;

    // The screen controller (a ScreenHandler on the GUI thread) of the envelope being processed; null
    // between envelopes. The dispatcher reaches it only by queued calls of its slots by name.
    virtual QObject *currentController() const = 0;

    // The envelope's ID and PID (the program's process id); 0 between envelopes.
    virtual int currentEnvelopeId() const = 0;
    virtual int currentProcessId() const = 0;

    // Sends one reply line to the program at once through the connection's reply path (protocol trace,
    // the session's socket, the SSH tunnel or the WebSocket), never through a form's pending list.
    virtual void sendReplyNow(const QString &replyLine) = 0;

    // One value of the current program's PROGRAMSTARTUP environment; empty when absent.
    virtual QString startupEnvironmentValue(const QString &name) const;

    // The handler's element handlers; PROGRAMSTARTUP runs their startup handler (the program's ENV).
    virtual DialogElementHandlers &elementHandlers() = 0;

    // The handler's MsgBox signal (a message-box request with no receiver in the protocol layer).
    virtual void requestMessageBox(const QString &title, const QString &text, const QString &logo,
                                   const QString &buttons, const QString &defButton, int reply) = 0;

    // The program's code set (its DB_LOCALE; "UTF-8" until a program sends one).
    virtual QString serverCodeSet() const = 0;

    // True for a session the user's login started (the SSH tunnel, the WebSocket gateway, the direct
    // connection); false for a program that connected to the local listener by itself.
    virtual bool startedByLogin() const { return false; }

    // True once the connection is going away: waits of a frontcall end early.
    virtual bool stopRequested() const = 0;

    // Whether the last file handed to the desktop by the file-execution frontcall could be opened
    // (1) or not (0). The default keeps nothing.
    virtual void setLastExecuteStatus(int status) { Q_UNUSED(status) }

    // Links every live screen controller to the controller of the program that started it. The default
    // posts the main window's slot linkRunChildren() (queued, so it runs after the calls already posted
    // to the current controller).
    virtual void linkRunChildren();
};
