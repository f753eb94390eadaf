// The choices a search takes from the window's check boxes when it starts
// ("Holen Gerätename", "Test Zelto Service", "Parallel suchen (schnell)").
// The searches copy them once, so ticking a box while a search runs changes
// nothing for that search.
#pragma once

#include <cstdint>

namespace qamo {

// Time-out of the one echo request each candidate address gets.
inline constexpr std::uint32_t kSearchEchoTimeoutMs = 500;

struct ScanOptions {
    bool lookUpNames = false;  // reverse name lookup of answering hosts
    bool testService = false;  // TCP connection test to the device-service port
    // Many echo requests at once (scan/ParallelSearch.h) instead of one
    // address after the other; the same records either way.
    bool parallel = false;

    bool operator==(const ScanOptions&) const = default;
};

}  // namespace qamo
