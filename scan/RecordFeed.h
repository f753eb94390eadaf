// Hands the records of the parallel range scan to the observer in table
// order while they finish out of order: a record goes over once it and every
// record before it have all their steps behind them. The hand-overs come at
// most every kSweepProgressInterval (the window draws them), and Flush()
// hands over the rest of that prefix at the end. The prefix is also what the
// scan keeps when it is stopped or fails, so the rows shown while it ran are
// the rows that stay. Before records go over, the silent ones among them are
// marked arpOnly where the probes learnt afterwards that they answered ARP
// (scan/ArpOnly.h), so the rows shown live carry the mark as the kept ones do.
#pragma once

#include "scan/HostRecord.h"
#include "scan/ScanObserver.h"
#include "scan/SearchRun.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qamo {

class RecordFeed {
public:
    // observer: where the records go (serialised with the scan's other
    // reports); hosts: the table, which does not change size meanwhile;
    // run.probes: asked which silent records answered ARP.
    RecordFeed(HostTable& hosts, ScanObserver& observer, const SearchRun& run);

    // Thread-safe: record index has all its steps behind it.
    void Finished(std::size_t index);
    // Hands over what is finished in table order and not handed over yet.
    void Flush();
    // Records before the first one not finished.
    std::size_t FinishedPrefix() const;

private:
    void HandOver();

    HostTable& m_hosts;
    ScanObserver& m_observer;
    const SearchRun& m_run;
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_finished;
    std::size_t m_prefix = 0;  // records before this one are finished
    std::size_t m_handed = 0;  // records before this one went over
    std::chrono::steady_clock::time_point m_lastHandOver{};
};

}  // namespace qamo
