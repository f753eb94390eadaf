#include "net/EchoSweep.h"
#include "scan/HostSteps.h"
#include "scan/ParallelSearch.h"
#include "scan/RecordFeed.h"
#include "scan/StatusTexts.h"
#include "scan/SweepReporter.h"
#include "scan/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <vector>

namespace qamo {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Which record's follow-up step failed first in table order, as the
// one-at-a-time scan would have met it. A failure ends the sweep once every
// record before it has its echo outcome (one of them may still fail); the
// steps of records after it are not started.
class FirstFailure {
public:
    explicit FirstFailure(std::stop_source& endSweep) : m_endSweep(endSweep) {}

    // Called by a worker whose step for record index threw.
    void Failed(std::size_t index, std::exception_ptr error) {
        {
            std::lock_guard lock(m_mutex);
            if (index < m_index) {
                m_index = index;
                m_error = std::move(error);
            }
            m_first.store(m_index);
        }
        EndSweepWhenDecided();
    }
    // Called by the sweep's thread: every record below known has its outcome.
    void Known(std::size_t known) {
        m_known.store(known);
        EndSweepWhenDecided();
    }
    // True when the steps of record index need not run any more.
    bool Beyond(std::size_t index) const { return index > m_first.load(); }

    std::size_t Index() const { return m_first.load(); }
    std::exception_ptr Error() const {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    // Both threads store first, then read the other's value: with
    // sequentially consistent atomics at least one sees both.
    void EndSweepWhenDecided() {
        const std::size_t first = m_first.load();
        if (first != kNone && m_known.load() >= first) m_endSweep.request_stop();
    }

    std::stop_source& m_endSweep;
    mutable std::mutex m_mutex;
    std::size_t m_index = kNone;
    std::exception_ptr m_error;
    std::atomic<std::size_t> m_first{kNone};
    std::atomic<std::size_t> m_known{0};
};

}  // namespace

bool RunRangeScanInParallel(ToolState& state, const ScanOptions& options, const SearchRun& run) {
    HostTable& hosts = state.m_hosts;
    const std::size_t total = hosts.size();
    if (total == 0) return true;
    const HostSteps steps(run.probes, options, state.m_settings, run.stop);
    const auto started = run.Now();
    state.m_unsentAddresses.clear();

    std::vector<std::string> addresses;
    addresses.reserve(total);
    for (const HostRecord& record : hosts) addresses.push_back(record.ip);

    SweepReporter reporter(run);
    reporter.Start(total, 0, total);
    // Each record is written by one thread at a time: the sweep's until its
    // echo outcome, then the worker that runs its follow-up steps; once
    // finished, by nobody.
    RecordFeed feed(hosts, reporter, run);
    std::vector<std::uint8_t> known(total, 0);  // sweep's thread only
    std::size_t knownBelow = 0;                 // sweep's thread only
    std::stop_source endSweep;                  // the caller's stop, or a failure decided in table order
    const std::stop_callback forward(run.stop, [&endSweep] { endSweep.request_stop(); });
    FirstFailure failure(endSweep);

    // Removes what was not fully probed: left in the table with state 0, such
    // records would show as free addresses. What stays has gone over to the
    // observer.
    const auto dropUnfinished = [&] {
        feed.Flush();
        hosts.erase(hosts.begin() + static_cast<std::ptrdiff_t>(feed.FinishedPrefix()), hosts.end());
    };

    bool completed = false;
    {
        WorkerPool pool(run.followUpWorkers);
        const auto onResult = [&](std::size_t i, const SweepEcho& outcome) {
            // After a stop an outcome may come from a cancelled probe: such a
            // record stays unfinished and is dropped.
            if (run.stop.stop_requested()) return;
            HostRecord& record = hosts[i];
            if (outcome.unsent != SweepUnsent::No) state.m_unsentAddresses.push_back(record.ip);
            record.unknown =
                !outcome.error && (outcome.unsent != SweepUnsent::No || outcome.echo == kEchoNotSent);
            record.conflictMac = outcome.conflictMac;
            // An answer to ARP is in use whatever ICMP error ended the echo wait.
            record.arpOnly = !outcome.error && !record.unknown && outcome.echo != 1 && outcome.arpAnswered;
            // The sweep's ARP reply names the MAC: no second look-up.
            if (!outcome.error && outcome.echo == 1) record.mac = outcome.mac;
            if (outcome.error || outcome.echo != 1) {
                if (outcome.error) reporter.SetStatusText(PingErrorStatusText(record.ip));
                feed.Finished(i);
                reporter.Done();
            } else {
                record.state = HOST_REACHABLE;
                reporter.Answered();
                pool.Post([&, i] {
                    if (run.stop.stop_requested() || failure.Beyond(i)) return;
                    try {
                        steps.ProbeAnsweringHost(hosts[i], reporter);
                        if (run.stop.stop_requested()) return;  // steps possibly cut short
                        feed.Finished(i);
                        reporter.Done();
                    } catch (...) {
                        failure.Failed(i, std::current_exception());
                    }
                });
            }
            known[i] = 1;
            while (knownBelow < total && known[knownBelow]) ++knownBelow;
            failure.Known(knownBelow);
        };
        try {
            completed = run.probes.EchoSweeper().Sweep(addresses, kSearchEchoTimeoutMs, onResult,
                                                       endSweep.get_token());
        } catch (...) {
            endSweep.request_stop();
            pool.Drop();
            pool.Wait();
            dropUnfinished();
            throw;
        }
        // After a failure the steps of the records before it still run: one
        // of them may fail as well, and the first in table order counts.
        if (run.stop.stop_requested() || (!completed && failure.Index() == kNone)) pool.Drop();
        pool.Wait();
    }
    if (const std::exception_ptr error = failure.Error()) {
        dropUnfinished();
        std::rethrow_exception(error);
    }
    if (!completed || run.stop.stop_requested()) {
        // Stopped: the records probed to the end in table order stay.
        dropUnfinished();
        state.m_sweepLoss = run.probes.EchoSweeper().LastLoss();
        return false;
    }
    // Engines that do not hear ARP replies themselves learn afterwards which
    // silent hosts answered ARP: the feed marks them as it hands them over.
    feed.Flush();
    state.m_sweepLoss = run.probes.EchoSweeper().LastLoss();

    const auto reachable = static_cast<std::size_t>(std::count_if(
        hosts.begin(), hosts.end(), [](const HostRecord& record) { return record.Has(HOST_REACHABLE); }));
    run.observer.SetStatusText(SweepSummaryText(total, run.Now() - started, reachable) +
                               LossNoteText(*state.m_sweepLoss));
    if (!state.m_unsentAddresses.empty())
        run.observer.SetStatusText(UnsentStatusText(state.m_unsentAddresses.size()));
    return true;
}

}  // namespace qamo
