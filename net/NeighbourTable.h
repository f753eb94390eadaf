// The kernel's IPv4 neighbour (ARP) table, read over netlink. LookupMacAddress
// asks it before sending an ARP request of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace qamo {

// Hardware address of a usable neighbour entry (reachable, stale, delay,
// probe or permanent, with a six-byte link-layer address) for address
// (network order). False when the table has none.
bool FindNeighbourMac(std::uint32_t address, unsigned char mac[6]);

// For each of addresses (network order): its entry is reachable, so its
// device answered ARP within the last seconds. The table is read once. On
// Windows each on-link address is first asked by SendARP (which tries
// several times itself), several at once; the table answers for the rest
// and where SendARP is not supported (Wine).
std::vector<bool> ReachableNeighbours(const std::vector<std::uint32_t>& addresses);

}  // namespace qamo
