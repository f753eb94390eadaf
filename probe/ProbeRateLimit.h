// The limits qamo-ip-probe keeps on what its client asks, whatever the client
// asks (net/ProbeProtocol.h states them for the client's side). A pure
// ledger: the time is passed in, the helper waits until the time point it
// gets back; tested on a fake clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace qamo::probe {

using RateClock = std::chrono::steady_clock;

// Single echo requests (not a sweep's, which the sweep engine paces itself)
// leave at most this often: ping's rate for an unprivileged user (500 a
// second, `ping -i 0.002`).
inline constexpr auto kSingleEchoGap = std::chrono::microseconds(2000);
// ARP requests for one address, by a single lookup or a sweep, start no
// sooner than this after the last one for it: slower than any retry of the
// ARP sweep's own schedule, so that only a client that repeats itself waits.
inline constexpr auto kSameTargetArpGap = std::chrono::milliseconds(100);

class ProbeRateLimit {
public:
    // When the next single echo request may leave (not before now); booked.
    RateClock::time_point BookEcho(RateClock::time_point now);
    // When ARP requests for every one of targets may start (not before
    // now): the latest of their own times. Each is booked from then on.
    RateClock::time_point BookArp(std::span<const std::uint32_t> targets, RateClock::time_point now);
    // The ARP requests for targets went on until now (a sweep's retries):
    // the gap counts from here.
    void ArpSentUntil(std::span<const std::uint32_t> targets, RateClock::time_point now);

    // Addresses whose gap has not yet passed (the ledger forgets the rest).
    std::size_t TrackedTargets() const { return m_lastArp.size(); }

private:
    void Forget(RateClock::time_point now);

    RateClock::time_point m_nextEcho{};
    std::unordered_map<std::uint32_t, RateClock::time_point> m_lastArp;
};

}  // namespace qamo::probe
