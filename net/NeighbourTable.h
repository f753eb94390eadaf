// The kernel's IPv4 neighbour (ARP) table, read over netlink. LookupMacAddress
// asks it before sending an ARP request of its own.
#pragma once

#include <cstdint>

namespace qamo {

// Hardware address of a usable neighbour entry (reachable, stale, delay,
// probe or permanent, with a six-byte link-layer address) for address
// (network order). False when the table has none.
bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]);

}  // namespace qamo
