#include "net/MdnsReverseQuery.h"

#include "net/BigEndian.h"
#include "net/DnsWireName.h"

#include <algorithm>
#include <cctype>

namespace qamo {

namespace {

constexpr std::uint16_t kTypePtr = 12;
constexpr std::uint16_t kClassInternet = 1;
constexpr std::uint16_t kUnicastResponse = 0x8000;  // the question's QU bit
constexpr std::uint16_t kCacheFlush = 0x8000;       // the same bit of a record's class
constexpr std::size_t kHeaderSize = 12;

std::uint16_t At16(std::span<const std::uint8_t> packet, std::size_t offset) {
    return ReadBigEndian16(packet.data() + offset);
}

bool SameLabels(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const std::string& x, const std::string& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
        });
    });
}

std::vector<std::string> ReverseLabels(const std::array<std::uint8_t, 4>& address) {
    return {std::to_string(address[3]),
            std::to_string(address[2]),
            std::to_string(address[1]),
            std::to_string(address[0]),
            "in-addr",
            "arpa"};
}

}  // namespace

std::string ReverseLookupName(const std::array<std::uint8_t, 4>& address) {
    return JoinDnsLabels(ReverseLabels(address));
}

std::vector<std::uint8_t> BuildMdnsReverseQuery(std::uint16_t id,
                                                const std::array<std::uint8_t, 4>& address) {
    std::vector<std::uint8_t> packet(kHeaderSize, 0);
    WriteBigEndian16(packet.data(), id);
    WriteBigEndian16(packet.data() + 4, 1);  // one question, no recursion wanted
    AppendDnsWireName(packet, ReverseLookupName(address));
    packet.resize(packet.size() + 4);
    WriteBigEndian16(packet.data() + packet.size() - 4, kTypePtr);
    WriteBigEndian16(packet.data() + packet.size() - 2, kClassInternet | kUnicastResponse);
    return packet;
}

std::optional<std::string> ParseMdnsReverseResponse(std::span<const std::uint8_t> packet, std::uint16_t id,
                                                    const std::array<std::uint8_t, 4>& address) {
    if (packet.size() < kHeaderSize) return std::nullopt;
    const std::uint16_t answerId = At16(packet, 0);
    if (answerId != id && answerId != 0) return std::nullopt;
    const std::uint16_t flags = At16(packet, 2);
    // A response, opcode 0 (standard query), no error.
    if ((flags & 0x8000) == 0 || (flags & 0x7800) != 0 || (flags & 0x000F) != 0) return std::nullopt;

    std::size_t at = kHeaderSize;
    for (std::uint16_t question = At16(packet, 4); question > 0; --question) {
        const auto name = ReadDnsWireName(packet, at);
        if (!name || name->end + 4 > packet.size()) return std::nullopt;
        at = name->end + 4;
    }
    const std::vector<std::string> wanted = ReverseLabels(address);
    for (std::uint16_t answer = At16(packet, 6); answer > 0; --answer) {
        const auto owner = ReadDnsWireName(packet, at);
        if (!owner || owner->end + 10 > packet.size()) return std::nullopt;
        at = owner->end;
        const std::uint16_t type = At16(packet, at);
        const std::uint16_t recordClass = At16(packet, at + 2) & ~kCacheFlush;
        const std::size_t dataLength = At16(packet, at + 8);
        at += 10;
        if (at + dataLength > packet.size()) return std::nullopt;
        if (type == kTypePtr && recordClass == kClassInternet && SameLabels(owner->labels, wanted)) {
            // The target may point back into the packet, but must end
            // inside its record.
            const auto target = ReadDnsWireName(packet.first(at + dataLength), at);
            if (target && !target->labels.empty()) return JoinDnsLabels(target->labels);
        }
        at += dataLength;
    }
    return std::nullopt;
}

}  // namespace qamo
