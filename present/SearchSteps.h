// The steps of a search that every front end (both windows, the command
// line) takes the same way: the one call into scan/ for either search, the
// link check before and after it, the text of a failed search, and the pause
// of the server test that a stop ends early. When the search functions of
// scan/ change, RunSearch is the only caller to follow.
#pragma once

#include "net/Probes.h"
#include "scan/ScanObserver.h"
#include "scan/ScanOptions.h"
#include "scan/ServerReachability.h"
#include "scan/ToolState.h"

#include <functional>
#include <stop_token>
#include <string>

namespace qamo {

struct SearchRequest {
    enum class Kind { Range, Free };
    Kind kind = Kind::Range;
    std::string first, last;  // Range: the addresses as typed
    std::string base, count;  // Free: the base address and the count as typed
    ScanOptions options;
};

// How far a search came.
struct SearchSummary {
    // Not one echo request could be sent: m_hosts is then empty and the
    // observer was told NoEchoSentText() (scan/EchoTally.h).
    bool nothingSent = false;
    // The stop ended it early; the records probed to the end stay.
    bool stopped = false;
    SearchRequest::Kind kind = SearchRequest::Kind::Range;
    std::size_t kept = 0;    // records in m_hosts afterwards
    std::size_t total = 0;   // range: addresses in its table
    std::size_t probed = 0;  // free: candidates probed
    int found = 0;           // free: free addresses found ...
    int wanted = 0;          // ... of the ones wanted
};

// Runs the range scan or the free search into state.m_hosts.
SearchSummary RunSearch(ToolState& state, Probes& probes, const SearchRequest& request,
                        ScanObserver& observer, std::stop_token stop);

// "Angehalten nach 40 von 254 Adressen" (range scan), "Angehalten nach 7
// Adressen: 2 von 5 freien gefunden" (free search).
std::string StoppedText(const SearchSummary& summary);

// What is to be said about a search besides its records; both empty when
// nothing is.
struct SearchVerdict {
    // "Fehler bei der Suche: ..." when the search threw; NoLinkText when the
    // link was down at the start and the search did not run.
    std::string failure;
    std::string linkLost;  // the link of linkAddress went down meanwhile
};

// Reads the link state of linkAddress, runs search (not without a link), and reads it again unless
// the search failed or was stopped (then the result is not shown anyway).
SearchVerdict RunWithLinkCheck(Probes& probes, const std::string& linkAddress, std::stop_token stop,
                               const std::function<void()>& search);

// A pause that ends early when stop is requested.
SleepFunction StoppableSleep(std::stop_token stop);

}  // namespace qamo
