/*
 * Keeps one process-wide placement pointer, null until install() sets it; instance() reads it on
 * each call and otherwise returns a static top-level placement.
 */
#include "windows/placement/windowplacement.h"

#include "windows/placement/toplevelplacement.h"

namespace {

WindowPlacement *&installedPlacement()
{
    static WindowPlacement *placement = nullptr;
    return placement;
}

} // namespace

WindowPlacement *WindowPlacement::instance()
{
    static TopLevelPlacement topLevel;
    WindowPlacement *placement = installedPlacement();
    return placement ? placement : &topLevel;
}

void WindowPlacement::install(WindowPlacement *placement)
{
    installedPlacement() = placement;
}
