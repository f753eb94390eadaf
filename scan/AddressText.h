// Small text routines over dotted IPv4 texts, shared by the searches, the
// local address table and the main window.
#pragma once

#include "net/Ipv4Address.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qamo {

// Splits text at separator (non-empty). An empty segment before a separator is
// kept, an empty segment after the last one is dropped. Returns the count.
std::size_t SplitString(std::string_view text, std::string_view separator,
                        std::vector<std::string>& segments);

// Reads the leading decimal number of a text the way the C library's atoi does:
// blanks skipped, optional sign, digits up to the first non-digit, 0 without
// digits. Saturates instead of overflowing.
int LeadingNumber(std::string_view text);

// True when all four octets lie in 0..255.
bool OctetsInRange(const Octets& octets);

// "%i.%i.%i.%i"
std::string FormatIPv4(int o1, int o2, int o3, int o4);

// First (.1) and last (.254) host of the /24 around address. On failure both
// outputs are "000.000.000.000" and the result is false.
bool DeriveScanRange(std::string_view address, std::string& first, std::string& last);

}  // namespace qamo
