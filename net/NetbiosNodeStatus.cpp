/*
 * Builds the 50-byte NetBIOS node status query and picks one host name out of the reply. The
 * caller keeps the id it gave the request and passes it in again with the received bytes; neither
 * function holds state. Parsing moves forward through header, owner name, record header and name
 * table, checking each length before reading the bytes it covers, so a malformed packet ends in
 * nullopt.
 */
#include "net/NetbiosNodeStatus.h"

#include "net/BigEndian.h"
#include "net/DnsWireName.h"

namespace qamo {

namespace {

constexpr std::uint16_t kTypeNodeStatus = 0x0021;
constexpr std::uint16_t kClassInternet = 0x0001;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kNameBytes = 15;        // the name, blank-padded; then its suffix byte
constexpr std::size_t kNameEntrySize = 18;    // name, suffix, two flag bytes
constexpr std::uint16_t kGroupName = 0x8000;  // of the name flags
constexpr std::uint8_t kWorkstationSuffix = 0x00;
constexpr std::uint8_t kServerSuffix = 0x20;

// Checks no bounds: the caller must have made sure that offset + 2 lies within packet.
std::uint16_t At16(std::span<const std::uint8_t> packet, std::size_t offset) {
    return ReadBigEndian16(packet.data() + offset);
}

}  // namespace

std::vector<std::uint8_t> BuildNodeStatusRequest(std::uint16_t id) {
    std::vector<std::uint8_t> packet(kHeaderSize, 0);
    WriteBigEndian16(packet.data(), id);
    WriteBigEndian16(packet.data() + 4, 1);  // one question; a plain query, no flags
    // "*" padded with zero bytes to 16, each byte as two letters 'A' + nibble
    // (the first-level encoding): one label of 32 bytes.
    packet.push_back(32);
    for (std::size_t i = 0; i < 16; ++i) {
        // '*' is 0x2A and becomes "CK" ('A' + 2, 'A' + 10); each of the 15 zero bytes becomes
        // "AA".
        const std::uint8_t byte = i == 0 ? '*' : 0;
        packet.push_back(static_cast<std::uint8_t>('A' + (byte >> 4)));
        packet.push_back(static_cast<std::uint8_t>('A' + (byte & 0x0F)));
    }
    packet.push_back(0);
    packet.resize(packet.size() + 4);
    WriteBigEndian16(packet.data() + packet.size() - 4, kTypeNodeStatus);
    WriteBigEndian16(packet.data() + packet.size() - 2, kClassInternet);
    return packet;
}

std::optional<std::string> ParseNodeStatusResponse(std::span<const std::uint8_t> packet, std::uint16_t id) {
    if (packet.size() < kHeaderSize || At16(packet, 0) != id) return std::nullopt;
    const std::uint16_t flags = At16(packet, 2);
    if ((flags & 0x8000) == 0 || (flags & 0x000F) != 0) return std::nullopt;  // no response, or an error
    if (At16(packet, 4) != 0 || At16(packet, 6) == 0) return std::nullopt;    // no question, an answer
    const auto owner = ReadDnsWireName(packet, kHeaderSize);
    if (!owner) return std::nullopt;
    std::size_t at = owner->end;
    if (at + 10 > packet.size()) return std::nullopt;
    if (At16(packet, at) != kTypeNodeStatus || At16(packet, at + 2) != kClassInternet) return std::nullopt;
    const std::size_t dataLength = At16(packet, at + 8);
    // Ten bytes: type, class, the four-byte TTL and the data length.
    at += 10;
    if (dataLength < 1 || at + dataLength > packet.size()) return std::nullopt;
    const std::size_t count = packet[at];
    // One count byte plus 18 bytes a name, so 3 names need 55. Data behind the names is allowed
    // and ignored.
    if (1 + count * kNameEntrySize > dataLength) return std::nullopt;

    std::optional<std::string> server;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = packet.data() + at + 1 + i * kNameEntrySize;
        if ((ReadBigEndian16(entry + kNameBytes + 1) & kGroupName) != 0) continue;
        std::string name(reinterpret_cast<const char*>(entry), kNameBytes);
        // The explicit length 2 keeps the zero byte in the set. For a name of padding alone the
        // search gives npos, and npos + 1 is 0, so everything is erased.
        name.erase(name.find_last_not_of(std::string_view(" \0", 2)) + 1);
        if (name.empty()) continue;
        const std::uint8_t suffix = entry[kNameBytes];
        if (suffix == kWorkstationSuffix) return name;
        // Only remembered: a workstation name later in the list still wins.
        if (suffix == kServerSuffix && !server) server = std::move(name);
    }
    return server;
}

}  // namespace qamo
