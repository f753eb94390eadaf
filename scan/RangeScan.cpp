#include "scan/RangeScan.h"

#include "scan/AddressText.h"
#include "scan/EchoTally.h"
#include "scan/HostSteps.h"
#include "scan/ParallelSearch.h"
#include "scan/StatusTexts.h"

#include <algorithm>
#include <exception>

namespace qamo {

namespace {

std::string GroupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

// One record of the one-at-a-time scan: "Teste IP: <ip>", the guarded echo
// step, then the answering host's steps. True when its echo request went out
// and got no answer (a time-out or an ICMP error).
bool ProbeRangeRecord(HostRecord& record, const HostSteps& steps, const SearchRun& run) {
    run.observer.SetStatusText(TestingStatusText(record.ip));
    try {
        const int echo = run.probes.Ping(record.ip, kSearchEchoTimeoutMs);
        // Nobody was asked: neither answering nor free.
        record.unknown = echo == kEchoNotSent;
        if (echo != 1) return !record.unknown;
    } catch (const ProbesLost&) {
        throw;  // the search ends: silence of a lost helper is no answer
    } catch (...) {
        // Whatever the echo step throws ends only this record, as in the
        // parallel scan, where the sweep hands every error over alike.
        run.observer.SetStatusText(PingErrorStatusText(record.ip));
        return false;
    }
    record.state = HOST_REACHABLE;
    steps.ProbeAnsweringHost(record, run.observer);
    return false;
}

// The silent records of a finished one-at-a-time scan are asked once more,
// all at once, whether a device answers ARP for them (their one echo request
// is all the scan sends them on-link): those are marked arpOnly, as the
// parallel scan's sweep marks them. Their P stays 0. A stop leaves them as
// they are.
void MarkArpAnsweringHosts(HostTable& hosts, const std::vector<std::uint8_t>& unanswered,
                           const SearchRun& run) {
    std::vector<std::string> silent;
    std::vector<HostRecord*> records;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (!unanswered[i]) continue;
        silent.push_back(hosts[i].ip);
        records.push_back(&hosts[i]);
    }
    if (silent.empty()) return;
    const std::vector<SilenceCheck> checks =
        run.probes.ConfirmSilence(silent, kSearchEchoTimeoutMs, run.stop);
    if (run.stop.stop_requested()) return;
    for (std::size_t i = 0; i < records.size() && i < checks.size(); ++i) {
        if (checks[i].silence == Silence::ArpAnswered) records[i]->arpOnly = true;
        if (!checks[i].conflictMac.empty()) records[i]->conflictMac = checks[i].conflictMac;
    }
}

}  // namespace

RangeTableResult BuildRangeTable(ToolState& state, std::string_view startText, std::string_view endText) {
    RangeTableResult result;
    state.m_hosts.clear();

    const auto first = Ipv4Address::ParseLax(startText);
    const auto last = Ipv4Address::ParseLax(endText);
    if (!first || !last) return result;

    const std::uint32_t start = CombineOctets((*first)[0], (*first)[1], (*first)[2], (*first)[3]);
    const std::uint32_t end = CombineOctets((*last)[0], (*last)[1], (*last)[2], (*last)[3]);
    result.usableCount = CountUsableAddresses(start, end);
    if (result.usableCount == 0) return result;
    if (result.usableCount > kMaxRangeAddresses) {
        result.tooLarge = true;
        return result;
    }

    state.m_hosts.reserve(static_cast<std::size_t>(result.usableCount));
    // 64-bit counter: the walk must end after 255.255.255.255 instead of wrapping.
    for (std::uint64_t v = start; v <= end; ++v) {
        const auto address = static_cast<std::uint32_t>(v);
        if (!IsUsableAddress(address)) continue;
        const auto o = SplitOctets(address);
        state.m_scratchHost = HostRecord{};
        state.m_scratchHost.ip = FormatIPv4(o[0], o[1], o[2], o[3]);
        state.m_hosts.push_back(state.m_scratchHost);
    }
    result.records = state.m_hosts.size();
    return result;
}

std::size_t FillRangeTable(ToolState& state, std::string_view startText, std::string_view endText) {
    return BuildRangeTable(state, startText, endText).records;
}

void SetRangeWorkModeText(ToolState& state, std::string_view startText, std::string_view endText) {
    state.m_workModeText = "IP Bereichssuche von: ";
    state.m_workModeText += startText;
    state.m_workModeText += " bis: ";
    state.m_workModeText += endText;
}

std::string RangeTooLargeText(std::uint64_t usableCount) {
    // The source is UTF-8, and so are the core's texts.
    return "Bereich zu groß: " + GroupThousands(usableCount) + " Adressen (höchstens " +
           GroupThousands(kMaxRangeAddresses) + ")";
}

bool RunRangeScan(ToolState& state, const ScanOptions& options, const SearchRun& run) {
    const auto started = run.Now();
    const HostSteps steps(run.probes, options, state.m_settings, run.stop);
    const std::size_t total = state.m_hosts.size();
    run.observer.SetProgress(0, total);
    // Stopped: the records probed so far stay; the rest would show as free
    // addresses. The record under way when the stop came goes too: its
    // probes may have been cut short (Probes::Cancel).
    const auto keepBefore = [&](std::size_t i) {
        state.m_hosts.erase(state.m_hosts.begin() + static_cast<std::ptrdiff_t>(i), state.m_hosts.end());
        return false;
    };
    std::vector<std::uint8_t> unanswered(total, 0);
    for (std::size_t i = 0; i < state.m_hosts.size(); ++i) {
        if (run.stop.stop_requested()) return keepBefore(i);
        try {
            unanswered[i] = ProbeRangeRecord(state.m_hosts[i], steps, run) ? 1 : 0;
            if (run.stop.stop_requested()) return keepBefore(i);
        } catch (...) {
            // The records from here on were not (fully) probed; left in the
            // table, their state 0 would show them as free addresses.
            state.m_hosts.erase(state.m_hosts.begin() + static_cast<std::ptrdiff_t>(i), state.m_hosts.end());
            throw;
        }
        run.observer.RecordsFinished(std::span(state.m_hosts).subspan(i, 1));
        run.observer.SetProgress(i + 1, total);
    }
    MarkArpAnsweringHosts(state.m_hosts, unanswered, run);
    if (run.stop.stop_requested()) return false;
    // The same last text as the parallel scan's.
    if (total == 0) return true;
    const auto reachable = static_cast<std::size_t>(
        std::count_if(state.m_hosts.begin(), state.m_hosts.end(),
                      [](const HostRecord& record) { return record.Has(HOST_REACHABLE); }));
    run.observer.SetStatusText(SweepSummaryText(total, run.Now() - started, reachable));
    return true;
}

RangeScanOutcome ScanRange(ToolState& state, const std::string& startText, const std::string& endText,
                           ScanOptions options, const SearchRun& run) {
    RangeScanOutcome outcome;
    SetRangeWorkModeText(state, startText, endText);
    outcome.table = BuildRangeTable(state, startText, endText);
    if (outcome.table.tooLarge) {
        run.observer.SetStatusText(RangeTooLargeText(outcome.table.usableCount));
        return outcome;
    }
    state.m_unsentAddresses.clear();
    state.m_sweepLoss.reset();
    EchoTally tally(run.probes);
    const SearchRun tallied{tally, run.observer, run.stop, run.clock, run.followUpWorkers};
    outcome.cancelled = options.parallel ? !RunRangeScanInParallel(state, options, tallied)
                                         : !RunRangeScan(state, options, tallied);
    // A stop is a stop: the rows handed over before it stay, even when every
    // request until then could not be sent.
    outcome.nothingSent = !outcome.cancelled && tally.NothingSent();
    if (outcome.nothingSent) {
        // The table would call every address free: nothing was found out.
        state.m_hosts.clear();
        run.observer.SetStatusText(NoEchoSentText());
    }
    return outcome;
}

}  // namespace qamo
