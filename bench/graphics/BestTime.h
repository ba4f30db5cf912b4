// The timers of the graphics benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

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

// One workload of a comparison and what runs untimed before each run of it.
struct TTimedSide {
    std::function<void()> Work, Prepare = {};
};

// The best times in seconds of each of Sides over Rounds rounds in which
// each runs once, in turn, so that a change in the machine's load reaches
// all alike; the side that goes first moves on by one from round to round,
// so that none always runs in the caches and the heap another left.
inline std::vector<double> BestTimesOfSidesInTurns(int Rounds, const std::vector<TTimedSide>& Sides) {
    std::vector<double> Best(Sides.size(), 1e9);
    for (int Round = 0; Round < Rounds; ++Round)
        for (size_t Turn = 0; Turn < Sides.size(); ++Turn) {
            const size_t Side = (size_t(Round) + Turn) % Sides.size();
            Best[Side] = std::min(Best[Side], BestTimeOfRuns(1, Sides[Side].Work, Sides[Side].Prepare));
        }
    return Best;
}

// The same for two sides, ours and a peer's.
struct TBestTimes {
    double Ours = 1e9, Peer = 1e9;
};
inline TBestTimes BestTimesInTurns(int Rounds, const TTimedSide& Ours, const TTimedSide& Peer) {
    const std::vector<double> Best = BestTimesOfSidesInTurns(Rounds, {Ours, Peer});
    return {Best[0], Best[1]};
}
