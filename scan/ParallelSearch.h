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
// ScanRange and RunFreeSearch call these when ScanOptions::parallel is set;
// each lives in a file of its own (ParallelRangeScan.cpp,
// ParallelFreeSearch.cpp), with the status texts in SweepReporter.h.
#pragma once

#include "scan/AddressText.h"
#include "scan/ScanOptions.h"
#include "scan/SearchOutcomes.h"
#include "scan/SearchRun.h"
#include "scan/ToolState.h"

#include <cstddef>

namespace qamo {

// Candidates the free search probes ahead at least; twice the addresses
// still wanted when that is more.
inline constexpr std::size_t kFreeSearchMinBatch = 32;

// Probes every record of m_hosts (built by the caller) in parallel. Returns
// false when run.stop ended it early; a follow-up step checks it before it
// begins. An exception outside the two guarded steps ends the sweep once the
// records before it have their echo outcome, lets their steps finish (one of
// them may fail too: the first failure in table order is the one that goes
// on, as in the one-at-a-time scan), starts no step after it, and removes the
// records from the first one not fully probed on.
bool RunRangeScanInParallel(ToolState& state, const ScanOptions& options, const SearchRun& run);

// The walk of the free search from base (octets in 0..255, m_hosts already
// emptied), probing ahead in batches; fills outcome's found, probed and
// cancelled. Candidates after the one that completes the count are probed
// but not recorded, and get no follow-up steps; an echo error after it is
// not raised. An echo error before it ends the batch's sweep; a failing
// follow-up step ends the steps of the candidates after it that have not
// begun. Either way the first failure in walk order goes on, with the
// candidates before it recorded. run.stop is checked before each step.
void SearchFreeInParallel(ToolState& state, const Octets& base, const ScanOptions& options,
                          const SearchRun& run, FreeSearchOutcome& outcome);

}  // namespace qamo
