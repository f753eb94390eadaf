#include "scan/WatchRun.h"

#include "scan/RangeScan.h"
#include "scan/ScanObserver.h"
#include "scan/ToolState.h"

#include <algorithm>
#include <thread>

namespace qamo {

namespace {

// The sweep's own status texts are not the watch's: it reports its events.
class QuietObserver final : public ScanObserver {
public:
    void SetStatusText(const std::string&) override {}
};

}  // namespace

void SleepUnlessStopped(std::chrono::milliseconds time, std::stop_token stop) {
    constexpr auto kStep = std::chrono::milliseconds(50);
    const auto end = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < end && !stop.stop_requested();
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStep, end - now));
}

void WatchSession::Report(const std::vector<WatchEvent>& events, bool sweepEnded) {
    for (const WatchEvent& event : events) m_observer.OnWatchEvent(event);
    if (!events.empty() || sweepEnded) m_observer.OnEventsReported(m_table, sweepEnded);
}

void WatchSession::Heard(const WatchSighting& sighting) {
    std::lock_guard lock(m_mutex);
    Report(m_table.Sighted(sighting, m_clock()), false);
}

bool WatchSession::Sweep(const WatchRequest& request, Probes& probes, std::stop_token stop) {
    ToolState state;
    QuietObserver quiet;
    ScanOptions options;
    options.parallel = true;
    const SearchRun run{probes, quiet, stop};
    const RangeScanOutcome outcome = ScanRange(state, request.first, request.last, options, run);
    (void)outcome;
    if (stop.stop_requested()) return false;

    std::vector<WatchEvent> events;
    std::vector<std::string> untested;
    {
        std::lock_guard lock(m_mutex);
        const WatchTime now = m_clock();
        std::vector<WatchTable::Answer> answered;
        for (const HostRecord& host : state.m_hosts) {
            // A host that drops echo but answered ARP is there all the same;
            // one that answered echo before is gone when it stops.
            if (host.Has(HOST_REACHABLE)) m_echoAnswered.insert(host.ip);
            const bool arpAnswerCounts = host.arpOnly && m_echoAnswered.count(host.ip) == 0;
            if (!host.Has(HOST_REACHABLE) && !arpAnswerCounts) continue;
            answered.push_back({host.ip, host.mac});
            for (WatchEvent& event :
                 m_table.Sighted(WatchSighting{WatchSource::Sweep, host.ip, host.mac, {}, {}, true}, now))
                events.push_back(std::move(event));
        }
        for (WatchEvent& event : m_table.SweepEnded(request.first, request.last, answered, now))
            events.push_back(std::move(event));
        if (!request.passive) untested = m_table.UntestedDevices();
    }
    // The service test runs without the lock (a connect may wait); a device
    // that is new in this sweep gets its outcome in its "neu" line, one heard
    // earlier a line of its own.
    std::vector<std::pair<std::string, bool>> tested;
    for (const std::string& ip : untested) {
        if (stop.stop_requested()) return false;
        tested.emplace_back(ip, probes.TestTcpPort(ip, request.servicePort));
    }
    std::lock_guard lock(m_mutex);
    for (const auto& [address, open] : tested) {
        const auto changed = m_table.ServiceTested(address, open, m_clock());
        if (!changed) continue;
        // A plain name for it: clang lets no lambda capture a structured binding.
        const std::string& ip = address;
        const auto fresh = std::find_if(events.begin(), events.end(), [&ip](const WatchEvent& event) {
            return event.kind == WatchEventKind::New && event.host.ip == ip;
        });
        if (fresh != events.end())
            fresh->host.service = changed->host.service;
        else
            events.push_back(*changed);
    }
    Report(events, true);
    return true;
}

void WatchSession::Run(const WatchRequest& request, Probes& probes, WatchListener* listener,
                       const WatchWait& wait, std::stop_token stop) {
    std::jthread listening;
    if (listener) {
        // The listener stops with the watch: its own token follows ours.
        listening = std::jthread([this, listener](std::stop_token listenStop) {
            std::string problem;
            if (!listener->Listen([this](const WatchSighting& sighting) { Heard(sighting); }, listenStop,
                                  problem)) {
                std::lock_guard lock(m_mutex);
                m_observer.OnWatchStatus(problem);
            }
        });
    }
    std::stop_callback stopListening(stop, [&listening] { listening.request_stop(); });
    const bool sweeps = !request.passive && !request.first.empty();
    while (!stop.stop_requested()) {
        if (sweeps && !Sweep(request, probes, stop)) break;
        wait(request.interval, stop);
    }
}

}  // namespace qamo
