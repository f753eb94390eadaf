// Who may end an echo request with an ICMP error. Any host on the LAN can
// send "host unreachable" for any address; believed, it turns an answering
// host into a free address. So an error counts only when it comes from the
// target itself, from the gateway the route to the target names, or from
// this PC's own stack (one of its own addresses, or loopback). Used by the
// one-at-a-time Ping and by the sweeps, on raw and datagram sockets.
#pragma once

#include <cstdint>
#include <vector>

namespace qamo {

struct IcmpErrorSenders {
    std::uint32_t target = 0;                 // network order
    std::uint32_t gateway = 0;                // the route's gateway; 0 for an on-link target
    std::vector<std::uint32_t> ownAddresses;  // this PC's IPv4 addresses, network order
};

// True when an ICMP error from sender (network order) may end the request.
bool IcmpErrorSenderAllowed(std::uint32_t sender, const IcmpErrorSenders& allowed);

// True for the "host unreachable" that this PC's own stack sends itself when
// its ARP for an on-link target got no answer (the neighbour entry failed,
// and with it every request queued on it, also one sent just before). No
// device took the address: that is silence, the same as a time-out, and not
// an error that the target or its gateway reported.
bool IsOwnNeighbourFailure(std::uint32_t sender, std::uint8_t icmpType, std::uint8_t icmpCode,
                           const std::vector<std::uint32_t>& ownAddresses);

}  // namespace qamo
