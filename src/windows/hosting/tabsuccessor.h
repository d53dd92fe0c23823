#pragma once

#include <QList>

// Which tab becomes current when a hosting window's tab goes away.
namespace NYX::TabSuccessor {

// What the choice needs to know of one tab, in tab order.
struct TabOrigin
{
    int pid = 0;
    int parentPid = 0;
    bool parentWaits = true;
};

// The current tab stays as it is (the closed one was not current).
inline constexpr int keepActive = -1;
// The tab bar picks the next tab on its own.
inline constexpr int tabBarDefault = -2;

// For the closed tab at position closing: keepActive when it was not current; else the last other tab
// of the same program; else, when it was started by a RUN that left its parent waiting, the last tab of
// that parent program; else tabBarDefault. Positions count in the list given (the closed tab included).
int choose(const QList<TabOrigin> &tabs, int closing, bool wasActive);

} // namespace NYX::TabSuccessor
