// Windows only: this PC's neighbour table as the watch reads it between its
// sweeps (scan/NeighbourWatchListener.h).
#pragma once

#include "net/NeighbourTable.h"

#include <optional>
#include <string>
#include <vector>

namespace qamo {

// One entry as the watch reads it: the address and the MAC that answered
// for it, as texts ("192.168.1.20", "00:1A:2B:3C:4D:5E").
struct ReachableNeighbour {
    std::string ip;
    std::string mac;
};

// The IPv4 entries of this PC's real interfaces (no loopback, no tunnel)
// that are reachable now: Windows confirmed within its reachable time (15 to
// 45 s) that the MAC answers for the address, by an ARP reply or a reply of
// the connection itself. Stale, delay and probe entries are left out (their
// device may have left minutes ago), as are permanent ones (set by hand,
// never confirmed) and multicast or broadcast addresses and MACs. Nothing
// when the table cannot be read. Not beside a sweep under Wine (see
// net/SweepActivity.h).
std::optional<std::vector<ReachableNeighbour>> ReadReachableNeighbours();

}  // namespace qamo
