#pragma once

#include <QObject>

// The local port of the help-chat forward of the current SSH login (0 while there is none). The help-chat
// client reads it and follows its changes. Lives on the GUI thread.
class HelpChatPort : public QObject
{
    Q_OBJECT
public:
    static HelpChatPort *instance();

    int port() const { return m_port; }
    void setPort(int port);

    // From any thread: on the GUI thread, sets the port when expectedPort is 0 or equals the current port,
    // so the withdrawal of an earlier forwarder never clears the port of a later one.
    static void publish(int port, int expectedPort);

Q_SIGNALS:
    void portChanged(int port);

private:
    using QObject::QObject;
    int m_port = 0;
};
