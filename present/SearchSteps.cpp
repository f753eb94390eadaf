#include "present/SearchSteps.h"

#include "scan/FreeSearch.h"
#include "scan/LinkCheck.h"
#include "scan/RangeScan.h"
#include "scan/SearchRun.h"

#include <condition_variable>
#include <mutex>

namespace qamo {

bool RunSearch(ToolState& state, Probes& probes, const SearchRequest& request, ScanObserver& observer,
               std::stop_token stop) {
    const SearchRun run{probes, observer, stop};
    if (request.kind == SearchRequest::Kind::Range)
        return ScanRange(state, request.first, request.last, request.options, run).nothingSent;
    return RunFreeSearch(state, request.base, request.count, request.options, run).nothingSent;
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
