// The multicast-DNS question a host is asked for its own name: a PTR query
// for its reverse name (4.3.2.1.in-addr.arpa) sent by unicast to the host's
// port 5353 (RFC 6762 5.5), with the "unicast response" bit (5.4) and from
// an ordinary port, so that the answer comes back to that port (6.7).
// Printers, phones, Macs and Linux hosts with a responder answer it.
// Pure packet code; net/LocalNameQuery sends and receives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qamo {

inline constexpr std::uint16_t kMdnsPort = 5353;

// "4.3.2.1.in-addr.arpa" for 1.2.3.4.
std::string ReverseLookupName(const std::array<std::uint8_t, 4>& address);

// The PTR question for address's reverse name, with transaction id.
std::vector<std::uint8_t> BuildMdnsReverseQuery(std::uint16_t id, const std::array<std::uint8_t, 4>& address);

// The name a response gives for address: the target of the first PTR record
// in its answers whose owner is the reverse name (letters compared without
// case), labels joined by dots, without the final dot. The response carries
// id (the unicast reply to a query from an ordinary port) or 0 (a responder
// that answers as on the multicast group). Nothing for any other packet.
std::optional<std::string> ParseMdnsReverseResponse(std::span<const std::uint8_t> packet, std::uint16_t id,
                                                    const std::array<std::uint8_t, 4>& address);

}  // namespace qamo
