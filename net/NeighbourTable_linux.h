// Linux only: the whole neighbour table in one netlink dump, for the ARP
// sweep (NeighbourTable_linux.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

namespace qamo {

struct NeighbourEntry {
    std::array<unsigned char, 6> mac{};
    // Reachable: the host answered the kernel's ARP within the last 15 to 45 s.
    bool confirmed = false;
    bool permanent = false;  // set by hand, proves nothing about the host
};
// Every usable entry of the table (one dump), by address (network order).
// The sweep reads it once instead of asking per address.
std::unordered_map<std::uint32_t, NeighbourEntry> ReadNeighbourEntries();

}  // namespace qamo
