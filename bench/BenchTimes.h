#pragma once

#include <functional>
#include <vector>

// Timing for the benchmarks, in milliseconds.

// How long one call of run takes.
double Ms(const std::function<void()>& run);

// The middle one of times.
double Median(std::vector<double> times);

// Each run's times over repeats rounds, sorted. The runs take turns, so a
// busy moment of the machine falls on every side of a ratio alike.
std::vector<std::vector<double>> SortedTimesInTurn(const std::vector<std::function<void()>>& runs,
                                                   int repeats);
