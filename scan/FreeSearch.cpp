#include "scan/FreeSearch.h"

#include "scan/AddressRange.h"
#include "scan/AddressText.h"
#include "scan/EchoTally.h"
#include "scan/HostSteps.h"
#include "scan/ParallelSearch.h"
#include "scan/StatusTexts.h"

#include <algorithm>

namespace qamo {

namespace {

class FreeWalk {
public:
    FreeWalk(ToolState& state, const Octets& base, const ScanOptions& options, const SearchRun& run,
             FreeSearchOutcome& outcome)
        : m_state(state),
          m_base(base),
          m_steps(run.probes, options, state.m_settings, run.stop),
          m_run(run),
          m_outcome(outcome) {}

    bool Done() const { return m_outcome.found >= m_outcome.wanted; }

    // Probes the candidate with fourth octet k and records it unless dropped.
    void Probe(int k) {
        HostRecord& host = m_state.m_scratchHost;
        const std::string ip = FormatIPv4(m_base[0], m_base[1], m_base[2], k);
        m_run.observer.SetStatusText(TestingStatusText(ip));
        host = HostRecord{};
        host.ip = ip;

        ++m_outcome.probed;
        int echo = m_run.probes.Ping(ip, kSearchEchoTimeoutMs);
        if (m_run.stop.stop_requested()) {
            // The echo request may have been cut short by the stop.
            --m_outcome.probed;
            return;
        }
        if (echo != 0 && echo != 1) return;  // neither answer nor time-out: dropped
        if (echo == 0) {
            // About to be called free: asked once more with the confirming
            // tries (ARP on-link, echo off-link).
            const std::vector<SilenceCheck> checks =
                m_run.probes.ConfirmSilence({ip}, kSearchEchoTimeoutMs, m_run.stop);
            if (m_run.stop.stop_requested()) {
                --m_outcome.probed;
                return;
            }
            const SilenceCheck check = checks.empty() ? SilenceCheck{} : checks.front();
            host.conflictMac = check.conflictMac;
            switch (check.silence) {
            case Silence::Confirmed:
                break;
            case Silence::ArpAnswered:
                // Someone uses it (a firewall that drops echo): a row, not free.
                host.arpOnly = true;
                Record();
                return;
            case Silence::EchoAnswered:
                echo = 1;
                host.mac = check.mac;
                break;
            case Silence::NotAsked:
                return;  // not known to be free: dropped
            }
        }
        host.state = echo;

        if (echo == 0) {
            ++m_outcome.found;
        } else {
            m_steps.ProbeTakenAddress(host);
            // A stop meanwhile may have cut its steps short: not recorded,
            // and not counted, as in the parallel search.
            if (m_run.stop.stop_requested()) {
                --m_outcome.probed;
                return;
            }
        }
        Record();
    }

private:
    void Record() {
        m_state.m_hosts.push_back(m_state.m_scratchHost);
        m_run.observer.RecordsFinished(std::span(m_state.m_hosts).last(1));
    }

    ToolState& m_state;
    const Octets& m_base;
    const HostSteps m_steps;
    const SearchRun& m_run;
    FreeSearchOutcome& m_outcome;
};

}  // namespace

void SetFreeSearchWorkModeText(ToolState& state, const std::string& countText) {
    state.m_workModeText = "Freie IPs Anz.:" + countText;
}

namespace {

FreeSearchOutcome SearchFree(ToolState& state, const std::string& baseText, const std::string& countText,
                             ScanOptions options, const SearchRun& run) {
    FreeSearchOutcome outcome;
    outcome.wanted = LeadingNumber(countText);
    run.observer.SetStatusText("");
    SetFreeSearchWorkModeText(state, countText);

    const auto base = Ipv4Address::ParseLax(baseText);
    if (!base) return outcome;
    outcome.baseParsed = true;

    state.m_hosts.clear();
    state.m_unsentAddresses.clear();
    state.m_sweepLoss.reset();
    // A typed octet outside 0..255 would give candidate texts that are no
    // addresses at all; such a base is treated like a count of 0.
    if (!OctetsInRange(*base)) return outcome;
    outcome.baseInRange = true;

    if (options.parallel) {
        SearchFreeInParallel(state, *base, options, run, outcome);
        return outcome;
    }

    const auto started = run.Now();
    FreeWalk walk(state, *base, options, run, outcome);
    for (const int k : FreeSearchWalk((*base)[3])) {
        if (walk.Done()) break;
        if (run.stop.stop_requested()) {
            outcome.cancelled = true;
            return outcome;
        }
        walk.Probe(k);
    }
    // A stop during the last candidate left it out.
    if (run.stop.stop_requested() && !walk.Done()) outcome.cancelled = true;
    // The same last text as the parallel search's.
    if (!outcome.cancelled && outcome.probed > 0) {
        const auto reachable = static_cast<std::size_t>(
            std::count_if(state.m_hosts.begin(), state.m_hosts.end(),
                          [](const HostRecord& record) { return record.Has(HOST_REACHABLE); }));
        std::vector<std::string> arpOnly;
        for (const HostRecord& record : state.m_hosts)
            if (record.arpOnly && !record.Has(HOST_REACHABLE)) arpOnly.push_back(record.ip);
        run.observer.SetStatusText(FreeSweepSummaryText(outcome.probed, run.Now() - started,
                                                        static_cast<std::size_t>(outcome.found), reachable) +
                                   ArpOnlyNoteText(arpOnly));
    }
    return outcome;
}

}  // namespace

FreeSearchOutcome RunFreeSearch(ToolState& state, const std::string& baseText, const std::string& countText,
                                ScanOptions options, const SearchRun& run) {
    EchoTally tally(run.probes);
    const SearchRun tallied{tally, run.observer, run.stop, run.clock, run.followUpWorkers};
    FreeSearchOutcome outcome = SearchFree(state, baseText, countText, options, tallied);
    // A stop is a stop: what it kept stays, whatever could not be sent before it.
    outcome.nothingSent = !outcome.cancelled && tally.NothingSent();
    if (outcome.nothingSent) {
        // Every candidate "did not answer" only because nothing left this PC.
        state.m_hosts.clear();
        outcome.found = 0;
        run.observer.SetStatusText(NoEchoSentText());
    }
    return outcome;
}

}  // namespace qamo
