// What every search runs with besides the tool's state and its own inputs:
// the probes it sends through, the observer it reports to, the stop it checks
// and the clock it reads. The window, the command line, the benchmarks and the
// tests build one per run and hand it to ScanRange or RunFreeSearch.
#pragma once

#include "net/Probes.h"
#include "scan/ScanObserver.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>

namespace qamo {

// Where a search reads the time (the parallel searches' progress and summary
// texts). Empty: the steady clock.
using SearchClock = std::function<std::chrono::steady_clock::time_point()>;

// Follow-up steps of the parallel searches that run at the same time. A name
// lookup or a connection test mostly waits for the network, so more workers
// than cores pay off; the bound keeps the number of threads and open sockets
// small.
inline constexpr std::size_t kFollowUpWorkers = 32;

struct SearchRun {
    Probes& probes;
    ScanObserver& observer;
    // Checked between addresses; the parallel searches also hand it to the
    // sweep and check it before each follow-up step.
    std::stop_token stop = {};
    SearchClock clock = {};
    // How many follow-up steps the parallel searches run at once (1: in the
    // table's or the walk's order, one after the other).
    std::size_t followUpWorkers = kFollowUpWorkers;

    std::chrono::steady_clock::time_point Now() const {
        return clock ? clock() : std::chrono::steady_clock::now();
    }
};

}  // namespace qamo
