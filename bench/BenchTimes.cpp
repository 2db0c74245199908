/*
 * Times callbacks on the steady clock, which clock adjustments cannot move, and sorts the samples
 * so callers can pick medians or quartiles by index.
 */
#include "bench/BenchTimes.h"

#include <algorithm>
#include <chrono>

double Ms(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // Needs at least one time. Nine give index 4, the true middle; four give index 2, the upper of
    // the middle pair.
    return times[times.size() / 2];
}

std::vector<std::vector<double>> SortedTimesInTurn(const std::vector<std::function<void()>>& runs,
                                                   int repeats)
{
    std::vector<std::vector<double>> times(runs.size());
    for (int i = 0; i < repeats; ++i)
        for (std::size_t r = 0; r < runs.size(); ++r)
            times[r].push_back(Ms(runs[r]));
    for (auto& t : times)
        std::sort(t.begin(), t.end());
    return times;
}
