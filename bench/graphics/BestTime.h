// The timers of the graphics benchmarks.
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

// One workload of a comparison and what runs untimed before each run of it.
struct TTimedSide {
    std::function<void()> Work, Prepare = {};
};

// The best times in seconds of Ours and Peer over Rounds rounds in which each
// runs once, in turn, so that a change in the machine's load reaches both
// alike; the side that goes first changes from round to round, so that
// neither always runs in the caches and the heap the other left.
struct TBestTimes {
    double Ours = 1e9, Peer = 1e9;
};
inline TBestTimes BestTimesInTurns(int Rounds, const TTimedSide& Ours, const TTimedSide& Peer) {
    TBestTimes Best;
    const auto RunOurs = [&] { Best.Ours = std::min(Best.Ours, BestTimeOfRuns(1, Ours.Work, Ours.Prepare)); };
    const auto RunPeer = [&] { Best.Peer = std::min(Best.Peer, BestTimeOfRuns(1, Peer.Work, Peer.Prepare)); };
    for (int Round = 0; Round < Rounds; ++Round) {
        if (Round % 2 == 0) {
            RunOurs();
            RunPeer();
        } else {
            RunPeer();
            RunOurs();
        }
    }
    return Best;
}
