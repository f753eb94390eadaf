// The free-address search behind button 1022 "Suchen nach freien IPs": walks
// from the base address up to .254, then down to .1, within its /24 network,
// until it has found the wanted number of addresses that do not answer an echo
// request. Every candidate that answered or timed out is recorded in m_hosts.
//
// Who does what:
//   the window (UI thread)  takes the check boxes 1024/1027 into ScanOptions,
//                           reads the count text of 1017 and the base text of
//                           1014, disables 1022/1025/1030, shows the wait
//                           cursor, starts RunFreeSearch on its worker and
//                           waits; afterwards it enables the buttons and
//                           refills the lists (also when RunFreeSearch threw).
//   RunFreeSearch (worker)  clears the status line, sets m_workModeText, walks
//                           and probes, reporting through ScanObserver.
#pragma once

#include "scan/ScanOptions.h"
#include "scan/SearchOutcomes.h"
#include "scan/SearchRun.h"
#include "scan/ToolState.h"

#include <string>

namespace qamo {

// "Freie IPs Anz.:" followed by the count text as typed.
void SetFreeSearchWorkModeText(ToolState& state, const std::string& countText);

// Runs the whole search on state. Each candidate gets "Teste IP: <ip>", one
// echo request (500 ms): -1 drops it, 1 records it as taken
// (HostSteps::ProbeTakenAddress), 0 makes it a candidate that is asked once
// more (Probes::ConfirmSilence) before it counts free: one that answers ARP
// now is recorded arpOnly (not free), one that answers echo as taken, one
// that cannot be asked is dropped. With options.parallel the candidates are
// probed ahead in batches (scan/ParallelSearch.h) and the same rules then
// applied in walk order, so the same addresses are found. Exceptions are not
// caught here.
FreeSearchOutcome RunFreeSearch(ToolState& state, const std::string& baseText, const std::string& countText,
                                ScanOptions options, const SearchRun& run);

}  // namespace qamo
