#include "net/MacOnLink.h"

#include "net/ArpRequest.h"
#include "net/Ipv4Interfaces.h"
#include "net/NeighbourTable.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <iterator>

namespace qamo {

bool FindMacWithoutRequest(std::uint32_t target, unsigned char mac[kMacAddressLength]) {
    // Not an address (or the broadcast address it converts to): nobody to ask.
    if (target == INADDR_NONE || target == INADDR_ANY) {
        return false;
    }
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses()) {
        if (entry.address == target) {
            if (!entry.hasMac) {
                return false;
            }
            std::copy(std::begin(entry.mac), std::end(entry.mac), mac);
            return true;
        }
    }
    return FindNeighbourMac(target, mac);
}

bool RequestMacOnLink(std::uint32_t target, int waitMs, unsigned char mac[kMacAddressLength],
                      CancelHandle cancel) {
    if (target == INADDR_NONE || target == INADDR_ANY) {
        return false;
    }
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses()) {
        const bool usable = (entry.flags & IFF_UP) != 0 && (entry.flags & IFF_LOOPBACK) == 0 &&
                            entry.hasMac && entry.netmask != INADDR_NONE;
        if (!usable || (entry.address & entry.netmask) != (target & entry.netmask)) {
            continue;
        }
        // Never ask for one of our own addresses, nor for the subnet's
        // broadcast address (a /31 has none).
        const bool broadcast = (target | entry.netmask) == INADDR_NONE && entry.netmask != htonl(0xFFFFFFFEU);
        if (target == entry.address || broadcast) {
            return false;
        }
        // The request always comes from this interface's own address and
        // hardware address.
        ArpSender sender;
        sender.interfaceIndex = entry.interfaceIndex;
        sender.address = entry.address;
        std::copy(std::begin(entry.mac), std::end(entry.mac), sender.mac);
        return RequestMacByArp(sender, target, waitMs, mac, cancel);
    }
    return false;
}

}  // namespace qamo
