// Records the tool keeps about addresses: one HostRecord per probed address of
// the last search, one LocalAddressRecord per IPv4 address of this PC.
// Read by the searches, the result views, the protocol and the main window.
#pragma once

#include "net/HostName.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qamo {

// Flags of HostRecord::state. Each is added at most once per record; a state
// other than 0 always has HOST_REACHABLE.
constexpr std::int32_t HOST_REACHABLE = 0x01;
constexpr std::int32_t HOST_MAC_KNOWN = 0x02;
constexpr std::int32_t HOST_NAME_KNOWN = 0x04;
constexpr std::int32_t HOST_SERVICE_OPEN = 0x08;
constexpr std::int32_t HOST_QAMO_DEVICE = 0x10;

struct HostRecord {
    std::string ip;    // dotted decimal, as FormatIPv4 writes it
    std::string mac;   // "%02X:%02X:..." or empty
    std::string name;  // the host's name (HOST_NAME_KNOWN) or empty
    std::int32_t state = 0;
    // Answered ARP but not the echo request (a firewall that drops echo):
    // someone uses the address. The range scan's row stays P = 0; the free
    // search does not count it as free. Not a state flag: the protocol and
    // the colours stay.
    bool arpOnly = false;
    // The request never left this PC (full neighbour table or buffers, no
    // route): neither answering nor free, its result is unknown.
    bool unknown = false;
    // A second, different MAC that answered ARP for this address too (an
    // address conflict, or ARP poisoning); empty when only one answered.
    std::string conflictMac = {};
    // Where name came from: the reverse lookup, or the host itself (NetBIOS,
    // multicast DNS) when it has no reverse name. None without a name.
    NameSource nameSource = NameSource::None;

    bool Has(std::int32_t flag) const { return (state & flag) != 0; }
    bool operator==(const HostRecord&) const = default;
};

struct LocalAddressRecord {
    std::string ip;
    std::string mac;  // empty when the lookup failed
    std::int32_t state = 0;
    std::string hostName;
    bool active = true;

    bool operator==(const LocalAddressRecord&) const = default;
};

using HostTable = std::vector<HostRecord>;
using LocalAddressTable = std::vector<LocalAddressRecord>;

}  // namespace qamo
