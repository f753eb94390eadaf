#include "net/DeadlineWait.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace qamo {

WaitResult WaitForSocket(int fd, short events, std::chrono::steady_clock::time_point deadline, int cancelFd) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return {WaitOutcome::TimedOut, 0};
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
        // A negative fd is ignored by poll, so kNoCancelFd needs no special case.
        pollfd entries[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::ppoll(entries, 2, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {WaitOutcome::Failed, 0};
        }
        if (ready == 0) {
            continue;  // the deadline check above decides
        }
        // Any event on the cancel descriptor, even an error, ends the wait:
        // better a probe cut short than one that cannot be stopped.
        if (entries[1].revents != 0) {
            return {WaitOutcome::Cancelled, 0};
        }
        return {WaitOutcome::Ready, entries[0].revents};
    }
}

}  // namespace qamo
