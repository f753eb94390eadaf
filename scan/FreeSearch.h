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

#include "net/Probes.h"
#include "scan/ScanObserver.h"
#include "scan/ScanOptions.h"
#include "scan/ToolState.h"

#include <cstddef>
#include <stop_token>
#include <string>

namespace qamo {

struct FreeSearchOutcome {
    // The base text has four segments. When false, m_hosts was left unchanged.
    bool baseParsed = false;
    // All four octets of the base lie in 0..255. When false (but parsed),
    // m_hosts was emptied and nothing probed, as for a count of 0.
    bool baseInRange = false;
    int wanted = 0;          // N, the leading number of the count text
    int found = 0;           // F, free addresses found
    std::size_t probed = 0;  // echo requests sent (parallel: also ahead of the last one used)
    bool cancelled = false;  // stop was requested between two candidates
    // Not one echo request could be sent (scan/EchoTally.h): nothing was
    // found out; the status line shows NoEchoSentText().
    bool nothingSent = false;
};

// "Freie IPs Anz.:" followed by the count text as typed.
void SetFreeSearchWorkModeText(ToolState& state, const std::string& countText);

// The steps for a candidate that answered (host.state is HOST_REACHABLE): its
// MAC (no device test), its name when wanted (devices too) and its service
// port when wanted. Both modes of the search run them.
void ProbeTakenAddress(HostRecord& host, Probes& probes, const ScanOptions& options,
                       const std::string& deviceServicePort);

// Runs the whole search on state. Each candidate gets "Teste IP: <ip>", one
// echo request (500 ms): -1 drops it, 0 counts it free, 1 records it as taken
// (ProbeTakenAddress). With options.parallel the candidates are probed ahead
// in batches (scan/ParallelSearch.h) and the same rules then applied in walk
// order, so the same addresses are found. Exceptions are not caught here.
FreeSearchOutcome RunFreeSearch(ToolState& state, Probes& probes, const std::string& baseText,
                                const std::string& countText, ScanOptions options, ScanObserver& observer,
                                std::stop_token stop = {}, const SearchClock& clock = {});

}  // namespace qamo
