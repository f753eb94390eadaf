/*
 * Runs a range scan and a search for free addresses by pinging many addresses in one sweep while a
 * worker pool does the follow-up steps of those that answered. In both, the sweep reports each
 * outcome to a callback by index, and that index ties the address to its record. The range scan
 * fills the records already in state.m_hosts and posts the steps while the sweep goes on. The free
 * search sweeps batch by batch, posts steps once a batch is swept, and appends records in walk
 * order. Status texts sent during the parallel work pass through one locked reporter, and results
 * are read after the pool's Wait.
 */
#include "scan/ParallelSearch.h"

#include "net/EchoSweep.h"
#include "scan/RangeScan.h"
#include "scan/StatusTexts.h"
#include "scan/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

namespace qamo {

namespace {

// An empty clock falls back to SweepClock, so callers may pass none.
SweepTime Now(const SearchClock& clock) { return clock ? clock() : SweepClock::now(); }

// The sweep's thread and the workers report at the same time: this hands
// their texts to the observer one at a time, and shows the progress text at
// most every kSweepProgressInterval.
class SweepReporter final : public ScanObserver {
public:
    SweepReporter(ScanObserver& observer, const SearchClock& clock) : m_observer(observer), m_clock(clock) {}

    // The observer is called with m_mutex held, so it must not call back into this reporter on the
    // same thread: the mutex is not recursive.
    void SetStatusText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_observer.SetStatusText(text);
    }

    // A new batch of total addresses; shows its progress at once.
    void Start(std::size_t total) {
        std::lock_guard lock(m_mutex);
        m_total = total;
        m_done = 0;
        m_reachable = 0;
        ShowProgress();
    }
    void Answered() {
        std::lock_guard lock(m_mutex);
        ++m_reachable;
    }
    // One more address has all its steps behind it.
    void Done() {
        std::lock_guard lock(m_mutex);
        ++m_done;
        const SweepTime now = Now(m_clock);
        // The last address gets its progress text even inside the interval; otherwise the display
        // could stay at, say, 253 of 254.
        if (m_done == m_total || now - m_lastShown >= kSweepProgressInterval) ShowProgress();
    }

private:
    // Call with m_mutex held. It goes to m_observer directly because this class's own
    // SetStatusText would lock the mutex a second time.
    void ShowProgress() {
        m_lastShown = Now(m_clock);
        m_observer.SetStatusText(SweepProgressText(m_total, m_done, m_reachable));
    }

    ScanObserver& m_observer;
    // Held by reference, like the observer: both must outlive the reporter.
    const SearchClock& m_clock;
    std::mutex m_mutex;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    std::size_t m_reachable = 0;
    SweepTime m_lastShown{};
};

// The probes' own engine, or one that pings one address after the other.
class SweepEngine {
public:
    // The fallback is built in either case, but Get() hands it out only when the probes return a
    // null engine.
    explicit SweepEngine(Probes& probes) : m_fallback(probes), m_engine(probes.EchoSweeper()) {}
    EchoSweep& Get() { return m_engine ? *m_engine : m_fallback; }

private:
    PingEachInTurn m_fallback;
    EchoSweep* m_engine;
};

}  // namespace

// Returns true when the sweep and its follow-up steps completed, also for an empty table, and
// false on a stop. An exception from the sweep or from a worker reaches the caller after the table
// has been cut to its finished prefix.
bool RunRangeScanInParallel(ToolState& state, Probes& probes, const ScanOptions& options,
                            ScanObserver& observer, std::stop_token stop, const SearchClock& clock) {
    HostTable& hosts = state.m_hosts;
    const std::size_t total = hosts.size();
    if (total == 0) return true;
    const ScanOptions taken = options;
    const std::string port = state.m_settings.m_deviceServicePort;
    const std::string prefix = state.m_settings.m_deviceMacPrefix;
    const SweepTime started = Now(clock);
    state.m_unsentAddresses.clear();

    // Same order as hosts, so index i in the sweep's callback is also the record's index. The
    // table must keep its size until the workers are done.
    std::vector<std::string> addresses;
    addresses.reserve(total);
    for (const HostRecord& record : hosts) addresses.push_back(record.ip);

    SweepReporter reporter(observer, clock);
    reporter.Start(total);
    // Each record is written by one thread at a time: the sweep's until its
    // echo outcome, then the worker that runs its follow-up steps.
    std::vector<std::uint8_t> finished(total, 0);
    std::stop_source abort;  // the caller's stop, or a failure in a worker
    // Joins the caller's stop to abort, so the sweep and the queued steps have a single token to
    // watch. A stop requested earlier is forwarded at once.
    const std::stop_callback forward(stop, [&abort] { abort.request_stop(); });
    std::mutex failureMutex;
    std::exception_ptr failure;

    // Removes what was not fully probed: left in the table with state 0, such
    // records would show as free addresses.
    const auto dropUnfinished = [&] {
        // Only the unbroken run of finished records from the start is kept: with finished = 1, 1,
        // 0, 1 the first two stay, and the fourth goes although it was probed.
        const auto first = std::find(finished.begin(), finished.end(), 0);
        hosts.erase(hosts.begin() + (first - finished.begin()), hosts.end());
    };

    bool completed = false;
    {
        WorkerPool pool(kFollowUpWorkers);
        const auto onResult = [&](std::size_t i, const SweepEcho& outcome) {
            HostRecord& record = hosts[i];
            if (outcome.unsent != SweepUnsent::No) state.m_unsentAddresses.push_back(record.ip);
            record.arpOnly = !outcome.error && outcome.echo == 0 && outcome.arpAnswered;
            // The sweep's ARP reply names the MAC: no second look-up.
            if (!outcome.error && outcome.echo == 1) record.mac = outcome.mac;
            if (outcome.error || outcome.echo != 1) {
                if (outcome.error) reporter.SetStatusText(PingErrorStatusText(record.ip));
                finished[i] = 1;
                reporter.Done();
                return;
            }
            record.state = HOST_REACHABLE;
            reporter.Answered();
            // i is captured by value because the callback returns before the task may run; the
            // rest is captured by reference and outlives the pool.
            pool.Post([&, i] {
                // A step skipped here leaves finished[i] at 0.
                if (abort.stop_requested()) return;
                try {
                    ProbeAnsweringHost(hosts[i], probes, taken, port, prefix, reporter);
                    finished[i] = 1;
                    reporter.Done();
                } catch (...) {
                    std::lock_guard lock(failureMutex);
                    // Keeps the failure caught first in time, which need not be the first in table
                    // order.
                    if (!failure) failure = std::current_exception();
                    abort.request_stop();
                }
            });
        };
        try {
            SweepEngine engine(probes);
            completed = engine.Get().Sweep(addresses, kSearchEchoTimeoutMs, onResult, abort.get_token());
        } catch (...) {
            abort.request_stop();
            pool.Drop();
            // Running steps still write into hosts, so they must end before records are erased.
            pool.Wait();
            dropUnfinished();
            throw;
        }
        if (!completed) pool.Drop();
        pool.Wait();
    }
    // Read without the lock: the workers are done by now.
    if (failure) {
        dropUnfinished();
        std::rethrow_exception(failure);
    }
    if (!completed || stop.stop_requested()) return false;

    const auto reachable = static_cast<std::size_t>(std::count_if(
        hosts.begin(), hosts.end(), [](const HostRecord& record) { return record.Has(HOST_REACHABLE); }));
    observer.SetStatusText(SweepSummaryText(total, Now(clock) - started, reachable));
    if (!state.m_unsentAddresses.empty())
        observer.SetStatusText(UnsentStatusText(state.m_unsentAddresses.size()));
    return true;
}

void SearchFreeInParallel(ToolState& state, Probes& probes, const Octets& base, const ScanOptions& options,
                          ScanObserver& observer, FreeSearchOutcome& outcome, std::stop_token stop,
                          const SearchClock& clock) {
    // The walk of the one-at-a-time search: up to .254, then down to .1.
    std::vector<int> candidates;
    // With base[3] = 10 the walk is 11 to 254, then 9 to 1; the base address itself is left out.
    if (outcome.wanted > 0) {
        for (int k = base[3] + 1; k <= 254; ++k) candidates.push_back(k);
        for (int k = base[3] - 1; k >= 1; --k) candidates.push_back(k);
    }
    const ScanOptions taken = options;
    const std::string port = state.m_settings.m_deviceServicePort;
    const SweepTime started = Now(clock);
    SweepReporter reporter(observer, clock);
    SweepEngine engine(probes);
    std::size_t reachable = 0;
    state.m_unsentAddresses.clear();
    std::vector<std::string> arpOnly;  // proposed free addresses that answered ARP

    std::size_t position = 0;
    while (position < candidates.size() && outcome.found < outcome.wanted) {
        const auto stillWanted = static_cast<std::uint64_t>(outcome.wanted - outcome.found);
        // Twice the missing count, but at least the minimum batch and at most what is left. With
        // 20 wanted and 5 found that is 30, if the minimum is no larger and 30 candidates remain.
        // The 64-bit type keeps the doubling from overflowing.
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(
            candidates.size() - position, std::max<std::uint64_t>(kFreeSearchMinBatch, 2 * stillWanted)));
        std::vector<std::string> addresses;
        for (std::size_t i = 0; i < size; ++i)
            addresses.push_back(FormatIPv4(base[0], base[1], base[2], candidates[position + i]));

        reporter.Start(size);
        // An empty entry means that no outcome was reported for that address.
        std::vector<std::optional<SweepEcho>> echoes(size);
        const bool completed = engine.Get().Sweep(
            addresses, kSearchEchoTimeoutMs,
            [&](std::size_t i, const SweepEcho& echo) {
                echoes[i] = echo;
                if (!echo.error && echo.echo == 1) reporter.Answered();
                reporter.Done();
            },
            stop);
        // Counted before the stop check, so a cancelled batch still adds the addresses it got
        // outcomes for.
        outcome.probed += static_cast<std::size_t>(
            std::count_if(echoes.begin(), echoes.end(), [](const auto& echo) { return echo.has_value(); }));
        if (!completed || stop.stop_requested()) {
            outcome.cancelled = true;
            return;
        }

        // The rules in walk order: where would the one-at-a-time search have
        // stopped (the count complete, or an error it does not catch)?
        std::size_t limit = size;
        // A provisional count; outcome.found rises only when a record is stored below. With 2
        // wanted and echoes 1, 0, error, the count reaches 1 and limit becomes 2, so the two
        // candidates before the error are still processed.
        int found = outcome.found;
        for (std::size_t i = 0; i < size; ++i) {
            if (echoes[i]->error) {
                limit = i;
                break;
            }
            if (echoes[i]->echo == 0 && ++found >= outcome.wanted) {
                limit = i + 1;
                break;
            }
        }

        // Sized once, before tasks take references to its elements; growing it later would leave
        // them dangling.
        std::vector<HostRecord> records(limit);
        std::vector<std::exception_ptr> failures(limit);
        {
            WorkerPool pool(kFollowUpWorkers);
            for (std::size_t i = 0; i < limit; ++i) {
                records[i].ip = addresses[i];
                records[i].state = echoes[i]->echo == 1 ? HOST_REACHABLE : 0;
                records[i].arpOnly = echoes[i]->echo == 0 && echoes[i]->arpAnswered;
                if (echoes[i]->unsent != SweepUnsent::No) state.m_unsentAddresses.push_back(addresses[i]);
                if (echoes[i]->echo != 1) continue;
                // The sweep's ARP reply names the MAC: no second look-up.
                records[i].mac = echoes[i]->mac;
                pool.Post([&, i] {
                    try {
                        ProbeTakenAddress(records[i], probes, taken, port);
                    } catch (...) {
                        // Each task writes only its own slot, so no lock is needed.
                        failures[i] = std::current_exception();
                    }
                });
            }
            pool.Wait();
        }
        // Leaves before anything of this batch is appended to m_hosts; records of earlier batches
        // stay.
        if (stop.stop_requested()) {
            outcome.cancelled = true;
            return;
        }
        for (std::size_t i = 0; i < limit; ++i) {
            // Going in walk order raises the earliest failure, with the records before it already
            // stored.
            if (failures[i]) std::rethrow_exception(failures[i]);
            // Any echo value other than 0 and 1 is neither free nor taken, so it gets no record.
            if (echoes[i]->echo != 0 && echoes[i]->echo != 1) continue;  // dropped
            if (echoes[i]->echo == 0) {
                ++outcome.found;
                if (records[i].arpOnly) arpOnly.push_back(records[i].ip);
            } else
                ++reachable;
            state.m_hosts.push_back(records[i]);
        }
        if (limit < size && echoes[limit]->error) std::rethrow_exception(echoes[limit]->error);
        position += size;
    }
    if (outcome.probed > 0)
        observer.SetStatusText(FreeSweepSummaryText(outcome.probed, Now(clock) - started,
                                                    static_cast<std::size_t>(outcome.found), reachable) +
                               ArpOnlyNoteText(arpOnly));
    if (!state.m_unsentAddresses.empty())
        observer.SetStatusText(UnsentStatusText(state.m_unsentAddresses.size()));
}

}  // namespace qamo
