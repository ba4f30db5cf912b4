// The timer of the HTML benchmarks that set two sides against each other
// on a shared machine: processor time, as waiting for a core is neither
// side's cost.
#pragma once

#include <ctime>
#include <functional>

// The processor seconds the process has taken so far.
inline double ProcessorNow() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

// The processor seconds Work takes.
inline double ProcessorSeconds(const std::function<void()>& Work) {
    const double Start = ProcessorNow();
    Work();
    return ProcessorNow() - Start;
}
