// The one blocking wait of the probes in net/: a socket is polled until it is
// ready, a deadline passes, or a cancel descriptor becomes readable. The echo
// wait and the connect wait of NetTools and the ARP reply wait go through it,
// so a stop from outside (Ctrl-C on the command line) cuts every one of them
// short. A cancel descriptor is borrowed, never closed here: a CancelEvent's
// Handle(), or kNoCancelFd for waits that only end by themselves.
#pragma once

#include <chrono>

namespace qamo {

inline constexpr int kNoCancelFd = -1;

enum class WaitOutcome {
    Ready,      // fd showed one of the events (or an error: see revents)
    TimedOut,   // the deadline passed first
    Cancelled,  // the cancel descriptor is readable; checked before fd, so it wins
    Failed,     // poll itself failed
};

struct WaitResult {
    WaitOutcome outcome = WaitOutcome::Failed;
    short revents = 0;  // of fd, when Ready
};

// Waits for events on fd until deadline or until cancelFd (unless
// kNoCancelFd) is readable. A signal that interrupts the wait does not end
// it; the time left is taken to the nanosecond, so a silent peer costs the
// time-out and hardly more.
WaitResult WaitForSocket(int fd, short events, std::chrono::steady_clock::time_point deadline, int cancelFd);

}  // namespace qamo
