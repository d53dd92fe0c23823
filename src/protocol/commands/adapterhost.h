#pragma once

#include <QString>

class DialogElementHandlers;

// What DesktopProtocolAdapter needs of the protocol handler that owns it. ProtocolHandler implements
// it. Every function is called on the protocol worker thread.
class AdapterHost
{
public:
    virtual ~AdapterHost() = default;

    // The handler's element handlers (INPUT, CONSTRUCT, DISPLAY ARRAY, INPUT ARRAY, MENU, DISPLAY TO,
    // WAITFOREVENT); they work on the handler's current controller.
    virtual DialogElementHandlers &elementHandlers() = 0;

    // Sends one reply line to the program at once, through the connection's reply path (protocol trace,
    // one line per element, the session's socket or the SSH tunnel), without waiting in a form's pending
    // list. Callable from the worker thread.
    virtual void sendReplyNow(const QString &replyLine) = 0;

    // The process id (the envelope's PID) of the program being processed; 0 between envelopes. A value
    // the worker owns, so it is read without touching a GUI object.
    virtual int currentProcessId() const = 0;

    // Decodes the Base64 text of a received document into document text (ProtocolHandler::encodeXMLFile).
    virtual QString encodeXMLFile(const QString &base64Text) const = 0;
};
