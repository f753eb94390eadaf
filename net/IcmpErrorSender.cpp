/*
 * Judges ICMP errors by address, type and code alone, without asking the system. The caller
 * supplies the addresses, which are compared as raw network-order values, so one in host order
 * would not match.
 */
#include "net/IcmpErrorSender.h"

#include <algorithm>

namespace qamo {
namespace {

constexpr std::uint8_t kDestinationUnreachable = 3;
constexpr std::uint8_t kHostUnreachable = 1;

bool IsLoopback(std::uint32_t address) {
    // 127.0.0.0/8 in network order: its first byte is the lowest in memory.
    return reinterpret_cast<const unsigned char*>(&address)[0] == 127;
}

}  // namespace

bool IcmpErrorSenderAllowed(std::uint32_t sender, const IcmpErrorSenders& allowed) {
    if (IsLoopback(sender)) return true;
    if (sender == allowed.target) return true;
    if (allowed.gateway != 0 && sender == allowed.gateway) return true;
    return std::find(allowed.ownAddresses.begin(), allowed.ownAddresses.end(), sender) !=
           allowed.ownAddresses.end();
}

bool IsOwnNeighbourFailure(std::uint32_t sender, std::uint8_t icmpType, std::uint8_t icmpCode,
                           const std::vector<std::uint32_t>& ownAddresses) {
    // Type 3 with code 3, for example, is refused here even when an own address sent it.
    if (icmpType != kDestinationUnreachable || icmpCode != kHostUnreachable) return false;
    return IsLoopback(sender) ||
           std::find(ownAddresses.begin(), ownAddresses.end(), sender) != ownAddresses.end();
}

}  // namespace qamo
