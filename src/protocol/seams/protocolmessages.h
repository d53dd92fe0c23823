#pragma once

#include <QString>

class QObject;

// Where a connection's message-box requests go (ProtocolHandler's MsgBox signal: a handshake that failed,
// a received file that cannot be written). The protocol layer shows nothing itself; the GUI layers
// implement this interface and register it with ProtocolMessages::setSink.
class IProtocolMessageSink
{
public:
    enum class Origin {
        Handshake, // the server's answer to the login handshake (TIMEOUT, FAILED TO START, AUTHFAILED)
        Command,   // a command of a running program
    };

    virtual ~IProtocolMessageSink() = default;

    // Called on the GUI thread (the thread of the object registered with the sink). logo is the request's
    // icon name ("Error", "Warning", ...).
    virtual void showProtocolMessage(Origin origin, const QString &title, const QString &text,
                                     const QString &logo) = 0;
};

// The process-wide link to the sink. Callable from any thread.
class ProtocolMessages
{
public:
    // Registers the sink and the GUI-thread object whose thread it runs on; (null, null) unregisters.
    static void setSink(IProtocolMessageSink *sink, QObject *context);

    // Writes a log line for the request (the stderr log; a handshake also to startup.log) and queues it
    // to the sink. Without a sink only the log lines are written.
    static void post(IProtocolMessageSink::Origin origin, const QString &title, const QString &text,
                     const QString &logo);

    ProtocolMessages() = delete;
};
