/*
 * Polls through the two functions it is given and counts only the intervals slept, so the time a
 * probe itself takes does not count towards the limits.
 */
#include "protocol/dispatch/heldfilewait.h"

HeldFileWait::Result HeldFileWait::run(const Probe &probe, const Sleep &sleep)
{
    Result result;
    int freeTests = 0;
    for (;;) {
        ++result.probes;
        if (probe()) {
            result.seenHeld = true;
            // Free tests must follow each other: held, free, held, free does not end the wait, but
            // one more free test does.
            freeTests = 0;
        } else if (result.seenHeld) {
            if (++freeTests >= freeTestsToRelease) {
                result.end = End::Released;
                return result;
            }
        } else if (result.elapsedSeconds >= neverHeldLimitSeconds) {
            result.end = End::NeverHeld;
            return result;
        }
        if (result.elapsedSeconds >= heldLimitSeconds) {
            result.end = End::Limit;
            return result;
        }
        if (!sleep(probeIntervalSeconds)) {
            result.end = End::Stop;
            return result;
        }
        result.elapsedSeconds += probeIntervalSeconds;
    }
}
