// What the two searches report back to whoever started them, besides the
// records they leave in m_hosts: the window, the command line and the
// benchmarks read these; both modes of each search fill the same fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qamo {

// What building the range scan's table found out.
struct RangeTableResult {
    std::size_t records = 0;        // records in m_hosts afterwards
    bool tooLarge = false;          // usableCount > kMaxRangeAddresses: not built
    std::uint64_t usableCount = 0;  // usable addresses from start to end (0 if start > end)
};

struct RangeScanOutcome {
    RangeTableResult table;
    bool cancelled = false;  // stop was requested before every record was probed
    // Not one echo request could be sent (scan/EchoTally.h): m_hosts was
    // emptied and the status line shows NoEchoSentText(). Never after a stop:
    // a stop keeps what was handed over.
    bool nothingSent = false;
};

struct FreeSearchOutcome {
    // The base text has four segments. When false, m_hosts was left unchanged.
    bool baseParsed = false;
    // All four octets of the base lie in 0..255. When false (but parsed),
    // m_hosts was emptied and nothing probed, as for a count of 0.
    bool baseInRange = false;
    int wanted = 0;  // N, the leading number of the count text
    int found = 0;   // F, free addresses found
    // Echo requests sent (parallel: also ahead of the last one used); after a
    // stop, in both modes, the candidates finished in walk order, recorded or
    // dropped.
    std::size_t probed = 0;
    bool cancelled = false;  // stop was requested between two candidates
    // Not one echo request could be sent (scan/EchoTally.h): m_hosts was
    // emptied and the status line shows NoEchoSentText(). Never after a stop:
    // a stop keeps what was handed over.
    bool nothingSent = false;
};

}  // namespace qamo
