/*
 * Converts names between text and the DNS wire form. Reading walks the packet label by label,
 * follows compression pointers and gives either the whole name or nothing. Writing builds the name
 * in a buffer of its own and appends it only after the length checks, so a refused name leaves the
 * packet unchanged.
 */
#include "net/DnsWireName.h"

namespace qamo {

namespace {

constexpr std::size_t kMaxLabel = 63;

}  // namespace

std::optional<DnsWireName> ReadDnsWireName(std::span<const std::uint8_t> packet, std::size_t offset) {
    DnsWireName read;
    std::size_t position = offset;
    std::size_t wireLength = 0;
    bool jumped = false;
    // Where the part of the name read so far begins: a pointer must lead
    // before it, so every jump goes further back and a chain of pointers ends.
    std::size_t segmentStart = offset;
    for (;;) {
        if (position >= packet.size()) return std::nullopt;
        const std::uint8_t length = packet[position];
        if ((length & 0xC0) == 0xC0) {
            if (position + 1 >= packet.size()) return std::nullopt;
            // The low 14 bits are an offset from the packet's start: C0 0C gives 12.
            const std::size_t target = static_cast<std::size_t>((length & 0x3F) << 8 | packet[position + 1]);
            if (target >= segmentStart) return std::nullopt;
            // The end is fixed at the first jump: what follows the name comes after these two
            // pointer bytes, not after the labels at the target.
            if (!jumped) read.end = position + 2;
            jumped = true;
            position = segmentStart = target;
            continue;
        }
        if ((length & 0xC0) != 0) return std::nullopt;  // reserved label kinds
        // Counts the name as if uncompressed, pointers excluded: host.local takes 5 + 6 + 1 = 12
        // bytes.
        wireLength += 1 + length;
        if (wireLength > kMaxDnsWireName) return std::nullopt;
        if (length == 0) {
            if (!jumped) read.end = position + 1;
            return read;
        }
        if (position + 1 + length > packet.size()) return std::nullopt;
        read.labels.emplace_back(reinterpret_cast<const char*>(packet.data() + position + 1), length);
        position += 1 + length;
    }
}

std::string JoinDnsLabels(const std::vector<std::string>& labels) {
    std::string joined;
    for (const std::string& label : labels) {
        if (!joined.empty()) joined += '.';
        joined += label;
    }
    return joined;
}

bool AppendDnsWireName(std::vector<std::uint8_t>& packet, const std::string& name) {
    std::vector<std::uint8_t> wire;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t dot = name.find('.', start);
        const std::size_t stop = dot == std::string::npos ? name.size() : dot;
        const std::size_t length = stop - start;
        // An empty name and a leading, doubled or trailing dot all arrive here as a zero-length
        // label.
        if (length == 0 || length > kMaxLabel) return false;
        wire.push_back(static_cast<std::uint8_t>(length));
        wire.insert(wire.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                    name.begin() + static_cast<std::ptrdiff_t>(stop));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    wire.push_back(0);
    if (wire.size() > kMaxDnsWireName) return false;
    packet.insert(packet.end(), wire.begin(), wire.end());
    return true;
}

}  // namespace qamo
