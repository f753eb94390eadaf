// The parallel form of the two searches: all echo requests of a range (or a
// batch of free-search candidates) go out at once through the sweep engine
// (net/EchoSweep.h), and the follow-up steps of the answering hosts run in a
// bounded pool of workers. The records are those of the one-at-a-time
// search: each address gets one echo request with its own 500 ms time-out,
// each answering host the same steps in the same order of decisions
// (scan/HostSteps.h), and the table keeps its order.
//
// What differs is only what the status line shows: instead of one
// "Teste IP: <ip>" per address, "Teste 254 Adressen: 120 fertig, 14
// erreichbar" while it runs and "254 Adressen in 0,6 s: 29 erreichbar" at the
// end. The texts of the two guarded steps ("Ping Error IP: ...", "MAC Error
// IP: ...") appear as in the one-at-a-time search.
//
// ScanRange and RunFreeSearch call these when ScanOptions::parallel is set.
#pragma once

#include "scan/AddressText.h"
#include "scan/ScanOptions.h"
#include "scan/SearchOutcomes.h"
#include "scan/SearchRun.h"
#include "scan/ToolState.h"

#include <chrono>
#include <cstddef>

namespace qamo {

// Candidates the free search probes ahead at least; twice the addresses
// still wanted when that is more.
inline constexpr std::size_t kFreeSearchMinBatch = 32;

// How often the progress text changes at most.
inline constexpr std::chrono::milliseconds kSweepProgressInterval{100};

// Probes every record of m_hosts (built by the caller) in parallel. Returns
// false when stop ended it early. An exception outside the two guarded steps
// stops the sweep, removes the records from the first one not fully probed
// on, and goes on.
bool RunRangeScanInParallel(ToolState& state, const ScanOptions& options, const SearchRun& run);

// The walk of the free search from base (octets in 0..255, m_hosts already
// emptied), probing ahead in batches; fills outcome's found, probed and
// cancelled. Candidates after the one that completes the count are probed
// but not recorded, and get no follow-up steps.
void SearchFreeInParallel(ToolState& state, const Octets& base, const ScanOptions& options,
                          const SearchRun& run, FreeSearchOutcome& outcome);

}  // namespace qamo
