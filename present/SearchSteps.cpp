/*
 * Carries one search from the typed request to the figures and sentences a front end shows.
 * RunSearch picks the scan by the request's kind and boils either outcome down to one summary,
 * which StoppedText can turn into a sentence. The records travel in state.m_hosts, not in the
 * summary. RunWithLinkCheck knows nothing of either scan: it runs whatever callback it is given
 * between two readings of the link.
 */
#include "present/SearchSteps.h"

#include "scan/FreeSearch.h"
#include "scan/LinkCheck.h"
#include "scan/RangeScan.h"
#include "scan/SearchRun.h"
#include "scan/WatchRun.h"

namespace qamo {

SearchSummary RunSearch(ToolState& state, Probes& probes, const SearchRequest& request,
                        ScanObserver& observer, std::stop_token stop) {
    const SearchRun run{probes, observer, stop};
    SearchSummary summary;
    summary.kind = request.kind;
    if (request.kind == SearchRequest::Kind::Range) {
        const RangeScanOutcome outcome = ScanRange(state, request.first, request.last, request.options, run);
        summary.nothingSent = outcome.nothingSent;
        summary.stopped = outcome.cancelled;
        summary.total = outcome.table.records;
    } else {
        const FreeSearchOutcome outcome =
            RunFreeSearch(state, request.base, request.count, request.options, run);
        summary.nothingSent = outcome.nothingSent;
        summary.stopped = outcome.cancelled;
        summary.probed = outcome.probed;
        summary.found = outcome.found;
        summary.wanted = outcome.wanted;
    }
    // Read after the scan has returned, as both kinds put their records there; for a range
    // StoppedText shows it as the number of addresses done.
    summary.kept = state.m_hosts.size();
    return summary;
}

std::string StoppedText(const SearchSummary& summary) {
    if (summary.kind == SearchRequest::Kind::Range)
        return "Angehalten nach " + std::to_string(summary.kept) + " von " + std::to_string(summary.total) +
               " Adressen";
    // One candidate gives "1 Adresse: ", while 0 or 7 take the plural.
    return "Angehalten nach " + std::to_string(summary.probed) +
           (summary.probed == 1 ? " Adresse: " : " Adressen: ") + std::to_string(summary.found) + " von " +
           std::to_string(summary.wanted) + " freien gefunden";
}

SearchVerdict RunWithLinkCheck(Probes& probes, const std::string& linkAddress, std::stop_token stop,
                               const std::function<void()>& search) {
    SearchVerdict verdict;
    const LinkState before = probes.GetLinkState(linkAddress);
    // Without a link every address would look free: nothing is sent.
    if (HasNoLink(before)) {
        verdict.failure = NoLinkText(before);
        return verdict;
    }
    // What search throws ends here as text in failure; the second handler takes what does not
    // derive from std::exception and so has no what().
    try {
        search();
    } catch (const std::exception& error) {
        verdict.failure = std::string("Fehler bei der Suche: ") + error.what();
        return verdict;
    } catch (...) {
        verdict.failure = "Fehler bei der Suche";
        return verdict;
    }
    if (stop.stop_requested()) return verdict;
    if (LinkLostDuring(before, probes.GetLinkState(linkAddress))) verdict.linkLost = LinkLostText(before);
    return verdict;
}

// The returned function holds its own copy of the token, so it works after this call has returned
// and still sees a stop requested later.
SleepFunction StoppableSleep(std::stop_token stop) {
    // Short steps, not a wait on the stop token: on MinGW such a wait was
    // seen to miss its wake-up (scan/WatchRun.h).
    return [stop](std::chrono::milliseconds duration) { SleepUnlessStopped(duration, stop); };
}

}  // namespace qamo
