// The timer of the graphics benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The best time in seconds of Work over Runs runs, Prepare running untimed
// before each.
inline double BestTimeOfRuns(int Runs, const std::function<void()>& Work, const std::function<void()>& Prepare = {}) {
    double Best = 1e9;
    for (int Run = 0; Run < Runs; ++Run) {
        if (Prepare) Prepare();
        const auto Start = std::chrono::steady_clock::now();
        Work();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Best;
}
