#pragma once

#include <QElapsedTimer>

#include <algorithm>

// The best of several runs of one measurement, in milliseconds; sink keeps the results alive so that the
// work is not optimised away. Benchmarks alternate the runs of all their measurements, so that a busy
// machine disturbs them alike.
struct BenchTiming
{
    double best = 1e300;
    qsizetype sink = 0;

    template<typename Work>
    void measure(Work work)
    {
        QElapsedTimer timer;
        timer.start();
        sink += work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
};
