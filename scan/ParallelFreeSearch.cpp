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

// The echo outcomes of a batch in walk order, as far as they are known: where
// would the one-at-a-time search have met an echo error it does not catch?
class WalkDecision {
public:
    explicit WalkDecision(std::size_t size) : m_echoes(size) {}

    // Takes the outcome of candidate i; true once the walk met an echo error,
    // so that nothing after it need be sent.
    bool Take(std::size_t i, const SweepEcho& echo) {
        m_echoes[i] = echo;
        while (!m_errorAt && m_known < m_echoes.size() && m_echoes[m_known]) {
            if (m_echoes[m_known]->error) {
                m_errorAt = m_known;
                m_error = m_echoes[m_known]->error;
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
    // The candidates the walk may use: those before an echo error, or all.
    std::size_t Reach() const { return m_errorAt.value_or(m_echoes.size()); }
    // The echo error the one-at-a-time search would have stopped at.
    const std::exception_ptr& Error() const { return m_error; }

private:
    std::vector<std::optional<SweepEcho>> m_echoes;
    std::size_t m_known = 0;  // candidates before this one have their outcome
    std::optional<std::size_t> m_errorAt;
    std::exception_ptr m_error;
};

// What the walk makes of a candidate once its echo outcome (and, for a
// silent one, its confirmation) is known.
enum class Verdict : std::uint8_t { Dropped, Free, Taken, ArpOnly };

// A silent candidate is free only once it stayed silent to the confirming
// tries. They go out in walk order, a round at a time (as many silent
// candidates as addresses are still wanted), until enough are confirmed
// free or the usable candidates are spent; the rest stay unconfirmed
// (Dropped). Returns the verdicts of the candidates before reach, and the
// checks that found something. Nothing when the stop came meanwhile.
std::optional<std::vector<Verdict>> ConfirmCandidates(const WalkDecision& walk, std::size_t reach,
                                                      const std::vector<std::string>& addresses,
                                                      int stillWanted, const SearchRun& run,
                                                      std::vector<SilenceCheck>& checks) {
    std::vector<Verdict> verdicts(reach, Verdict::Dropped);
    checks.assign(reach, SilenceCheck{});
    std::vector<std::size_t> silent;
    for (std::size_t i = 0; i < reach; ++i) {
        const SweepEcho& echo = *walk.Echo(i);
        if (echo.error) continue;
        if (echo.echo == 1) {
            verdicts[i] = Verdict::Taken;
        } else if (echo.unsent == SweepUnsent::No && echo.echo != kEchoNotSent && echo.arpAnswered) {
            // An ARP answer decides, whatever ICMP error ended the echo wait.
            verdicts[i] = Verdict::ArpOnly;
        } else if (echo.echo == 0 && echo.unsent == SweepUnsent::No) {
            silent.push_back(i);
        }
    }
    int found = 0;
    std::size_t next = 0;
    while (next < silent.size() && found < stillWanted) {
        const std::size_t round =
            std::min(silent.size() - next, static_cast<std::size_t>(stillWanted - found));
        std::vector<std::string> asked;
        for (std::size_t k = next; k < next + round; ++k) asked.push_back(addresses[silent[k]]);
        const std::vector<SilenceCheck> answers =
            run.probes.ConfirmSilence(asked, kSearchEchoTimeoutMs, run.stop);
        if (run.stop.stop_requested()) return std::nullopt;
        for (std::size_t k = 0; k < round && k < answers.size(); ++k) {
            const std::size_t i = silent[next + k];
            checks[i] = answers[k];
            switch (answers[k].silence) {
            case Silence::Confirmed:
                verdicts[i] = Verdict::Free;
                ++found;
                break;
            case Silence::ArpAnswered:
                verdicts[i] = Verdict::ArpOnly;
                break;
            case Silence::EchoAnswered:
                verdicts[i] = Verdict::Taken;
                break;
            case Silence::NotAsked:
                break;
            }
        }
        next += round;
    }
    return verdicts;
}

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

void AddLoss(SweepLoss& total, const SweepLoss& batch) {
    total.answered += batch.answered;
    total.answeredLate += batch.answeredLate;
    total.maxTries = std::max(total.maxTries, batch.maxTries);
}

}  // namespace

void SearchFreeInParallel(ToolState& state, const Octets& base, const ScanOptions& options,
                          const SearchRun& run, FreeSearchOutcome& outcome) {
    std::vector<int> candidates;
    if (outcome.wanted > 0) candidates = FreeSearchWalk(base[3]);
    const HostSteps steps(run.probes, options, state.m_settings, run.stop);
    const auto started = run.Now();
    SweepReporter reporter(run);
    EchoSweep& engine = run.probes.EchoSweeper();
    std::size_t reachable = 0;
    state.m_unsentAddresses.clear();
    std::vector<std::string> arpOnly;  // silent candidates that answered ARP: in use
    SweepLoss loss;

    std::size_t position = 0;
    while (position < candidates.size() && outcome.found < outcome.wanted) {
        const auto stillWanted = static_cast<std::uint64_t>(outcome.wanted - outcome.found);
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(
            candidates.size() - position, std::max<std::uint64_t>(kFreeSearchMinBatch, 2 * stillWanted)));
        std::vector<std::string> addresses;
        for (std::size_t i = 0; i < size; ++i)
            addresses.push_back(FormatIPv4(base[0], base[1], base[2], candidates[position + i]));

        reporter.Start(size, position, candidates.size());
        WalkDecision walk(size);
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
        AddLoss(loss, engine.LastLoss());
        state.m_sweepLoss = loss;
        if (run.stop.stop_requested() || (!completed && !walk.Error())) {
            // Nothing of this batch is recorded.
            outcome.cancelled = true;
            return;
        }

        std::vector<SilenceCheck> checks;
        const auto verdicts =
            ConfirmCandidates(walk, walk.Reach(), addresses, outcome.wanted - outcome.found, run, checks);
        if (!verdicts) {
            // Nothing of this batch is recorded, nor counted.
            outcome.cancelled = true;
            return;
        }
        const std::size_t probedBefore = outcome.probed;
        outcome.probed += walk.Probed();
        // The candidates the one-at-a-time search would have recorded or
        // dropped: up to the one that completes the count, before an echo
        // error, or all.
        std::size_t limit = verdicts->size();
        bool countComplete = false;
        for (std::size_t i = 0, free = 0; i < verdicts->size(); ++i)
            if ((*verdicts)[i] == Verdict::Free &&
                static_cast<int>(++free) >= outcome.wanted - outcome.found) {
                limit = i + 1;
                countComplete = true;
                break;
            }

        std::vector<HostRecord> records(limit);
        FollowUps followUps(limit, run);
        {
            WorkerPool pool(run.followUpWorkers);
            for (std::size_t i = 0; i < limit; ++i) {
                records[i].ip = addresses[i];
                const SweepEcho& echo = *walk.Echo(i);
                const Verdict verdict = (*verdicts)[i];
                records[i].state = verdict == Verdict::Taken ? HOST_REACHABLE : 0;
                records[i].arpOnly = verdict == Verdict::ArpOnly;
                records[i].conflictMac = !echo.conflictMac.empty() ? echo.conflictMac : checks[i].conflictMac;
                if (echo.unsent != SweepUnsent::No) state.m_unsentAddresses.push_back(addresses[i]);
                if (verdict != Verdict::Taken) continue;
                // The sweep's (or the check's) ARP reply names the MAC: no
                // second look-up.
                records[i].mac = echo.echo == 1 ? echo.mac : checks[i].mac;
                followUps.Run(pool, records[i], i, steps);
            }
            pool.Wait();
        }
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
            const Verdict verdict = (*verdicts)[i];
            if (verdict == Verdict::Dropped) continue;
            // Stopped: the candidates in walk order up to the first taken one
            // whose steps did not run to their end stay.
            if (stopped && verdict == Verdict::Taken && !followUps.Finished(i)) {
                // Counted as far as the walk got: the candidates before this
                // one, recorded or dropped, as the one-at-a-time search counts.
                outcome.probed = probedBefore + i;
                break;
            }
            if (verdict == Verdict::Free) {
                ++outcome.found;
            } else if (verdict == Verdict::ArpOnly) {
                arpOnly.push_back(records[i].ip);
            } else {
                ++reachable;
            }
            state.m_hosts.push_back(records[i]);
        }
        handOver();
        // A stop after the last steps of a batch that completed the count
        // came too late to leave anything out, as in the one-at-a-time search.
        if (stopped && outcome.found < outcome.wanted) {
            // Counted as far as the walk got (the break above counted itself).
            outcome.probed = std::min(outcome.probed, probedBefore + limit);
            outcome.cancelled = true;
            return;
        }
        // An echo error after the candidate that completed the count is not
        // raised: the one-at-a-time search never got there.
        if (walk.Error() && !countComplete) std::rethrow_exception(walk.Error());
        position += size;
    }
    if (outcome.probed > 0)
        run.observer.SetStatusText(FreeSweepSummaryText(outcome.probed, run.Now() - started,
                                                        static_cast<std::size_t>(outcome.found), reachable) +
                                   ArpOnlyNoteText(arpOnly) + LossNoteText(loss));
    if (!state.m_unsentAddresses.empty())
        run.observer.SetStatusText(UnsentStatusText(state.m_unsentAddresses.size()));
}

}  // namespace qamo
