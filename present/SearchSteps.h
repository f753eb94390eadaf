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

// Runs the range scan or the free search into state.m_hosts. True when not
// one echo request could be sent: m_hosts is then empty and the observer was
// told NoEchoSentText() (scan/EchoTally.h).
bool RunSearch(ToolState& state, Probes& probes, const SearchRequest& request, ScanObserver& observer,
               std::stop_token stop);

// What is to be said about a search besides its records; both empty when
// nothing is.
struct SearchVerdict {
    std::string failure;   // "Fehler bei der Suche: ..." when the search threw
    std::string linkLost;  // the link of linkAddress went down meanwhile
};

// Reads the link state of linkAddress, runs search, and reads it again unless
// the search failed or was stopped (then the result is not shown anyway).
SearchVerdict RunWithLinkCheck(Probes& probes, const std::string& linkAddress, std::stop_token stop,
                               const std::function<void()>& search);

// A pause that ends early when stop is requested.
SleepFunction StoppableSleep(std::stop_token stop);

}  // namespace qamo
