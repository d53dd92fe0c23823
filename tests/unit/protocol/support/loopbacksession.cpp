#include "loopbacksession.h"

#include "fakefglclient.h"

#include "protocol/engine/clienttcp.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QHostAddress>

LoopbackMainFrame::LoopbackMainFrame(ControllerFactory factory)
    : m_factory(std::move(factory))
{
}

LoopbackMainFrame::~LoopbackMainFrame()
{
    for (const QPointer<QObject> &controller : std::as_const(controllers))
        ScreenHandlerList::remove(controller);
}

void LoopbackMainFrame::requestScreenHandler(int id, int pid)
{
    QObject *controller = m_factory(this);
    // A second request for the same PID replaces the entry here, while the count in requests goes
    // on rising.
    controllers.insert(pid, controller);
    ++requests[pid];
    ScreenHandlerList::add(controller, id, pid);
}

void LoopbackMainFrame::deleteScreenHandler(int id, int pid)
{
    if (QObject *controller = ScreenHandlerList::find(id, pid)) {
        // Taken off the list at once, though the object itself lives until the event loop runs.
        ScreenHandlerList::remove(controller);
        controller->deleteLater();
    }
}

LoopbackSession::LoopbackSession(LoopbackMainFrame::ControllerFactory factory)
    : m_link(std::make_unique<LoopbackMainFrame>(std::move(factory)))
{
    MainFrameLink::set(m_link.get());
}

LoopbackSession::~LoopbackSession()
{
    // The program goes first, then the listener with its worker, and the link last: the worker may still
    // reach the link while it stops.
    m_client.reset();
    m_server.reset();
    MainFrameLink::set(nullptr);
    m_link.reset();
}

bool LoopbackSession::start()
{
    m_server = std::make_unique<ClientTcp>();
    // Port 0 lets the system pick a free port, which serverPort() then tells the client.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_client = std::make_unique<FakeFglClient>();
    return m_client->connectTo(m_server->serverPort());
}

void LoopbackSession::send(int id, int pid, const QByteArray &commands)
{
    // The line feed ends the envelope's line.
    m_client->send(fakeEnvelope(id, pid, commands) + '\n');
}
