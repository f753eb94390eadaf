// Linux only: the ICMP error sender check of net/IcmpErrorSender.h with
// what it reads from the kernel, for the one-at-a-time Ping and the sweeps
// (IcmpErrorSender_linux.cpp).
#pragma once

#include "net/IcmpErrorSender.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qamo {

// The check for the requests of one Ping or one sweep: this PC's addresses
// (getifaddrs) and each target's gateway (the kernel's route, netlink) are
// read only when an error from another sender arrives, and kept.
class IcmpErrorSenderFilter {
public:
    bool Allowed(std::uint32_t sender, std::uint32_t target);
    // The error is this PC's own "no ARP answer" (IsOwnNeighbourFailure).
    bool OwnNeighbourFailure(std::uint32_t sender, std::uint8_t icmpType, std::uint8_t icmpCode);

private:
    const std::vector<std::uint32_t>& OwnAddresses();

    std::optional<std::vector<std::uint32_t>> m_ownAddresses;
    std::unordered_map<std::uint32_t, std::uint32_t> m_gateways;  // by target
};

// The gateway of the kernel's route to target (network order), 0 when the
// route has none (on-link or local) or there is no route.
std::uint32_t LookupRouteGateway(std::uint32_t target);

}  // namespace qamo
