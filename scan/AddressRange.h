// The address arithmetic of the two searches, in one place: which addresses
// a range scan probes (usable addresses between two ends, counted without a
// walk) and in which order the free search tries the hosts of its /24.
// Used by the searches, the scan comparison and the command line's checks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qamo {

// Ranges with more usable addresses than this are not built at all: a /16
// takes about nine hours of echo time-outs already, and a larger range would
// fill memory with records before the first probe.
inline constexpr std::uint64_t kMaxRangeAddresses = 65536;

// The address combined from four octets in unsigned 32-bit arithmetic; octets
// outside 0..255 carry into the next one.
std::uint32_t CombineOctets(int o1, int o2, int o3, int o4);

// The four octets of address, most significant first.
std::array<int, 4> SplitOctets(std::uint32_t address);

// True unless the first octet is 0 or 255, the second or third is 255, or the
// fourth is 0 or 255.
bool IsUsableAddress(std::uint32_t address);

// Number of usable addresses from start to end inclusive (0 when start > end),
// computed without walking the range.
std::uint64_t CountUsableAddresses(std::uint32_t start, std::uint32_t end);

// The fourth octets the free search tries from a base whose fourth octet is
// own: own + 1 up to 254, then own - 1 down to 1.
std::vector<int> FreeSearchWalk(int own);

}  // namespace qamo
