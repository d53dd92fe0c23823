/*
 * Holds the pointer to the main window's link in one atomic registry and passes calls on to it
 * from other threads. A request for a screen handler waits for its turn on the window's thread,
 * the other two commands are queued without waiting, and the user name is read directly. With
 * nothing registered, each of them does nothing or gives an empty answer.
 */
#include "protocol/seams/mainframelink.h"

#include "protocol/seams/guithreadcall.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>

#include <atomic>

namespace {

std::atomic<IMainFrameLink *> registeredLink{nullptr};

QObject *mainFrameObject()
{
    IMainFrameLink *link = registeredLink.load();
    return link ? link->mainFrameObject() : nullptr;
}

} // namespace

// The link is not owned here; null unregisters it, and whoever registers it must do so before it
// is destroyed.
void MainFrameLink::set(IMainFrameLink *link)
{
    registeredLink.store(link);
}

IMainFrameLink *MainFrameLink::get()
{
    return registeredLink.load();
}

bool MainFrameLink::requestScreenHandler(int id, int pid, int timeoutMs)
{
    IMainFrameLink *link = registeredLink.load();
    if (!link) {
        return false;
    }
    // The call runs later on the GUI thread; it goes through the registry again in case the main window
    // has gone in between.
    return NYX::runOnObjectThread(
        link->mainFrameObject(),
        [id, pid] {
            if (IMainFrameLink *current = registeredLink.load()) {
                current->requestScreenHandler(id, pid);
            }
        },
        timeoutMs);
}

void MainFrameLink::deleteScreenHandler(int id, int pid)
{
    QObject *target = mainFrameObject();
    if (!target) {
        return;
    }
    // The slot is looked up by name at run time, so a renamed slot or changed parameter types show
    // up only as this warning.
    if (!QMetaObject::invokeMethod(target, "deleteScreenHandler", Qt::QueuedConnection, Q_ARG(int, id),
                                   Q_ARG(int, pid))) {
        qWarning("MainFrameLink: the main window has no slot deleteScreenHandler(int,int)");
    }
}

void MainFrameLink::debugText(const QString &text)
{
    QObject *target = mainFrameObject();
    if (!target) {
        return;
    }
    if (!QMetaObject::invokeMethod(target, "debugText", Qt::QueuedConnection, Q_ARG(QString, text))) {
        qWarning("MainFrameLink: the main window has no slot debugText(QString)");
    }
}

QString MainFrameLink::userName()
{
    // Called on the caller's thread, without queuing.
    IMainFrameLink *link = registeredLink.load();
    return link ? link->userName() : QString();
}
