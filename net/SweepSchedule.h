// When a sweep (net/EchoSweep.h) may send its next echo request, which
// request an answer belongs to, and which requests have timed out. Pure
// bookkeeping: the caller passes the time in, so the tests drive it with a
// clock of their own instead of sleeping, and the platform backend only moves
// packets.
//
// Three limits pace a sweep:
//   - a gap between two requests;
//   - a bound on requests waiting for their answer;
//   - a budget of entries in the kernel's neighbour (ARP) table. Every request
//     to an address on the local link makes the kernel create an entry for it
//     before the packet can leave. For a silent address the entry stays
//     "incomplete" while three ARP requests go unanswered, one a second, so
//     about 3 s; for an answering host it stays "reachable" for 15 to 45 s,
//     and the kernel cannot drop it meanwhile. The table of the whole machine
//     (all network namespaces share it) holds gc_thresh3 entries, 1024 by
//     default; a request that would need one more is dropped before it
//     leaves, and the address would look free. NeighbourLoad counts the
//     entries our sweeps may hold and keeps them under the budget.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace qamo {

using SweepClock = std::chrono::steady_clock;
using SweepTime = SweepClock::time_point;

// ARP requests a second that a sweep sends by default on the local link (see
// the README: every device on the LAN takes each one in).
constexpr std::uint32_t kDefaultArpPerSecond = 2000;
// The most a caller may ask for (--rate).
constexpr std::uint32_t kMaxArpPerSecond = 10000;

struct SweepPace {
    // ARP requests a second at most (the Linux engine asks on-link addresses
    // by ARP first); 1..kMaxArpPerSecond.
    std::uint32_t arpPerSecond = kDefaultArpPerSecond;
    // Between two requests: a /24 leaves within 64 ms, yet the LAN never sees
    // more than 4,000 requests (and the ARP requests they cause) a second.
    std::chrono::microseconds gap{250};
    // Requests waiting for an answer at one time. With the 500 ms time-out a
    // silent stretch goes at up to 512 addresses a second, faster than the
    // neighbour budget lets it anyway; the bound keeps bursts of ARP requests
    // and of answers (the socket's buffers) small.
    std::size_t maxInFlight = 256;
    // Neighbour entries our sweeps may hold at one time: gc_thresh3 (1024,
    // the kernel's default, which a network namespace cannot even read) less
    // 128 for the entries of everything else on the machine (its own LAN,
    // containers, other namespaces). With the hold times below this is a
    // bound the kernel cannot break; the kernel drops failed entries on
    // demand, so in the lab budgets of 1024 and 1152 lost no host either,
    // but nothing guarantees that.
    std::size_t neighbourBudget = 896;
    // How long a request to a silent address holds its entry: three ARP
    // requests one second apart, then the entry fails and may be dropped;
    // 300 ms more for the kernel's timer granularity.
    std::chrono::milliseconds silentHold{3300};
    // How long an answering host's entry stays "reachable" at most (45 s),
    // plus the 5 s the kernel keeps any freshly updated entry.
    std::chrono::milliseconds answeredHold{50000};
};

// The neighbour entries that our sweeps may still hold, by the time each is
// given up. Lives as long as the engine, so that a second sweep right after
// the first counts the hosts the first one found.
class NeighbourLoad {
public:
    using Entry = std::multiset<SweepTime>::iterator;

    // Entries held at now (those released earlier are forgotten).
    std::size_t Held(SweepTime now);
    // The earliest time an entry is given up; now when none is held.
    SweepTime NextRelease(SweepTime now) const;
    Entry Add(SweepTime release) { return m_releases.insert(release); }
    // Moves an entry's release time (later only).
    Entry Extend(Entry entry, SweepTime release);

private:
    std::multiset<SweepTime> m_releases;
};

class SweepSchedule {
public:
    // count addresses, sent in index order; sequence numbers run from
    // firstSequence on (wrapping at 65536).
    SweepSchedule(std::size_t count, std::chrono::milliseconds timeout, const SweepPace& pace,
                  NeighbourLoad& load, std::uint16_t firstSequence);

    // True when every address has its outcome.
    bool Finished() const { return m_outcomes == m_count; }

    // The address to send to now, if the limits allow one.
    std::optional<std::size_t> SendDue(SweepTime now);
    std::uint16_t SequenceOf(std::size_t index) const {
        return static_cast<std::uint16_t>(m_firstSequence + index);
    }
    // The request for index went out at now.
    void Sent(std::size_t index, SweepTime now);
    // The request for index could not be sent at all (its outcome is -1).
    void NotSent(std::size_t index);
    // Sending failed for want of buffer space: try the same address again
    // at until.
    void Postpone(SweepTime until) { m_notBefore = until; }

    // The address whose request with this sequence waits for its answer.
    std::optional<std::size_t> WaitingFor(std::uint16_t sequence) const;
    // An answer came for index at now: reply (answered) or ICMP error.
    void Answered(std::size_t index, SweepTime now, bool reply);
    // Addresses whose time-out has passed at now, in send order; each is
    // reported once.
    std::vector<std::size_t> TakeExpired(SweepTime now);

    // When something will be due next (a send or a time-out); the caller
    // waits until then or until an answer arrives.
    SweepTime NextWake(SweepTime now);

    std::size_t InFlight() const { return m_inFlight; }

private:
    enum class State : std::uint8_t { Waiting, InFlight, Done };

    std::size_t m_count;
    std::chrono::milliseconds m_timeout;
    SweepPace m_pace;
    NeighbourLoad& m_load;
    std::uint16_t m_firstSequence;

    std::vector<State> m_states;
    std::vector<SweepTime> m_deadlines;
    std::vector<NeighbourLoad::Entry> m_entries;
    std::deque<std::size_t> m_sentOrder;  // in flight or done, oldest first
    std::size_t m_next = 0;               // next index to send
    std::size_t m_inFlight = 0;
    std::size_t m_outcomes = 0;
    std::optional<SweepTime> m_lastSend;
    SweepTime m_notBefore{};
};

}  // namespace qamo
