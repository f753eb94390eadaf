// An IPv4 address as a value: its four bytes in the order written (network
// order), and the two ways this tool reads an address text.
//   Ipv4Address::Parse     the standard form, read by the platform's
//                          inet_pton: four decimal numbers 0..255 split by
//                          dots, no sign, no leading zero, no blank, nothing
//                          else. The command line and the probes read it.
//   Ipv4Address::ParseLax  what the windows' address fields have always
//                          accepted: the leading number of each of the first
//                          four dot-separated segments, read like atoi, not
//                          range-checked ("300.1.1.1" gives 300, " 10.+2.-3.4x"
//                          gives 10, 2, -3, 4). Its octets become an address
//                          only through FromOctets, which checks the range.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qamo {

// Four numbers as typed into a dotted address, not range-checked.
using Octets = std::array<int, 4>;

class Ipv4Address {
public:
    using Bytes = std::array<std::uint8_t, 4>;

    // 0.0.0.0
    constexpr Ipv4Address() = default;
    constexpr explicit Ipv4Address(const Bytes& bytes) : m_bytes(bytes) {}

    // The address whose first byte is the highest of value: 192.168.1.2 is
    // 0xC0A80102.
    static constexpr Ipv4Address FromHostOrder(std::uint32_t value) {
        return Ipv4Address(Bytes{static_cast<std::uint8_t>(value >> 24),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    // From an in_addr's s_addr (the bytes as they lie in memory).
    static Ipv4Address FromNetworkOrder(std::uint32_t value);

    // nullopt unless every octet lies in 0..255.
    static std::optional<Ipv4Address> FromOctets(const Octets& octets);

    // The standard form (see above); nullopt for anything else.
    static std::optional<Ipv4Address> Parse(std::string_view text);
    // The windows' lax reading (see above); nullopt with fewer than four
    // segments.
    static std::optional<Octets> ParseLax(std::string_view text);

    constexpr const Bytes& ToBytes() const { return m_bytes; }
    constexpr std::uint32_t ToHostOrder() const {
        return (std::uint32_t{m_bytes[0]} << 24) | (std::uint32_t{m_bytes[1]} << 16) |
               (std::uint32_t{m_bytes[2]} << 8) | m_bytes[3];
    }
    // For an in_addr's s_addr.
    std::uint32_t ToNetworkOrder() const;
    constexpr Octets ToOctets() const { return {m_bytes[0], m_bytes[1], m_bytes[2], m_bytes[3]}; }
    // "192.168.1.2"
    std::string ToText() const;

    // clang-tidy takes the 0 that a defaulted <=> is compared with for a
    // null pointer constant.
    constexpr auto operator<=>(const Ipv4Address&) const = default;  // NOLINT(modernize-use-nullptr)

private:
    Bytes m_bytes{};
};

}  // namespace qamo
