/*
 * Joins two kinds of getifaddrs entries into one record per IPv4 address. The first pass collects
 * index and hardware address from the packet entries, keyed by interface name; the second turns
 * each IPv4 entry into a record and looks its interface up in that map. Two passes make the result
 * independent of the order in which the kinds are listed.
 */
#include "net/Ipv4Interfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace qamo {
namespace {

// Frees the whole list on each way out, exceptions included; the entries point into it, so it must
// outlive both passes.
struct IfaddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};
using IfaddrsList = std::unique_ptr<ifaddrs, IfaddrsDeleter>;

struct LinkInfo {
    unsigned index = 0;
    bool hasMac = false;
    unsigned char mac[6] = {};
};

// An IPv4 entry is named by its address label ("eth0" or "eth0:1").
std::string InterfaceNameOfLabel(const char* label) {
    // "eth0:1" becomes "eth0", the key the packet entry is stored under; without the cut an
    // aliased address would miss its hardware address.
    std::string name = label;
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(0, colon);
}

}  // namespace

std::vector<Ipv4InterfaceAddress> ListIpv4InterfaceAddresses() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return {};
    }
    // Ownership starts only after success, since a failed getifaddrs leaves no list to free.
    const IfaddrsList list(raw);

    std::map<std::string, LinkInfo> links;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        // ifa_addr may be null for an interface without an address, hence the test before the
        // family is read.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            LinkInfo& info = links[entry->ifa_name];
            info.index = static_cast<unsigned>(link->sll_ifindex);
            // Another length leaves hasMac false, and mac then means nothing although six bytes
            // are copied; sll_addr has room for eight.
            info.hasMac = link->sll_halen == 6;
            std::memcpy(info.mac, link->sll_addr, sizeof info.mac);
        }
    }

    std::vector<Ipv4InterfaceAddress> addresses;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        Ipv4InterfaceAddress item;
        item.interfaceName = InterfaceNameOfLabel(entry->ifa_name);
        item.flags = entry->ifa_flags;
        item.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        if (entry->ifa_netmask) {
            item.netmask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
        }
        const auto link = links.find(item.interfaceName);
        if (link != links.end()) {
            item.interfaceIndex = link->second.index;
            item.hasMac = link->second.hasMac;
            std::memcpy(item.mac, link->second.mac, sizeof item.mac);
        } else {
            // Without a packet entry the index is asked by name. It is 0 if that fails too, which
            // sorts the address first.
            item.interfaceIndex = if_nametoindex(item.interfaceName.c_str());
        }
        addresses.push_back(item);
    }
    // The address dump is not guaranteed to come in index order.
    std::stable_sort(addresses.begin(), addresses.end(),
                     [](const Ipv4InterfaceAddress& a, const Ipv4InterfaceAddress& b) {
                         return a.interfaceIndex < b.interfaceIndex;
                     });
    return addresses;
}

}  // namespace qamo
