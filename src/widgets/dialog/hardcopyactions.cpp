/*
 * Keeps one set of callbacks for the whole process, built on first use and replaced as a whole.
 */
#include "widgets/dialog/hardcopyactions.h"

namespace {

HardCopyActions &installedActions()
{
    static HardCopyActions actions;
    return actions;
}

} // namespace

const HardCopyActions &hardCopyActions()
{
    return installedActions();
}

void setHardCopyActions(HardCopyActions actions)
{
    installedActions() = std::move(actions);
}
