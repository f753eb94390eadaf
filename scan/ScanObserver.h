// How a running search reports progress to whoever started it (the window's
// status line, the command line's output). The searches run on a worker
// thread while the window waits, so an implementation must hand the text over
// to its own thread itself; the search only calls and goes on.
#pragma once

#include "scan/HostRecord.h"

#include <cstddef>
#include <span>
#include <string>

namespace qamo {

class ScanObserver {
public:
    virtual ~ScanObserver() = default;

    // The status line text ("Teste IP: ...", error texts, "" to clear).
    virtual void SetStatusText(const std::string& text) = 0;

    // Addresses finished so far out of total; only the range scan reports it
    // (the one-at-a-time scan also before its first address, with done 0).
    virtual void SetProgress(std::size_t done, std::size_t total) {
        (void)done;
        (void)total;
    }

    // Records with all their steps behind them, while the search runs: each
    // record once, in table order (the free search: the candidates it
    // records, in walk order). The records handed over are exactly those the
    // search keeps, also when it is stopped or fails. The span is valid
    // during the call only.
    virtual void RecordsFinished(std::span<const HostRecord> records) { (void)records; }
};

}  // namespace qamo
