// A host's name with where it came from: the reverse lookup of the
// platform's resolver (DNS), or the host itself over NetBIOS node status or
// multicast DNS, for LANs without reverse DNS. The name step of the searches
// (scan/HostSteps.h) stores both in the record; the windows' tooltips and the
// CSV/JSON reports tell the source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qamo {

enum class NameSource : std::uint8_t { None, Dns, NetBios, Mdns };

struct HostName {
    std::string name;  // empty: none found
    NameSource source = NameSource::None;

    bool operator==(const HostName&) const = default;
};

// The source's short form in the CSV/JSON reports: "", "dns", "netbios", "mdns".
inline const char* NameSourceKey(NameSource source) {
    switch (source) {
    case NameSource::Dns:
        return "dns";
    case NameSource::NetBios:
        return "netbios";
    case NameSource::Mdns:
        return "mdns";
    case NameSource::None:
        break;
    }
    return "";
}

// The reverse of NameSourceKey; None for an empty or unknown key.
inline NameSource NameSourceFromKey(std::string_view key) {
    if (key == "dns") return NameSource::Dns;
    if (key == "netbios") return NameSource::NetBios;
    if (key == "mdns") return NameSource::Mdns;
    return NameSource::None;
}

// The source as the user reads it: "DNS", "NetBIOS", "mDNS", or "".
inline const char* NameSourceLabel(NameSource source) {
    switch (source) {
    case NameSource::Dns:
        return "DNS";
    case NameSource::NetBios:
        return "NetBIOS";
    case NameSource::Mdns:
        return "mDNS";
    case NameSource::None:
        break;
    }
    return "";
}

}  // namespace qamo
