/*
 * Holds one atomic flag that starts false and is not reset here.
 */
#include "protocol/ssh/quitrequest.h"

#include <atomic>

namespace NYX {

namespace {

std::atomic<bool> quitFlag{false};

} // namespace

void requestQuit()
{
    quitFlag.store(true);
}

bool quitRequested()
{
    return quitFlag.load();
}

} // namespace NYX
