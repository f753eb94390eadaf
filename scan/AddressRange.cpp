/*
 * Takes addresses apart into octets, puts them together again, and counts the usable ones in a
 * range by arithmetic alone. The count of a range is the difference of two counts from the bottom
 * of the address space, so its cost does not grow with the range.
 */
#include "scan/AddressRange.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace qamo {

namespace {

// Usable values per octet position: 1..254, 0..254, 0..254, 1..254.
constexpr std::array<int, 4> kLowest = {1, 0, 0, 1};
constexpr std::array<int, 4> kHighest = {254, 254, 254, 254};

// Usable addresses below address. The usable set is a product of one value
// range per octet, so this counts it like digits of a mixed-radix number.
std::uint64_t CountUsableBelow(std::uint32_t address) {
    const auto octets = SplitOctets(address);
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint64_t combinationsAfter = 1;
        for (std::size_t j = i + 1; j < 4; ++j)
            combinationsAfter *= static_cast<std::uint64_t>(kHighest[j] - kLowest[j] + 1);
        // One past the highest value is allowed on purpose: an octet of 255 has all 255 values
        // 0..254 of a middle position below it.
        const int below = std::clamp(octets[i] - kLowest[i], 0, kHighest[i] - kLowest[i] + 1);
        count += static_cast<std::uint64_t>(below) * combinationsAfter;
        if (octets[i] < kLowest[i] || octets[i] > kHighest[i]) break;
    }
    return count;
}

}  // namespace

std::array<int, 4> SplitOctets(std::uint32_t address) {
    return {static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFFu),
            static_cast<int>((address >> 8) & 0xFFu), static_cast<int>(address & 0xFFu)};
}

std::uint32_t CombineOctets(int o1, int o2, int o3, int o4) {
    std::uint32_t value = static_cast<std::uint32_t>(o1);
    value = value * 256u + static_cast<std::uint32_t>(o2);
    value = value * 256u + static_cast<std::uint32_t>(o3);
    value = value * 256u + static_cast<std::uint32_t>(o4);
    return value;
}

bool IsUsableAddress(std::uint32_t address) {
    const auto o = SplitOctets(address);
    return !(o[0] == 0 || o[0] == 255 || o[1] == 255 || o[2] == 255 || o[3] == 0 || o[3] == 255);
}

std::uint64_t CountUsableAddresses(std::uint32_t start, std::uint32_t end) {
    if (start > end) return 0;
    return CountUsableBelow(end) + (IsUsableAddress(end) ? 1 : 0) - CountUsableBelow(start);
}

std::vector<int> FreeSearchWalk(int own) {
    // From 252 the walk is 253, 254, 251 down to 1. The own octet is left out; 0 gives only the
    // upward part, 255 only the downward one.
    std::vector<int> walk;
    for (int k = own + 1; k <= 254; ++k) walk.push_back(k);
    for (int k = own - 1; k >= 1; --k) walk.push_back(k);
    return walk;
}

}  // namespace qamo
