#include "scan/FreeSearch.h"

#include "scan/AddressText.h"
#include "scan/ParallelSearch.h"
#include "scan/StatusTexts.h"

namespace qamo {

namespace {

class FreeWalk {
public:
    FreeWalk(ToolState& state, Probes& probes, const Octets& base, const ScanOptions& options,
             ScanObserver& observer, FreeSearchOutcome& outcome)
        : m_state(state),
          m_probes(probes),
          m_base(base),
          m_options(options),
          m_observer(observer),
          m_outcome(outcome) {}

    bool Done() const { return m_outcome.found >= m_outcome.wanted; }

    // Probes the candidate with fourth octet k and records it unless dropped.
    void Probe(int k) {
        HostRecord& host = m_state.m_scratchHost;
        const std::string ip = FormatIPv4(m_base[0], m_base[1], m_base[2], k);
        m_observer.SetStatusText(TestingStatusText(ip));
        host = HostRecord{};
        host.ip = ip;

        ++m_outcome.probed;
        const int echo = m_probes.Ping(ip, kSearchEchoTimeoutMs);
        if (echo != 0 && echo != 1) return;  // neither answer nor time-out: dropped
        host.state = echo;

        if (echo == 0) {
            ++m_outcome.found;
        } else {
            ProbeTakenAddress(host, m_probes, m_options, m_state.m_settings.m_deviceServicePort);
        }
        m_state.m_hosts.push_back(host);
    }

private:
    ToolState& m_state;
    Probes& m_probes;
    const Octets& m_base;
    const ScanOptions& m_options;
    ScanObserver& m_observer;
    FreeSearchOutcome& m_outcome;
};

}  // namespace

void ProbeTakenAddress(HostRecord& host, Probes& probes, const ScanOptions& options,
                       const std::string& deviceServicePort) {
    // A parallel sweep may have brought it with its ARP reply.
    std::string mac = host.mac;
    if (!mac.empty() || probes.LookupMacAddress(host.ip, mac)) {
        host.mac = mac;
        host.state |= HOST_MAC_KNOWN;
    }
    if (options.lookUpNames) {
        std::string name;
        if (probes.ResolveHostName(host.ip, name)) {
            host.name = name;
            host.state |= HOST_NAME_KNOWN;
        }
    }
    if (options.testService && probes.TestTcpPort(host.ip, deviceServicePort))
        host.state |= HOST_SERVICE_OPEN;
}

void SetFreeSearchWorkModeText(ToolState& state, const std::string& countText) {
    state.m_workModeText = "Freie IPs Anz.:" + countText;
}

FreeSearchOutcome RunFreeSearch(ToolState& state, Probes& probes, const std::string& baseText,
                                const std::string& countText, ScanOptions options, ScanObserver& observer,
                                std::stop_token stop, const SearchClock& clock) {
    FreeSearchOutcome outcome;
    outcome.wanted = LeadingNumber(countText);
    observer.SetStatusText("");
    SetFreeSearchWorkModeText(state, countText);

    const auto base = ParseIPv4(baseText);
    if (!base) return outcome;
    outcome.baseParsed = true;

    state.m_hosts.clear();
    // A typed octet outside 0..255 would give candidate texts that are no
    // addresses at all; such a base is treated like a count of 0.
    if (!OctetsInRange(*base)) return outcome;
    outcome.baseInRange = true;

    if (options.parallel) {
        SearchFreeInParallel(state, probes, *base, options, observer, outcome, stop, clock);
        return outcome;
    }

    FreeWalk walk(state, probes, *base, options, observer, outcome);
    const int own = (*base)[3];
    if (outcome.wanted > 0) {
        for (int k = own + 1; k <= 254 && !walk.Done(); ++k) {
            if (stop.stop_requested()) {
                outcome.cancelled = true;
                return outcome;
            }
            walk.Probe(k);
        }
    }
    for (int k = own - 1; k >= 1 && !walk.Done(); --k) {
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            return outcome;
        }
        walk.Probe(k);
    }
    return outcome;
}

}  // namespace qamo
