/*
 * Holds the current help-chat port in one GUI-thread object, which other threads change through
 * the queued publish().
 */
#include "protocol/ssh/helpchatport.h"

#include <QCoreApplication>
#include <QMetaObject>

HelpChatPort *HelpChatPort::instance()
{
    static HelpChatPort *port = [] {
        auto *created = new HelpChatPort;
        // The first call may come from a worker thread, but the queued calls must run on the
        // application's thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return port;
}

void HelpChatPort::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    Q_EMIT portChanged(port);
}

void HelpChatPort::publish(int port, int expectedPort)
{
    HelpChatPort *target = instance();
    QMetaObject::invokeMethod(
        target,
        [target, port, expectedPort] {
            // Compared when the call runs, so publish(0, 50001) changes nothing once 50002 is the
            // current port.
            if (expectedPort == 0 || expectedPort == target->port())
                target->setPort(port);
        },
        Qt::QueuedConnection);
}
