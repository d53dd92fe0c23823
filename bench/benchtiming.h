#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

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

namespace Bench {

// The median time of the runs of the work, in milliseconds.
template<typename Work>
double medianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace Bench
