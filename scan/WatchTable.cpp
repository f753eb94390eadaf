/*
 * Turns sightings into a list of hosts and the events that tell how the list changed. Sighted
 * matches a sighting to a host by MAC first and by address second, then adds the host, brings it
 * back or updates it. After a sweep the caller passes the answers through Sighted and only then
 * calls SweepEnded, which marks the silent hosts of the range. UntestedDevices and ServiceTested
 * serve the service test that follows. Nothing here locks, so callers on several threads must
 * guard the table, as WatchSession does with its mutex.
 */
#include "scan/WatchTable.h"

#include "scan/AddressText.h"

#include <algorithm>
#include <cctype>

namespace qamo {

namespace {

std::optional<std::uint32_t> AddressValue(const std::string& ip) {
    const auto octets = Ipv4Address::ParseLax(ip);
    if (!octets) return std::nullopt;
    const auto address = Ipv4Address::FromOctets(*octets);
    if (!address) return std::nullopt;
    return address->ToHostOrder();
}

std::uint32_t Mask(int prefixLength) {
    // Shifting a 32-bit value by 32 is undefined, so /0 is handled apart. For /24 the shift is 8
    // and the mask 0xFFFFFF00. The prefix must not exceed 32, which ParseLocalNetwork checks.
    return prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // An empty prefix matches nothing; otherwise a table built without a maker prefix would mark
    // every MAC as a device.
    if (prefix.empty() || text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

const char* WatchSourceWord(WatchSource source) {
    switch (source) {
    case WatchSource::Sweep:
        return "Sweep";
    case WatchSource::Arp:
        return "ARP";
    case WatchSource::Dhcp:
        return "DHCP";
    case WatchSource::Neighbour:
        return "Nachbartabelle";
    }
    return "";
}

const char* WatchEventWord(WatchEventKind kind) {
    switch (kind) {
    case WatchEventKind::New:
        return "neu";
    case WatchEventKind::Gone:
        return "weg";
    case WatchEventKind::Changed:
        return "geändert";
    }
    return "";
}

// An address that cannot be read adds no entry. Two addresses in one /24 add one entry each, which
// leaves the answer of OutsideNetworks the same.
std::vector<LocalNetwork> NetworksAround(const LocalAddressTable& table) {
    std::vector<LocalNetwork> networks;
    for (const LocalAddressRecord& record : table)
        if (const auto network = ParseLocalNetwork(record.ip)) networks.push_back(*network);
    return networks;
}

std::optional<LocalNetwork> ParseLocalNetwork(const std::string& text) {
    const std::size_t slash = text.find('/');
    const auto address = AddressValue(text.substr(0, slash));
    if (!address) return std::nullopt;
    int prefix = 24;
    if (slash != std::string::npos) {
        const std::string digits = text.substr(slash + 1);
        // At most two digits, and digits only, keep stoi from throwing: "/", "/+8" and "/024" end
        // here, "/33" just below.
        if (digits.empty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        prefix = std::stoi(digits);
        if (prefix > 32) return std::nullopt;
    }
    return LocalNetwork{*address, prefix};
}

std::string LocalNetworkText(const LocalNetwork& network) {
    const std::uint32_t base = network.address & Mask(network.prefixLength);
    return FormatIPv4(static_cast<int>(base >> 24), static_cast<int>((base >> 16) & 0xFF),
                      static_cast<int>((base >> 8) & 0xFF), static_cast<int>(base & 0xFF)) +
           "/" + std::to_string(network.prefixLength);
}

bool OutsideNetworks(const std::string& ip, const std::vector<LocalNetwork>& networks) {
    const auto address = AddressValue(ip);
    if (!address || networks.empty()) return false;
    return std::none_of(networks.begin(), networks.end(), [&](const LocalNetwork& network) {
        const std::uint32_t mask = Mask(network.prefixLength);
        return (*address & mask) == (network.address & mask);
    });
}

WatchTable::WatchTable(std::vector<LocalNetwork> networks, std::string deviceMacPrefix)
    : m_networks(std::move(networks)), m_deviceMacPrefix(std::move(deviceMacPrefix)) {}

// The pointer leads into m_hosts and is invalid once a host is added. MACs are compared exactly,
// unlike the maker prefix, so sightings must spell them in one way.
WatchHost* WatchTable::FindByMac(const std::string& mac) {
    if (mac.empty()) return nullptr;
    for (WatchHost& host : m_hosts)
        if (host.mac == mac) return &host;
    return nullptr;
}

WatchHost* WatchTable::FindPresentAt(const std::string& ip, const WatchHost* besides) {
    if (ip.empty()) return nullptr;
    for (WatchHost& host : m_hosts)
        if (&host != besides && !host.gone && host.ip == ip) return &host;
    return nullptr;
}

// The host is copied as it is now, so change it before calling this; later changes do not reach
// the event.
WatchEvent WatchTable::Event(WatchEventKind kind, WatchChange change, const WatchHost& host, WatchTime now,
                             std::string previous) const {
    return WatchEvent{kind, change, now, host, std::move(previous)};
}

// Sets the address and its outside flag together; writing ip alone would leave the flag telling
// about the old address.
void WatchTable::Place(WatchHost& host, const std::string& ip) {
    host.ip = ip;
    host.outside = OutsideNetworks(ip, m_networks);
}

std::vector<WatchEvent> WatchTable::Sighted(const WatchSighting& sighting, WatchTime now) {
    std::vector<WatchEvent> events;
    WatchHost* host = FindByMac(sighting.mac);
    // Leaving out the host itself means that atAddress is another present host, or null.
    WatchHost* atAddress = FindPresentAt(sighting.ip, host);
    // A host known by its address alone (a sweep that learnt no MAC) is the
    // same host once its MAC is told: no conflict with itself.
    if (!host && atAddress && atAddress->mac.empty()) {
        host = atAddress;
        host->mac = sighting.mac;
        // The device flag was false while the MAC was unknown, so it is worked out again here.
        // Learning the MAC makes no event of its own.
        host->device = StartsWithIgnoringCase(host->mac, m_deviceMacPrefix);
        atAddress = nullptr;
    }
    // A sweep without a MAC that reaches a host known with one is that host.
    if (!host && sighting.mac.empty() && atAddress) {
        host = atAddress;
        atAddress = nullptr;
    }
    const bool conflict = atAddress && sighting.claims;
    // Copied: adding a host below moves the table.
    const std::string conflictingMac = conflict ? atAddress->mac : std::string();

    if (!host) {
        // A silent host's address, now answered by another MAC: a replaced
        // device, not a conflict.
        WatchHost* silent = nullptr;
        if (!sighting.ip.empty() && !sighting.mac.empty() && !conflict)
            for (WatchHost& candidate : m_hosts)
                if (candidate.gone && candidate.ip == sighting.ip && !candidate.mac.empty())
                    silent = &candidate;
        WatchHost added;
        added.mac = sighting.mac;
        added.name = sighting.name;
        added.vendorClass = sighting.vendorClass;
        added.source = sighting.source;
        added.firstSeen = added.lastSeen = now;
        added.device = StartsWithIgnoringCase(added.mac, m_deviceMacPrefix);
        added.conflictWith = conflictingMac;
        Place(added, sighting.ip);
        m_hosts.push_back(added);
        if (conflict)
            events.push_back(Event(WatchEventKind::New, WatchChange::Conflict, added, now, conflictingMac));
        else if (silent)
            events.push_back(Event(WatchEventKind::New, WatchChange::Mac, added, now, silent->mac));
        else
            events.push_back(Event(WatchEventKind::New, WatchChange::None, added, now));
        return events;
    }

    host->lastSeen = now;
    host->source = sighting.source;
    // A conflict is said once for each other MAC, not on every sighting.
    const bool newConflict = conflict && host->conflictWith != conflictingMac;
    if (conflict) host->conflictWith = conflictingMac;
    if (host->gone) {
        // Back after a silence: new again, where it is now.
        host->gone = false;
        // A sighting without an address leaves the host at its last known one. firstSeen and the
        // service result are kept as well.
        if (!sighting.ip.empty()) Place(*host, sighting.ip);
        if (!sighting.name.empty()) host->name = sighting.name;
        if (!sighting.vendorClass.empty()) host->vendorClass = sighting.vendorClass;
        events.push_back(Event(WatchEventKind::New, newConflict ? WatchChange::Conflict : WatchChange::None,
                               *host, now, newConflict ? conflictingMac : std::string()));
        return events;
    }
    if (!sighting.ip.empty() && sighting.ip != host->ip) {
        // Saved before Place overwrites it. It is empty when the host was first heard without an
        // address, and WatchEventNote words that case differently.
        const std::string before = host->ip;
        Place(*host, sighting.ip);
        if (!sighting.name.empty()) host->name = sighting.name;
        if (!sighting.vendorClass.empty()) host->vendorClass = sighting.vendorClass;
        events.push_back(Event(WatchEventKind::Changed, WatchChange::Address, *host, now, before));
        // The move comes first, then the conflict it led to: A going from .5 to B's .9 gives
        // Address with previous .5, then Conflict with previous B.
        if (newConflict)
            events.push_back(
                Event(WatchEventKind::Changed, WatchChange::Conflict, *host, now, conflictingMac));
        return events;
    }
    if (newConflict)
        events.push_back(Event(WatchEventKind::Changed, WatchChange::Conflict, *host, now, conflictingMac));
    // A new vendor class is stored without an event; it shows in the events that follow.
    if (!sighting.vendorClass.empty()) host->vendorClass = sighting.vendorClass;
    if (!sighting.name.empty() && sighting.name != host->name) {
        const std::string before = host->name;
        host->name = sighting.name;
        events.push_back(Event(WatchEventKind::Changed, WatchChange::Name, *host, now, before));
    }
    return events;
}

std::vector<std::string> WatchTable::UntestedDevices() const {
    std::vector<std::string> addresses;
    // A service below 0 means no result yet. Results are never reset, so a device that went silent
    // and came back is not listed again.
    for (const WatchHost& host : m_hosts)
        if (host.device && !host.gone && !host.outside && host.service < 0 && !host.ip.empty())
            addresses.push_back(host.ip);
    return addresses;
}

std::optional<WatchEvent> WatchTable::ServiceTested(const std::string& ip, bool open, WatchTime now) {
    // The host may have moved or gone silent while the test ran, because WatchSession tests
    // without its lock. Then the result is dropped.
    WatchHost* host = FindPresentAt(ip, nullptr);
    if (!host) return std::nullopt;
    host->service = open ? 1 : 0;
    return Event(WatchEventKind::Changed, WatchChange::Service, *host, now);
}

std::vector<WatchEvent> WatchTable::SweepEnded(const std::string& first, const std::string& last,
                                               const std::vector<Answer>& answered, WatchTime now) {
    std::vector<WatchEvent> events;
    const auto low = AddressValue(first);
    const auto high = AddressValue(last);
    if (!low || !high) return events;
    for (WatchHost& host : m_hosts) {
        if (host.gone) continue;
        const auto address = AddressValue(host.ip);
        // Both ends belong to the range. A host whose address is unknown cannot be judged by a
        // sweep and stays present.
        if (!address || *address < *low || *address > *high) continue;
        const bool heard = std::any_of(answered.begin(), answered.end(), [&](const Answer& answer) {
            // An answer from another MAC does not keep a host present: if A is listed at .5 and
            // only B answered there, A is gone. Where either MAC is unknown, the address alone
            // decides.
            return answer.ip == host.ip && (answer.mac.empty() || host.mac.empty() || answer.mac == host.mac);
        });
        if (heard) continue;
        // lastSeen stays at the last sighting, which the note of the Gone event shows. The flag
        // also keeps later sweeps from reporting the host again until Sighted clears it.
        host.gone = true;
        events.push_back(Event(WatchEventKind::Gone, WatchChange::None, host, now));
    }
    return events;
}

}  // namespace qamo
