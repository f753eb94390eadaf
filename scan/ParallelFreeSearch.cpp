#include "net/EchoSweep.h"
#include "scan/AddressRange.h"
#include "scan/ArpOnly.h"
#include "scan/HostSteps.h"
#include "scan/ParallelSearch.h"
#include "scan/StatusTexts.h"
#include "scan/SweepReporter.h"
#include "scan/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace qamo {

namespace {

// The rules of the one-at-a-time search applied to a batch's echo outcomes
// in walk order, as far as they are known: where would it have stopped, with
// the count complete or at an echo error it does not catch?
class WalkDecision {
public:
    WalkDecision(std::size_t size, int stillWanted) : m_echoes(size), m_stillWanted(stillWanted) {}

    // Takes the outcome of candidate i; true once the walk met an echo error,
    // so that nothing after it need be sent.
    bool Take(std::size_t i, const SweepEcho& echo) {
        m_echoes[i] = echo;
        while (!m_limit && m_known < m_echoes.size() && m_echoes[m_known]) {
            const SweepEcho& next = *m_echoes[m_known];
            if (next.error) {
                m_limit = m_known;
                m_error = next.error;
            } else if (next.echo == 0 && ++m_found >= m_stillWanted) {
                m_limit = m_known + 1;
            }
            ++m_known;
        }
        return m_error != nullptr;
    }

    const std::optional<SweepEcho>& Echo(std::size_t i) const { return m_echoes[i]; }
    std::size_t Probed() const {
        return static_cast<std::size_t>(std::count_if(m_echoes.begin(), m_echoes.end(),
                                                      [](const auto& echo) { return echo.has_value(); }));
    }
    // The candidates the one-at-a-time search would have recorded or dropped:
    // up to the one that completes the count, before an error, or all.
    std::size_t Limit() const { return m_limit.value_or(m_echoes.size()); }
    // The echo error the one-at-a-time search would have stopped at.
    const std::exception_ptr& Error() const { return m_error; }

private:
    std::vector<std::optional<SweepEcho>> m_echoes;
    int m_stillWanted;
    int m_found = 0;
    std::size_t m_known = 0;  // candidates before this one have their outcome
    std::optional<std::size_t> m_limit;
    std::exception_ptr m_error;
};

// The follow-up steps of a batch's taken candidates, several at once. A
// failing step ends the steps of the candidates after it in walk order that
// have not begun; the first failure in walk order is the one that counts.
class FollowUps {
public:
    FollowUps(std::size_t size, const SearchRun& run) : m_failures(size), m_finished(size, 0), m_run(run) {}

    void Run(WorkerPool& pool, HostRecord& record, std::size_t i, const HostSteps& steps) {
        pool.Post([this, &record, i, &steps] {
            if (m_run.stop.stop_requested() || i > m_firstFailure.load()) return;
            try {
                steps.ProbeTakenAddress(record);
                // A stop meanwhile may have cut the steps short.
                if (!m_run.stop.stop_requested()) m_finished[i] = 1;
            } catch (...) {
                m_failures[i] = std::current_exception();
                std::size_t first = m_firstFailure.load();
                while (i < first && !m_firstFailure.compare_exchange_weak(first, i)) {}
            }
        });
    }
    const std::exception_ptr& Failure(std::size_t i) const { return m_failures[i]; }
    // After the pool has ended: the steps of candidate i ran to their end.
    bool Finished(std::size_t i) const { return m_finished[i] != 0; }

private:
    std::vector<std::exception_ptr> m_failures;
    std::vector<std::uint8_t> m_finished;
    std::atomic<std::size_t> m_firstFailure{std::numeric_limits<std::size_t>::max()};
    const SearchRun& m_run;
};

}  // namespace

void SearchFreeInParallel(ToolState& state, const Octets& base, const ScanOptions& options,
                          const SearchRun& run, FreeSearchOutcome& outcome) {
    std::vector<int> candidates;
    if (outcome.wanted > 0) candidates = FreeSearchWalk(base[3]);
    const HostSteps steps(run.probes, options, state.m_settings);
    const auto started = run.Now();
    SweepReporter reporter(run);
    EchoSweep& engine = run.probes.EchoSweeper();
    std::size_t reachable = 0;
    state.m_unsentAddresses.clear();
    std::vector<std::string> arpOnly;  // proposed free addresses that answered ARP

    std::size_t position = 0;
    while (position < candidates.size() && outcome.found < outcome.wanted) {
        const auto stillWanted = static_cast<std::uint64_t>(outcome.wanted - outcome.found);
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(
            candidates.size() - position, std::max<std::uint64_t>(kFreeSearchMinBatch, 2 * stillWanted)));
        std::vector<std::string> addresses;
        for (std::size_t i = 0; i < size; ++i)
            addresses.push_back(FormatIPv4(base[0], base[1], base[2], candidates[position + i]));

        reporter.Start(size, position, candidates.size());
        WalkDecision walk(size, outcome.wanted - outcome.found);
        std::stop_source endSweep;  // the caller's stop, or an echo error the walk met
        const std::stop_callback forward(run.stop, [&endSweep] { endSweep.request_stop(); });
        const bool completed = engine.Sweep(
            addresses, kSearchEchoTimeoutMs,
            [&](std::size_t i, const SweepEcho& echo) {
                if (!echo.error && echo.echo == 1) reporter.Answered();
                reporter.Done();
                if (walk.Take(i, echo)) endSweep.request_stop();
            },
            endSweep.get_token());
        if (run.stop.stop_requested() || (!completed && !walk.Error())) {
            // Nothing of this batch is recorded.
            outcome.cancelled = true;
            return;
        }
        outcome.probed += walk.Probed();

        const std::size_t limit = walk.Limit();
        std::vector<HostRecord> records(limit);
        FollowUps followUps(limit, run);
        {
            WorkerPool pool(run.followUpWorkers);
            for (std::size_t i = 0; i < limit; ++i) {
                records[i].ip = addresses[i];
                const SweepEcho& echo = *walk.Echo(i);
                records[i].state = echo.echo == 1 ? HOST_REACHABLE : 0;
                records[i].arpOnly = echo.echo == 0 && echo.arpAnswered;
                if (echo.unsent != SweepUnsent::No) state.m_unsentAddresses.push_back(addresses[i]);
                if (echo.echo != 1) continue;
                // The sweep's ARP reply names the MAC: no second look-up.
                records[i].mac = echo.mac;
                followUps.Run(pool, records[i], i, steps);
            }
            pool.Wait();
        }
        // Engines that do not hear ARP replies themselves learn afterwards
        // which silent candidates answered ARP.
        MarkArpOnlyHosts(records, run.probes);
        // The batch's records go over to the observer as recorded, also those
        // before a failure or a stop.
        const bool stopped = run.stop.stop_requested();
        const std::size_t recordedBefore = state.m_hosts.size();
        const auto handOver = [&] {
            if (state.m_hosts.size() > recordedBefore)
                run.observer.RecordsFinished(std::span(state.m_hosts).subspan(recordedBefore));
        };
        for (std::size_t i = 0; i < limit; ++i) {
            if (followUps.Failure(i)) {
                handOver();
                std::rethrow_exception(followUps.Failure(i));
            }
            const int echo = walk.Echo(i)->echo;
            if (echo != 0 && echo != 1) continue;  // dropped
            // Stopped: the candidates in walk order up to the first taken one
            // whose steps did not run to their end stay.
            if (stopped && echo == 1 && !followUps.Finished(i)) {
                // Counted as far as the walk got.
                outcome.probed -= walk.Probed() - i;
                break;
            }
            if (echo == 0) {
                ++outcome.found;
                if (records[i].arpOnly) arpOnly.push_back(records[i].ip);
            } else {
                ++reachable;
            }
            state.m_hosts.push_back(records[i]);
        }
        handOver();
        if (stopped) {
            outcome.cancelled = true;
            return;
        }
        if (walk.Error()) std::rethrow_exception(walk.Error());
        position += size;
    }
    if (outcome.probed > 0)
        run.observer.SetStatusText(FreeSweepSummaryText(outcome.probed, run.Now() - started,
                                                        static_cast<std::size_t>(outcome.found), reachable) +
                                   ArpOnlyNoteText(arpOnly));
    if (!state.m_unsentAddresses.empty())
        run.observer.SetStatusText(UnsentStatusText(state.m_unsentAddresses.size()));
}

}  // namespace qamo
