// The standard text form of an IPv4 address, read by the platform's own
// inet_pton: four decimal numbers 0..255 split by dots, no sign, no leading
// zero, no blank, nothing else. The command line checks the addresses it is
// given with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qamo {

// The address's four bytes in the order written, or nullopt when text is not
// in that form.
std::optional<std::array<std::uint8_t, 4>> ParseIpv4Text(std::string_view text);

}  // namespace qamo
