// The kernel's IPv4 neighbour (ARP) table, read over netlink. LookupMacAddress
// asks it before sending an ARP request of its own.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

namespace qamo {

// Hardware address of a usable neighbour entry (reachable, stale, delay,
// probe or permanent, with a six-byte link-layer address) for address
// (network order). False when the table has none.
bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]);

#ifndef _WIN32
struct NeighbourEntry {
    std::array<unsigned char, 6> mac{};
    // Reachable: the host answered the kernel's ARP within the last 15 to 45 s.
    bool confirmed = false;
    bool permanent = false;  // set by hand, proves nothing about the host
};
// Every usable entry of the table (one dump), by address (network order).
// The sweep reads it once instead of asking per address.
std::unordered_map<std::uint32_t, NeighbourEntry> ReadNeighbourEntries();
#endif

}  // namespace qamo
