#pragma once

#include <functional>

// The wait until the user has finished with a document the desktop opened: the document is tested every
// two seconds. One that is never seen held ends the wait after 60 s (31 tests); one that was held ends it
// at the second free test in a row. A document held longer than two hours (an office program that
// crashed leaves a fresh lock behind) and a connection that stops end it too.
class HeldFileWait
{
public:
    static constexpr int probeIntervalSeconds = 2;
    static constexpr int neverHeldLimitSeconds = 60;
    static constexpr int heldLimitSeconds = 2 * 60 * 60;
    static constexpr int freeTestsToRelease = 2;

    enum class End { NeverHeld, Released, Limit, Stop };
    struct Result
    {
        End end = End::NeverHeld;
        bool seenHeld = false;
        int elapsedSeconds = 0;
        int probes = 0;
    };

    // Whether the document is held now.
    using Probe = std::function<bool()>;
    // Sleeps that many seconds; false when the wait must end at once (the connection stops).
    using Sleep = std::function<bool(int seconds)>;

    static Result run(const Probe &probe, const Sleep &sleep);

    HeldFileWait() = delete;
};
