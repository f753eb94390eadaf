// Names in the DNS wire form (RFC 1035 4.1.4), shared by the NetBIOS node
// status and the multicast-DNS readers: labels with a length byte, ended by
// a zero byte or a compression pointer. Every read stays inside the packet,
// whatever its bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qamo {

// The longest name the wire form allows (length bytes included).
inline constexpr std::size_t kMaxDnsWireName = 255;

struct DnsWireName {
    std::vector<std::string> labels;  // raw bytes of each label, root excluded
    std::size_t end = 0;              // offset just after the name where it was read
};

// Reads the name at offset. Pointers may only lead backwards (so no loop),
// labels are at most 63 bytes, the whole name at most kMaxDnsWireName.
// Nothing for a name that breaks a rule or runs out of the packet.
std::optional<DnsWireName> ReadDnsWireName(std::span<const std::uint8_t> packet, std::size_t offset);

// Labels joined by dots ("host.local").
std::string JoinDnsLabels(const std::vector<std::string>& labels);

// Appends name ("4.3.2.1.in-addr.arpa") in the wire form, uncompressed.
// False when a label is empty or longer than 63 bytes, or the name too long.
bool AppendDnsWireName(std::vector<std::uint8_t>& packet, const std::string& name);

}  // namespace qamo
