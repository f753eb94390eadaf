// What a platform gives the window's watch: who hears the devices'
// announcements (Linux: a probe helper of its own; Windows: the neighbour
// table between the sweeps), this PC's networks, and the tests' hooks for
// the pause and the clock.
#pragma once

#include "net/Probes.h"
#include "scan/WatchRun.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qamo {

struct WatchSupport {
    // A listener on the interface of nearAddress; empty or null: sweeps only.
    std::function<std::unique_ptr<WatchListener>(Probes& probes, const std::string& nearAddress)>
        makeListener;
    // This PC's networks with their prefix lengths; empty: a /24 around each
    // of its addresses.
    std::function<std::vector<LocalNetwork>()> localNetworks;
    int intervalSeconds = kDefaultWatchIntervalSeconds;
    WatchWait wait;                    // empty: a pause that the stop ends
    std::function<WatchTime()> clock;  // empty: the system clock
};

}  // namespace qamo
