#include "net/EchoSweep.h"

#include "net/IcmpEcho.h"
#include "net/RetryingEchoSweep.h"
#include "net/SweepSchedule.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

namespace qamo {
namespace {

// A wait takes at most MAXIMUM_WAIT_OBJECTS (64) handles; the stop and
// cancel events take two of them, the oldest requests under way the rest.
constexpr std::size_t kWatchedRequests = MAXIMUM_WAIT_OBJECTS - 2;
// The system ends every request at its own time-out. One that it has not
// ended this long after that counts as failed (-1, never "no answer"; the
// retries ask it again), so a
// request lost inside the system cannot hold the sweep. Under Wine a request
// is ended by a work item of its device process, which under load can come
// seconds late; with 10 s here one such request held a whole /24 sweep that
// long (a run of 12.9 s where 2 s was usual).
constexpr auto kCompletionGrace = std::chrono::seconds(2);

[[noreturn]] void ThrowLastError(const char* what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// A manual-reset event, closed exactly once.
class UniqueEvent {
public:
    UniqueEvent() : m_handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (m_handle == nullptr) ThrowLastError("CreateEvent");
    }
    ~UniqueEvent() { ::CloseHandle(m_handle); }
    UniqueEvent(const UniqueEvent&) = delete;
    UniqueEvent& operator=(const UniqueEvent&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool IsSignalled(HANDLE handle) {
    return handle != nullptr && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// One echo request: the event the system signals when the request has ended
// (answer, ICMP error or time-out) and the buffer it writes the outcome
// into. Neither may go while the system still has the request.
struct EchoRequest {
    UniqueEvent ended;
    std::vector<unsigned char> reply = std::vector<unsigned char>(EchoReplyBufferSize());
    char noData = 0;
    std::size_t index = 0;
    SweepTime giveUpAt{};
};
using RequestPtr = std::unique_ptr<EchoRequest>;

// Whole milliseconds until wake, rounded down: a wake less than a
// millisecond away (the gap between two requests) is polled for, as a wait
// of one millisecond may last a whole timer tick (15.6 ms).
DWORD WaitMs(SweepTime now, SweepTime wake) {
    if (wake <= now) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    return static_cast<DWORD>(std::min<long long>(ms, 1000));
}

// Every request goes out through IcmpSendEcho2 on one ICMP handle with an
// event and a reply buffer of its own; the system matches the answers to
// their requests and ends each request at its own time-out, so an address's
// outcome is read exactly as NetTools::Ping reads it. SweepSchedule paces
// the requests (gap, neighbour budget) and at most pace.maxInFlight are
// under way.
//
// The wait: WaitForMultipleObjects takes 64 handles, fewer than the requests
// under way. It watches stop, cancel and the 62 oldest requests, and after
// every wake the requests' events are looked at without waiting. The oldest
// requests end first (a time-out comes last, and they time out in send
// order), and while requests go out the wait ends at every send, so a later
// request's answer is seen at the next wake at the latest; its outcome is in
// its own buffer meanwhile and cannot change. Registered waits of the thread
// pool would watch every request, but Wine 8's pool fails an assertion as
// soon as 64 waits are registered; one thread per group of 63 events would
// need a hand-off between threads for nothing the scan does not give.
class WindowsEchoSweep final : public EchoSweep {
public:
    WindowsEchoSweep(CancelHandle cancel, const SweepPace& pace) : m_cancel(cancel), m_pace(pace) {}
    ~WindowsEchoSweep() override { ReleaseEnded(true); }
    WindowsEchoSweep(const WindowsEchoSweep&) = delete;
    WindowsEchoSweep& operator=(const WindowsEchoSweep&) = delete;

    bool Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
               const SweepResultHandler& onResult, std::stop_token stop) override;

private:
    // One sweep's state, handed from step to step.
    struct Run {
        const std::vector<std::string>& addresses;
        std::uint32_t timeoutMs;
        const SweepResultHandler& onResult;
        std::stop_token stop;
        SweepSchedule& schedule;
        const IcmpHandle& icmp;
        HANDLE stopEvent;                  // set when stop is requested
        std::vector<RequestPtr> idle;      // requests free to go out
        std::vector<RequestPtr> underWay;  // in send order
        std::size_t reported = 0;

        void Report(std::size_t index, int echo) {
            ++reported;
            onResult(index, SweepEchoCode(echo));
        }
        bool AllReported() const { return reported == addresses.size(); }
    };

    // Each step returns false when the sweep was stopped meanwhile.
    bool Stopped(const Run& run) const;
    bool ReportEnded(Run& run, SweepTime now);
    bool GiveUpOverdue(Run& run, SweepTime now);
    bool SendDue(Run& run);
    void WaitForWake(Run& run);

    // Frees the kept requests that the system has ended; with wait, first
    // waits for each until its give-up time.
    void ReleaseEnded(bool wait);

    CancelHandle m_cancel;
    SweepPace m_pace;
    NeighbourLoad m_load;
    // Requests that a sweep left under way (stopped, failed or given up):
    // kept until the system has ended them. Neither closing the ICMP handle
    // nor CancelIoEx ends a request early under Wine; they end with their
    // time-out.
    std::vector<RequestPtr> m_unfinished;
};

void WindowsEchoSweep::ReleaseEnded(bool wait) {
    for (RequestPtr& request : m_unfinished) {
        if (wait) {
            const SweepTime now = SweepClock::now();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::max(request->giveUpAt, now) - now);
            (void)::WaitForSingleObject(request->ended.Get(), static_cast<DWORD>(left.count()));
        }
        if (IsSignalled(request->ended.Get())) {
            request.reset();
        } else if (wait) {
            // The system never ended it and may still write into it: the
            // memory and the event are left to it rather than freed.
            (void)request.release();
        }
    }
    std::erase(m_unfinished, nullptr);
}

bool WindowsEchoSweep::Sweep(const std::vector<std::string>& addresses, std::uint32_t timeoutMs,
                             const SweepResultHandler& onResult, std::stop_token stop) {
    ReleaseEnded(false);
    if (addresses.empty()) return true;

    const IcmpHandle icmp;
    if (!icmp.IsValid()) {
        // No handle: Ping would say -1 to every address.
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (stop.stop_requested() || (m_cancel != kNoCancel && IsSignalled(m_cancel))) return false;
            onResult(i, SweepEchoCode(-1));
        }
        return true;
    }
    // Wakes the wait below when stop is requested from another thread.
    const UniqueEvent stopEvent;
    const std::stop_callback wake(stop, [&stopEvent] { ::SetEvent(stopEvent.Get()); });

    SweepSchedule schedule(addresses.size(), std::chrono::milliseconds(timeoutMs), m_pace, m_load, 0);
    Run run{addresses, timeoutMs, onResult, stop, schedule, icmp, stopEvent.Get(), {}, {}};
    const std::size_t slots = std::min(std::max<std::size_t>(m_pace.maxInFlight, 1), addresses.size());
    for (std::size_t i = 0; i < slots; ++i) run.idle.push_back(std::make_unique<EchoRequest>());
    // Whatever way this function is left, the requests under way stay alive
    // until the system has ended them.
    struct KeepUnderWay {
        std::vector<RequestPtr>& from;
        std::vector<RequestPtr>& to;
        ~KeepUnderWay() {
            for (RequestPtr& request : from) to.push_back(std::move(request));
        }
    } keep{run.underWay, m_unfinished};

    for (;;) {
        if (Stopped(run)) return false;
        const SweepTime now = SweepClock::now();
        if (!ReportEnded(run, now) || !GiveUpOverdue(run, now)) return false;
        // The schedule's own time-outs only pace here: the system reports
        // each request's end itself.
        (void)schedule.TakeExpired(now);
        if (run.AllReported()) return true;
        if (!SendDue(run)) return false;
        if (run.AllReported()) return true;
        WaitForWake(run);
    }
}

bool WindowsEchoSweep::Stopped(const Run& run) const {
    return run.stop.stop_requested() || (m_cancel != kNoCancel && IsSignalled(m_cancel));
}

// The requests that have ended: one wait call per 64 requests and one per
// ended request, not one call for each request (under Wine every call is a
// round trip to wineserver).
bool WindowsEchoSweep::ReportEnded(Run& run, SweepTime now) {
    for (std::size_t start = 0; start < run.underWay.size();) {
        const std::size_t count = std::min<std::size_t>(run.underWay.size() - start, MAXIMUM_WAIT_OBJECTS);
        HANDLE events[MAXIMUM_WAIT_OBJECTS];
        for (std::size_t i = 0; i < count; ++i) events[i] = run.underWay[start + i]->ended.Get();
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(count), events, FALSE, 0);
        if (woken == WAIT_FAILED) ThrowLastError("WaitForMultipleObjects");
        if (woken >= WAIT_OBJECT_0 + count) {
            start += count;
            continue;
        }
        const auto ended =
            run.underWay.begin() + static_cast<std::ptrdiff_t>(start + (woken - WAIT_OBJECT_0));
        EchoRequest& request = **ended;
        const int echo = ReadEchoOutcome(request.reply.data(), request.reply.size());
        run.schedule.Answered(request.index, now, echo == 1);
        const std::size_t index = request.index;
        run.idle.push_back(std::move(*ended));
        run.underWay.erase(ended);
        run.Report(index, echo);
        if (Stopped(run)) return false;
    }
    return true;
}

// Requests the system has not ended long after their time-out, in send order
// (the oldest first): failed, and kept until it has.
bool WindowsEchoSweep::GiveUpOverdue(Run& run, SweepTime now) {
    while (!run.underWay.empty() && now >= run.underWay.front()->giveUpAt) {
        const std::size_t index = run.underWay.front()->index;
        m_unfinished.push_back(std::move(run.underWay.front()));
        run.underWay.erase(run.underWay.begin());
        run.idle.push_back(std::make_unique<EchoRequest>());
        run.Report(index, -1);
        if (Stopped(run)) return false;
    }
    return true;
}

// Sends what the schedule lets go out now, as long as a request is free.
bool WindowsEchoSweep::SendDue(Run& run) {
    while (!run.idle.empty()) {
        const SweepTime sendTime = SweepClock::now();
        const auto index = run.schedule.SendDue(sendTime);
        if (!index) break;
        // inet_addr as in Ping: a text that is no address is not sent (-1).
        const IPAddr target = ::inet_addr(run.addresses[*index].c_str());
        if (target == INADDR_NONE) {
            run.schedule.NotSent(*index);
            run.Report(*index, -1);
            if (Stopped(run)) return false;
            continue;
        }
        EchoRequest& request = *run.idle.back();
        (void)::ResetEvent(request.ended.Get());
        const DWORD count = ::IcmpSendEcho2(run.icmp.Get(), request.ended.Get(), nullptr, nullptr, target,
                                            &request.noData, 0, nullptr, request.reply.data(),
                                            static_cast<DWORD>(request.reply.size()), run.timeoutMs);
        const DWORD error = count == 0 ? ::GetLastError() : ERROR_SUCCESS;
        if (count == 0 && error == ERROR_IO_PENDING) {
            request.index = *index;
            request.giveUpAt = sendTime + std::chrono::milliseconds(run.timeoutMs) + kCompletionGrace;
            run.schedule.Sent(*index, sendTime);
            run.underWay.push_back(std::move(run.idle.back()));
            run.idle.pop_back();
            continue;
        }
        // Ended at once: an answer already (rare), or a failure whose code
        // Ping would read just so.
        int echo = EchoOutcome(error);
        if (count != 0) {
            echo = EchoOutcome(reinterpret_cast<const ICMP_ECHO_REPLY*>(request.reply.data())->Status);
            run.schedule.Sent(*index, sendTime);
            run.schedule.Answered(*index, sendTime, echo == 1);
        } else {
            run.schedule.NotSent(*index);
        }
        run.Report(*index, echo);
        if (Stopped(run)) return false;
    }
    return true;
}

// Waits for stop, cancel, the end of one of the oldest requests, the next
// send or the next give-up time, whichever comes first.
void WindowsEchoSweep::WaitForWake(Run& run) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    handles[count++] = run.stopEvent;
    if (m_cancel != kNoCancel) handles[count++] = m_cancel;
    for (std::size_t i = 0; i < run.underWay.size() && i < kWatchedRequests; ++i)
        handles[count++] = run.underWay[i]->ended.Get();
    const SweepTime later = SweepClock::now();
    // Without a free request nothing can go out before one ends.
    SweepTime wakeAt = run.idle.empty() ? SweepTime::max() : run.schedule.NextWake(later);
    if (!run.underWay.empty()) wakeAt = std::min(wakeAt, run.underWay.front()->giveUpAt);
    if (::WaitForMultipleObjects(count, handles, FALSE, WaitMs(later, wakeAt)) == WAIT_FAILED)
        ThrowLastError("WaitForMultipleObjects");
}

}  // namespace

std::unique_ptr<EchoSweep> MakeEchoSweep(CancelHandle cancel, const SweepPace& pace) {
    // One request per address and round; the silent ones asked again.
    return std::make_unique<RetryingEchoSweep>(std::make_unique<WindowsEchoSweep>(cancel, pace));
}

}  // namespace qamo
