/*
 * Holds no state: one question is put to poll, the other is plain arithmetic on two times.
 */
#include "net/SweepWait_linux.h"

#include <poll.h>

#include <algorithm>

namespace qamo {

bool IsReadable(int fd) {
    if (fd < 0) return false;
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

timespec TimeLeft(SweepTime now, SweepTime wake) {
    if (wake <= now) return {0, 0};
    const auto left = std::min<SweepClock::duration>(wake - now, std::chrono::seconds(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    // With 2.5 ms left this gives 0 s and 2,500,000 ns; ppoll refuses nanoseconds of a full
    // second.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace qamo
