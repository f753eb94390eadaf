#include "net/Ipv4Address.h"

#include "net/PortText.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstring>

namespace qamo {

Ipv4Address Ipv4Address::FromNetworkOrder(std::uint32_t value) {
    Bytes bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    return Ipv4Address(bytes);
}

std::uint32_t Ipv4Address::ToNetworkOrder() const {
    std::uint32_t value = 0;
    std::memcpy(&value, m_bytes.data(), sizeof value);
    return value;
}

std::optional<Ipv4Address> Ipv4Address::FromOctets(const Octets& octets) {
    Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (octets[i] < 0 || octets[i] > 255) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(octets[i]);
    }
    return Ipv4Address(bytes);
}

std::optional<Ipv4Address> Ipv4Address::Parse(std::string_view text) {
    // inet_pton stops at the first NUL: one inside the text would hide the
    // rest of it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string terminated(text);
    in_addr address{};
    // inet_pton only reads text: on Windows it needs no WSAStartup.
    if (inet_pton(AF_INET, terminated.c_str(), &address) != 1) return std::nullopt;
    return FromNetworkOrder(address.s_addr);
}

std::optional<Octets> Ipv4Address::ParseLax(std::string_view text) {
    // Segments between dots; an empty one after the last dot does not count.
    Octets octets{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < octets.size()) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            if (start >= text.size()) break;
            octets[count++] = ReadLeadingDecimal(std::string(text.substr(start)));
            break;
        }
        octets[count++] = ReadLeadingDecimal(std::string(text.substr(start, dot - start)));
        start = dot + 1;
    }
    if (count < octets.size()) return std::nullopt;
    return octets;
}

std::string Ipv4Address::ToText() const {
    return std::to_string(m_bytes[0]) + '.' + std::to_string(m_bytes[1]) + '.' + std::to_string(m_bytes[2]) +
           '.' + std::to_string(m_bytes[3]);
}

}  // namespace qamo
