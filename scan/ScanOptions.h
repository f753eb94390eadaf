// The two choices a search takes from the window's check boxes when it starts
// ("Holen Gerätename", "Test Zelto Service"). The searches copy them once, so
// ticking a box while a search runs changes nothing for that search.
#pragma once

#include <cstdint>

namespace qamo {

// Time-out of the one echo request each candidate address gets.
inline constexpr std::uint32_t kSearchEchoTimeoutMs = 500;

struct ScanOptions {
    bool lookUpNames = false;  // reverse name lookup of answering hosts
    bool testService = false;  // TCP connection test to the device-service port

    bool operator==(const ScanOptions&) const = default;
};

}  // namespace qamo
