// The MAC text form shared by the local address table and the host records:
// six upper-case hexadecimal pairs joined by colons, "00:1A:2B:3C:4D:5E".
#pragma once

#include <string>

namespace qamo {

inline constexpr int kMacAddressLength = 6;

// Formats the six bytes first byte first as "%02X:%02X:%02X:%02X:%02X:%02X".
std::string FormatMacAddress(const unsigned char bytes[kMacAddressLength]);

}  // namespace qamo
