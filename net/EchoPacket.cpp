/*
 * Builds echo requests and judges received bytes, working only on the buffers it is handed and
 * keeping no state between calls. Both builders compute a checksum after the fields it covers, and
 * the IPv4 one wraps the plain request. Both readers strip the IPv4 header if there is one, need
 * eight ICMP bytes and then branch on the type: ClassifyEchoAnswer compares with one expected
 * request, while ReadEchoAnswerFields hands the identifying fields back for a lookup.
 */
#include "net/EchoPacket.h"

#include "net/BigEndian.h"

#include <cstring>

namespace qamo {
namespace {

constexpr unsigned char kIcmpEchoReply = 0;
constexpr unsigned char kIcmpDestinationUnreachable = 3;
constexpr unsigned char kIcmpEchoRequest = 8;
constexpr unsigned char kIcmpTimeExceeded = 11;
constexpr unsigned char kIcmpParameterProblem = 12;
constexpr unsigned char kIpProtocolIcmp = 1;
constexpr std::size_t kMinIpHeaderLength = 20;

// Copies the bytes as they lie, without a swap, so the result compares directly with addresses
// kept in network order; memcpy also copes with unaligned data.
std::uint32_t ReadNetworkOrder32(const unsigned char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Length of the IPv4 header at data, or 0 when data does not hold one.
std::size_t IpHeaderLength(const unsigned char* data, std::size_t length) {
    if (length < kMinIpHeaderLength || (data[0] >> 4) != 4) {
        return 0;
    }
    // The low nibble counts 4-byte words: 0x45 gives 5 * 4 = 20, 0x46 gives 24 with options. Less
    // than 20, or more than length, yields 0.
    const std::size_t headerLength = static_cast<std::size_t>(data[0] & 0x0F) * 4;
    return headerLength >= kMinIpHeaderLength && headerLength <= length ? headerLength : 0;
}

// Reads up to icmp[7], so callers check for eight bytes first.
bool IdentityMatches(const unsigned char* icmp, const EchoMatch& match) {
    if (match.checkId && ReadBigEndian16(icmp + 4) != match.identity.id) {
        return false;
    }
    return ReadBigEndian16(icmp + 6) == match.identity.sequence;
}

// An ICMP error quotes the IPv4 header and the first 8 bytes of the packet
// that caused it: it is ours when that packet is our echo request.
bool QuotesOurRequest(const unsigned char* quoted, std::size_t length, const EchoMatch& match) {
    const std::size_t headerLength = IpHeaderLength(quoted, length);
    if (headerLength == 0 || length < headerLength + kEchoHeaderLength) {
        return false;
    }
    // The target is looked for in the quoted destination (bytes 16 to 19), as the error itself may
    // come from a router on the way.
    if (quoted[9] != kIpProtocolIcmp || ReadNetworkOrder32(quoted + 16) != match.target) {
        return false;
    }
    const unsigned char* icmp = quoted + headerLength;
    return icmp[0] == kIcmpEchoRequest && IdentityMatches(icmp, match);
}

}  // namespace

std::uint16_t InternetChecksum(const unsigned char* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        sum += ReadBigEndian16(data + i);
    }
    if (length % 2 != 0) {
        // An odd last byte counts as the high half of a word padded with zero.
        sum += static_cast<std::uint32_t>(data[length - 1]) << 8;
    }
    // Adds the carries back into the low 16 bits until none is left. One pass may not do: 0x1FFFF
    // becomes 0x10000, then 1.
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

std::array<unsigned char, kEchoHeaderLength> BuildEchoRequest(EchoIdentity identity) {
    std::array<unsigned char, kEchoHeaderLength> packet{};
    packet[0] = kIcmpEchoRequest;
    WriteBigEndian16(packet.data() + 4, identity.id);
    WriteBigEndian16(packet.data() + 6, identity.sequence);
    // The checksum field must still be zero while it is summed. For id 1 and sequence 1 the words
    // 0800, 0001 and 0001 add up to 0802, and F7FD is stored.
    WriteBigEndian16(packet.data() + 2, InternetChecksum(packet.data(), packet.size()));
    return packet;
}

std::array<unsigned char, kIpv4EchoLength> BuildIpv4EchoRequest(std::uint32_t source,
                                                                std::uint32_t destination,
                                                                EchoIdentity identity, std::uint16_t ipId) {
    std::array<unsigned char, kIpv4EchoLength> packet{};
    unsigned char* header = packet.data();
    header[0] = 0x45;  // version 4, five words
    WriteBigEndian16(header + 2, static_cast<std::uint16_t>(kIpv4EchoLength));
    WriteBigEndian16(header + 4, ipId);
    header[8] = 64;  // TTL
    header[9] = kIpProtocolIcmp;
    std::memcpy(header + 12, &source, 4);
    std::memcpy(header + 16, &destination, 4);
    // Covers the 20 header bytes only, once all the others are set; the ICMP part carries its own
    // checksum.
    WriteBigEndian16(header + 10, InternetChecksum(header, kIpv4HeaderLength));
    const auto echo = BuildEchoRequest(identity);
    std::memcpy(header + kIpv4HeaderLength, echo.data(), echo.size());
    return packet;
}

bool IcmpErrorEndsEchoRequest(std::uint8_t icmpType) {
    return icmpType == kIcmpDestinationUnreachable || icmpType == kIcmpTimeExceeded ||
           icmpType == kIcmpParameterProblem;
}

EchoAnswer ClassifyEchoAnswer(const unsigned char* data, std::size_t length, std::uint32_t source,
                              const EchoMatch& match) {
    if (match.withIpHeader) {
        const std::size_t headerLength = IpHeaderLength(data, length);
        if (headerLength == 0 || data[9] != kIpProtocolIcmp) {
            return EchoAnswer::NotOurs;
        }
        data += headerLength;
        length -= headerLength;
    }
    if (length < kEchoHeaderLength) {
        return EchoAnswer::NotOurs;
    }
    switch (data[0]) {
    case kIcmpEchoReply:
        // Only a reply is tied to source here. The error branch does not look at it, so a caller
        // that cares who sent an error checks that itself, as EchoPinger::Ping does.
        return source == match.target && IdentityMatches(data, match) ? EchoAnswer::Reply
                                                                      : EchoAnswer::NotOurs;
    case kIcmpDestinationUnreachable:
    case kIcmpTimeExceeded:
    case kIcmpParameterProblem:
        return QuotesOurRequest(data + kEchoHeaderLength, length - kEchoHeaderLength, match)
                   ? EchoAnswer::Error
                   : EchoAnswer::NotOurs;
    // An echo request lands here too, such as our own one heard by a raw socket when the target is
    // this host.
    default:
        return EchoAnswer::NotOurs;
    }
}

std::optional<EchoAnswerFields> ReadEchoAnswerFields(const unsigned char* data, std::size_t length,
                                                     std::uint32_t source, bool withIpHeader) {
    if (withIpHeader) {
        const std::size_t headerLength = IpHeaderLength(data, length);
        if (headerLength == 0 || data[9] != kIpProtocolIcmp) {
            return std::nullopt;
        }
        data += headerLength;
        length -= headerLength;
    }
    if (length < kEchoHeaderLength) {
        return std::nullopt;
    }
    EchoAnswerFields fields;
    fields.icmpType = data[0];
    fields.icmpCode = data[1];
    switch (data[0]) {
    case kIcmpEchoReply:
        fields.kind = EchoAnswer::Reply;
        fields.target = source;
        fields.identity = {ReadBigEndian16(data + 4), ReadBigEndian16(data + 6)};
        return fields;
    case kIcmpDestinationUnreachable:
    case kIcmpTimeExceeded:
    case kIcmpParameterProblem: {
        const unsigned char* quoted = data + kEchoHeaderLength;
        const std::size_t quotedLength = length - kEchoHeaderLength;
        const std::size_t headerLength = IpHeaderLength(quoted, quotedLength);
        // The order matters: a valid header length comes before the read of byte 9, and the room
        // for eight ICMP bytes before quoted[headerLength].
        if (headerLength == 0 || quotedLength < headerLength + kEchoHeaderLength ||
            quoted[9] != kIpProtocolIcmp || quoted[headerLength] != kIcmpEchoRequest) {
            return std::nullopt;
        }
        const unsigned char* request = quoted + headerLength;
        fields.kind = EchoAnswer::Error;
        fields.target = ReadNetworkOrder32(quoted + 16);
        fields.identity = {ReadBigEndian16(request + 4), ReadBigEndian16(request + 6)};
        return fields;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace qamo
