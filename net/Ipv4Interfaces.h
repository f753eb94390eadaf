// This PC's IPv4 interface addresses, read from getifaddrs, with each
// interface's index and hardware address. Used by the local host routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qamo {

struct Ipv4InterfaceAddress {
    std::string interfaceName;  // without an address label's ":tag"
    unsigned interfaceIndex = 0;
    unsigned flags = 0;         // IFF_UP, IFF_LOOPBACK, ...
    std::uint32_t address = 0;  // network order
    std::uint32_t netmask = 0;  // network order
    bool hasMac = false;        // a six-byte hardware address is known
    unsigned char mac[6] = {};
};

// Every IPv4 address of every interface (loopback and down ones included),
// stably sorted by interface index so that one interface keeps the kernel's
// address order. Empty when getifaddrs fails.
std::vector<Ipv4InterfaceAddress> ListIpv4InterfaceAddresses();

}  // namespace qamo
