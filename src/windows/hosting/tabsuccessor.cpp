/*
 * Finds the successor by comparing program ids from the last tab backwards, so the rightmost match
 * wins.
 */
#include "windows/hosting/tabsuccessor.h"

namespace NYX::TabSuccessor {

namespace {

int lastOtherWithPid(const QList<TabOrigin> &tabs, int closing, int pid)
{
    for (int position = int(tabs.size()) - 1; position >= 0; --position) {
        if (position != closing && tabs.at(position).pid == pid)
            return position;
    }
    return -1;
}

} // namespace

int choose(const QList<TabOrigin> &tabs, int closing, bool wasActive)
{
    if (!wasActive)
        return keepActive;
    if (closing < 0 || closing >= tabs.size())
        return tabBarDefault;
    const TabOrigin &closed = tabs.at(closing);
    // Tabs with pid 0 never count as siblings of each other.
    if (closed.pid != 0) {
        const int sibling = lastOtherWithPid(tabs, closing, closed.pid);
        if (sibling >= 0)
            return sibling;
    }
    // With pids 7, 7, 9 and tab 2 closing, parentPid 7 gives position 1 if the parent waits.
    if (closed.parentWaits && closed.parentPid > 0) {
        const int parent = lastOtherWithPid(tabs, closing, closed.parentPid);
        if (parent >= 0)
            return parent;
    }
    return tabBarDefault;
}

} // namespace NYX::TabSuccessor
