#include "present/SearchSteps.h"

#include "scan/FreeSearch.h"
#include "scan/LinkCheck.h"
#include "scan/RangeScan.h"

#include <condition_variable>
#include <mutex>

namespace qamo {

void RunSearch(ToolState& state, Probes& probes, const SearchRequest& request, ScanObserver& observer,
               std::stop_token stop) {
    if (request.kind == SearchRequest::Kind::Range)
        ScanRange(state, probes, request.first, request.last, request.options, observer, stop);
    else
        RunFreeSearch(state, probes, request.base, request.count, request.options, observer, stop);
}

SearchVerdict RunWithLinkCheck(Probes& probes, const std::string& linkAddress, std::stop_token stop,
                               const std::function<void()>& search) {
    SearchVerdict verdict;
    const LinkState before = probes.GetLinkState(linkAddress);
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

SleepFunction StoppableSleep(std::stop_token stop) {
    return [stop](std::chrono::milliseconds duration) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        woken.wait_for(lock, stop, duration, [] { return false; });
    };
}

}  // namespace qamo
