// The NetBIOS node status exchange (RFC 1002 4.2.17, 4.2.18) that asks a
// host on UDP port 137 for the names it has registered: Windows PCs, Samba
// servers and many printers answer it, also where no reverse DNS exists.
// Pure packet code; net/LocalNameQuery sends and receives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qamo {

inline constexpr std::uint16_t kNetbiosNamePort = 137;

// A node status request for the name "*" with transaction id.
std::vector<std::uint8_t> BuildNodeStatusRequest(std::uint16_t id);

// The host's own name from a node status response to request id: the first
// unique (not group) name with the workstation suffix 0x00, else the first
// unique one with the server suffix 0x20, trailing blanks cut (at most 15
// bytes, as received). Nothing for any other packet, or a response without
// such a name.
std::optional<std::string> ParseNodeStatusResponse(std::span<const std::uint8_t> packet, std::uint16_t id);

}  // namespace qamo
