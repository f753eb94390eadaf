#include "net/Ipv4Text.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstring>
#include <string>

namespace qamo {

std::optional<std::array<std::uint8_t, 4>> ParseIpv4Text(std::string_view text) {
    // inet_pton stops at the first NUL: one inside the text would hide the
    // rest of it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string terminated(text);
    in_addr address{};
    // inet_pton only reads text: on Windows it needs no WSAStartup.
    if (inet_pton(AF_INET, terminated.c_str(), &address) != 1) return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());  // network byte order: as written
    return bytes;
}

}  // namespace qamo
