// ICMP echo packets as NetTools::Ping sends and reads them: builds the echo
// request (header only, no data) and decides whether a received ICMP message
// answers it. Kept apart from the sockets so it is tested without a network.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qamo {

inline constexpr std::size_t kEchoHeaderLength = 8;

struct EchoIdentity {
    std::uint16_t id = 0;        // host order
    std::uint16_t sequence = 0;  // host order
};

// What a received ICMP message means for our request.
enum class EchoAnswer {
    NotOurs,  // someone else's traffic, or not an answer at all: keep waiting
    Reply,    // echo reply to our request
    Error,    // ICMP error (unreachable, time exceeded, ...) about our request
};

// How a received message starts and which fields identify our request.
struct EchoMatch {
    bool withIpHeader = false;  // raw sockets deliver the IPv4 header too
    bool checkId = true;        // datagram sockets rewrite the id themselves
    std::uint32_t target = 0;   // destination of the request, network order
    EchoIdentity identity;
};

// RFC 1071 one's complement sum over data.
std::uint16_t InternetChecksum(const unsigned char* data, std::size_t length);

// An echo request without data, checksum filled in.
std::array<unsigned char, kEchoHeaderLength> BuildEchoRequest(EchoIdentity identity);

inline constexpr std::size_t kIpv4HeaderLength = 20;
inline constexpr std::size_t kIpv4EchoLength = kIpv4HeaderLength + kEchoHeaderLength;

// The same echo request inside its IPv4 header (TTL 64, no options, both
// checksums filled in), for a packet socket that puts it into an Ethernet
// frame itself. Addresses in network order; ipId is the header's
// identification field (host order).
std::array<unsigned char, kIpv4EchoLength> BuildIpv4EchoRequest(std::uint32_t source,
                                                                std::uint32_t destination,
                                                                EchoIdentity identity, std::uint16_t ipId);

// Whether an ICMP error of this type (as the datagram socket's error queue
// reports it) ends an echo request: destination unreachable, time exceeded
// and parameter problem do. A redirect or a source quench does not: the
// reply may still follow.
bool IcmpErrorEndsEchoRequest(std::uint8_t icmpType);

// Classifies one received message. source is the sender's address (network
// order); for a raw socket it is also in the IPv4 header.
EchoAnswer ClassifyEchoAnswer(const unsigned char* data, std::size_t length, std::uint32_t source,
                              const EchoMatch& match);

// A received message that answers some echo request, with the fields that
// say which one: for a reply its sender, for an ICMP error the destination
// and identity of the request it quotes. The parallel sweep has many
// requests out on one socket and looks each answer up by these fields.
struct EchoAnswerFields {
    EchoAnswer kind = EchoAnswer::NotOurs;  // Reply or Error
    std::uint32_t target = 0;               // the request's destination, network order
    EchoIdentity identity;                  // the request's id and sequence
    std::uint8_t icmpType = 0;              // the message's ICMP type and code
    std::uint8_t icmpCode = 0;
};

// Reads an echo reply or an ICMP error (unreachable, time exceeded,
// parameter problem) that quotes an echo request; nothing for any other
// message. source is the sender's address (network order).
std::optional<EchoAnswerFields> ReadEchoAnswerFields(const unsigned char* data, std::size_t length,
                                                     std::uint32_t source, bool withIpHeader);

}  // namespace qamo
