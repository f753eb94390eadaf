/*
 * Books sending times in advance: a call works out the earliest moment allowed, notes it as used
 * and returns it for the caller to wait on. Echo requests share one time point, ARP requests have
 * one per address. After the sending, ArpSentUntil moves the entries on to its real end.
 */
#include "probe/ProbeRateLimit.h"

#include <algorithm>
#include <iterator>

namespace qamo::probe {
namespace {

// The ledger is combed for expired entries once it holds more than this.
constexpr std::size_t kCombAbove = 4096;

}  // namespace

RateClock::time_point ProbeRateLimit::BookEcho(RateClock::time_point now) {
    const RateClock::time_point at = std::max(now, m_nextEcho);
    // Counted from at, not from now: three requests booked at the same moment get 0, 2 and 4 ms.
    m_nextEcho = at + kSingleEchoGap;
    return at;
}

RateClock::time_point ProbeRateLimit::BookArp(std::span<const std::uint32_t> targets,
                                              RateClock::time_point now) {
    Forget(now);
    RateClock::time_point at = now;
    for (const std::uint32_t target : targets) {
        const auto found = m_lastArp.find(target);
        if (found != m_lastArp.end()) at = std::max(at, found->second + kSameTargetArpGap);
    }
    // A second pass, as at is final only after the first: one target booked 40 ms ago makes the
    // whole group wait 60 ms.
    for (const std::uint32_t target : targets) m_lastArp[target] = at;
    return at;
}

void ProbeRateLimit::ArpSentUntil(std::span<const std::uint32_t> targets, RateClock::time_point now) {
    for (const std::uint32_t target : targets) {
        RateClock::time_point& last = m_lastArp[target];
        // Never moves an entry back, so a later booking stands.
        last = std::max(last, now);
    }
}

void ProbeRateLimit::Forget(RateClock::time_point now) {
    if (m_lastArp.size() <= kCombAbove) return;
    std::erase_if(m_lastArp, [now](const auto& entry) { return entry.second + kSameTargetArpGap <= now; });
}

}  // namespace qamo::probe
