/*
 * Stands in for the main window: a request creates a controller and lists it, a deletion takes it
 * off the list and schedules its end, and both are logged as "id/pid". QPointers keep the history
 * without owning a live object's lifetime.
 */
#include "fakemainframe.h"

#include "protocol/seams/screenhandlerlist.h"

FakeMainFrame::FakeMainFrame(QObject *parent)
    : QObject(parent)
{
    MainFrameLink::set(this);
}

FakeMainFrame::~FakeMainFrame()
{
    MainFrameLink::set(nullptr);
    for (const QPointer<FakeScreenController> &controller : std::as_const(m_controllers)) {
        if (controller) {
            // The controller leaves the list before it is deleted, so the list never holds a
            // dangling pointer.
            ScreenHandlerList::remove(controller);
            delete controller.data();
        }
    }
}

void FakeMainFrame::requestScreenHandler(int id, int pid)
{
    m_requests.append(QStringLiteral("%1/%2").arg(id).arg(pid));
    if (m_onRequest) {
        m_onRequest(id, pid);
    }
    if (!m_createsControllers) {
        return;
    }
    auto *controller = new FakeScreenController(id, pid);
    controller->setIdentity(m_programName, m_firma, m_database);
    m_controllers.append(controller);
    ScreenHandlerList::add(controller, id, pid);
}

void FakeMainFrame::setControllerIdentity(const QString &programName, const QString &firma,
                                          const QString &database)
{
    m_programName = programName;
    m_firma = firma;
    m_database = database;
}

FakeScreenController *FakeMainFrame::controllerForPid(int pid) const
{
    // Searching from the newest end matters when a PID was used twice: the later live controller
    // wins.
    for (auto it = m_controllers.crbegin(); it != m_controllers.crend(); ++it) {
        if (*it && (*it)->pid() == pid) {
            return it->data();
        }
    }
    return nullptr;
}

void FakeMainFrame::deleteScreenHandler(int id, int pid)
{
    m_deletions.append(QStringLiteral("%1/%2").arg(id).arg(pid));
    for (const QPointer<FakeScreenController> &controller : std::as_const(m_controllers)) {
        if (controller && controller->id() == id && controller->pid() == pid) {
            // The messages are copied now, because the controller is gone once the event loop
            // handles deleteLater.
            m_messagesAtDeletion.insert(pid, controller->messages());
            ScreenHandlerList::remove(controller);
            controller->deleteLater();
        }
    }
}

void FakeMainFrame::debugText(const QString &text)
{
    m_debugTexts.append(text);
}
