/*
 * Keeps one mutex-guarded list that the GUI thread changes and protocol workers search. Entries
 * hold guarded pointers, so a controller destroyed without remove() turns null in its entry;
 * readers pass over it, and the next add() or remove() erases it. The list order is the order of
 * the add() calls, which last() and entries() rely on.
 */
#include "protocol/seams/screenhandlerlist.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &listMutex()
{
    static QMutex mutex;
    return mutex;
}

// Guarded by listMutex(). Entries whose controller is gone are skipped by every reader and dropped at the
// next change.
QList<ScreenHandlerList::Entry> &listEntries()
{
    static QList<ScreenHandlerList::Entry> entries;
    return entries;
}

void dropDeadEntries(QList<ScreenHandlerList::Entry> &entries)
{
    entries.removeIf([](const ScreenHandlerList::Entry &entry) { return entry.controller.isNull(); });
}

} // namespace

void ScreenHandlerList::add(QObject *controller, int id, int pid)
{
    if (!controller) {
        return;
    }
    QMutexLocker locker(&listMutex());
    auto &entries = listEntries();
    dropDeadEntries(entries);
    // Replacing moves the controller to the end: after adding A, B and A again the list is B, A,
    // and last() returns A.
    entries.removeIf([controller](const Entry &entry) { return entry.controller == controller; });
    entries.append(Entry{controller, id, pid});
}

void ScreenHandlerList::remove(QObject *controller)
{
    QMutexLocker locker(&listMutex());
    auto &entries = listEntries();
    // A null controller is accepted and only clears dead entries.
    entries.removeIf([controller](const Entry &entry) {
        return entry.controller.isNull() || entry.controller == controller;
    });
}

QObject *ScreenHandlerList::find(int id, int pid)
{
    QMutexLocker locker(&listMutex());
    for (const Entry &entry : std::as_const(listEntries())) {
        if (entry.id == id && entry.pid == pid && !entry.controller.isNull()) {
            return entry.controller.data();
        }
    }
    return nullptr;
}

QObject *ScreenHandlerList::last()
{
    QMutexLocker locker(&listMutex());
    const auto &entries = listEntries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (!it->controller.isNull()) {
            return it->controller.data();
        }
    }
    return nullptr;
}

int ScreenHandlerList::count()
{
    QMutexLocker locker(&listMutex());
    const auto &entries = listEntries();
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [](const Entry &entry) { return !entry.controller.isNull(); }));
}

QList<ScreenHandlerList::Entry> ScreenHandlerList::entries()
{
    QMutexLocker locker(&listMutex());
    // The dead entries are dropped from the copy, so the stored list stays as it is.
    QList<Entry> live = listEntries();
    dropDeadEntries(live);
    return live;
}
