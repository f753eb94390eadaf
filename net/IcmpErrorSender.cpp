#include "net/IcmpErrorSender.h"

#include <algorithm>

namespace qamo {

bool IcmpErrorSenderAllowed(std::uint32_t sender, const IcmpErrorSenders& allowed) {
    // 127.0.0.0/8 in network order: its first byte is the lowest in memory.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&sender);
    if (bytes[0] == 127) return true;
    if (sender == allowed.target) return true;
    if (allowed.gateway != 0 && sender == allowed.gateway) return true;
    return std::find(allowed.ownAddresses.begin(), allowed.ownAddresses.end(), sender) !=
           allowed.ownAddresses.end();
}

}  // namespace qamo
