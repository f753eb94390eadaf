// The timing of the ARP-first sweep (net/ArpSweep.h) as pure bookkeeping:
// which frame to send now, which address an answer belongs to, when an
// address has been asked often enough to call it silent. The caller passes
// the time in; the tests drive it with a clock of their own and script which
// frames get lost, and the socket file only moves packets.
//
// Each address goes through up to two steps:
//   - ARP (addresses on a link that speaks ARP): requests paced at
//     SweepPace::arpPerSecond;
//   - echo (addresses that answered ARP, and those the kernel routes: beyond
//     a gateway, this PC's own): requests paced at SweepPace::gap, with at
//     most SweepPace::maxInFlight addresses in their echo step at one time.
// In each step an address gets several tries with a growing gap (back-off)
// and is given up only after its last try went unanswered and, since its
// first try, the caller's time-out has passed (ARP: ArpSweepTries::arpWait). An answer to any of its tries
// counts, also one that comes after a later try went out. How many tries
// follows the loss the sweep measures (answers that came only to a second or
// later try), between ArpSweepTries::minTries and maxTries. First ARP
// requests go before retries; the retries of the ARP step take a bounded
// share of the pace, so a large range is not stretched to a multiple of its
// first pass.
//
// The neighbour budget of net/SweepSchedule.h is not needed here: echo
// requests to on-link hosts leave as Ethernet frames to the MAC their ARP
// reply named, and the kernel's own requests go only beyond a gateway (whose
// entry exists anyway) or to this PC itself.
#pragma once

#include "net/EchoSweep.h"
#include "net/SweepSchedule.h"

#include <queue>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qamo {

struct ArpSweepTries {
    // The gap after an address's first try before its second; each further
    // gap is backOff times the one before. Raised to four times the round
    // trip the sweep measures when its hosts answer slowly.
    std::chrono::milliseconds firstRetry{60};
    double backOff = 1.5;
    // No gap grows beyond half the caller's time-out: the tries answer lost
    // frames, not a congested link.
    // The least an address waits for an ARP reply after its first try (the
    // caller's time-out when that is shorter). A host on the link answers
    // within milliseconds; the echo step waits the caller's full time-out.
    std::chrono::milliseconds arpWait{250};
    // Tries of one step while the sweep sees no loss, and the most it gives.
    std::uint32_t minTries = 3;
    std::uint32_t maxTries = 8;
    // The tries of a step are chosen so that an answering host is missed at
    // most this often at the measured loss.
    double acceptedMiss = 0.00001;
    // A send the kernel refused for want of buffer space is tried again after
    // bufferRetryDelay, up to maxBufferRetries times, before its address is
    // reported as not sent.
    std::chrono::milliseconds bufferRetryDelay{1};
    int maxBufferRetries = 1000;
};

enum class SweepStep : std::uint8_t { Arp, Echo };

class ArpSweepSchedule {
public:
    // How one address is asked.
    struct Plan {
        bool arp = false;  // on an ARP link: ARP first, then echo to the MAC it names
        // When ARP stays silent: still ask by echo (a MAC set by hand in the
        // neighbour table, which the kernel would use as well).
        bool echoWithoutArp = false;
        // Nothing to send: the address gets this outcome at once (echo code).
        std::optional<int> settled;
    };

    // What to send now.
    struct Send {
        std::size_t index = 0;
        SweepStep step = SweepStep::Arp;
        std::uint32_t attempt = 1;   // 1 for the first try of this step
        std::uint16_t sequence = 0;  // echo only: the request's sequence number
    };

    // An address's final outcome.
    struct Outcome {
        std::size_t index = 0;
        int echo = 0;  // codes of Probes::Ping
        bool arpAnswered = false;
        SweepUnsent unsent = SweepUnsent::No;
    };

    ArpSweepSchedule(const std::vector<Plan>& plans, std::chrono::milliseconds timeout, const SweepPace& pace,
                     SweepTime start, std::uint16_t firstSequence, const ArpSweepTries& tries = {});

    // The frame to send now, if the pace allows one. The same one comes back
    // until Sent, Refused or NotSent is called for it.
    std::optional<Send> NextSend(SweepTime now);
    // It went out at now.
    void Sent(const Send& send, SweepTime now);
    // The kernel had no buffer space for it: tried again shortly, or, after
    // too many refusals, the address ends as not sent (SweepUnsent::Unsent).
    void Refused(const Send& send, SweepTime now);
    // It cannot be sent at all: the address ends with this outcome.
    void NotSent(const Send& send, int echo, SweepUnsent unsent = SweepUnsent::No);
    // A request the kernel accepted but could not send (its error queue):
    // sent again when it was for lack of room, else the address ends so.
    void LeftNot(std::size_t index, bool bufferShortage, SweepTime now);

    // An ARP reply for index came at now. True for the address's first one
    // (its MAC is the one to use); false for a duplicate or a late one.
    bool ArpAnswered(std::size_t index, SweepTime now);
    // The address waiting for the echo request with this sequence.
    std::optional<std::size_t> EchoWaitingFor(std::uint16_t sequence) const;
    // An echo reply (reply) or an ICMP error about the request with this
    // sequence for index came at now. An error ends the wait of an address
    // beyond ARP at once (echo -1, as Ping); for an address that answered
    // ARP it only stops further tries: a reply within the wait still counts,
    // else it stays "answers ARP, no echo" (echo 0), never free.
    void EchoAnswered(std::size_t index, std::uint16_t sequence, SweepTime now, bool reply);

    // Addresses whose outcome became known up to now (answers, and waits
    // that ran out by now), each once.
    std::vector<Outcome> TakeOutcomes(SweepTime now);
    // When something is due next (a send, a retry, the end of a wait).
    SweepTime NextWake(SweepTime now);
    bool Finished() const { return m_outcomes == m_targets.size() && m_ready.empty(); }

    SweepLoss Loss() const;
    // Tries a step gets at the loss measured so far.
    std::uint32_t TriesAllowed() const;
    // Whether the address is in its ARP step and waits for a reply.
    bool AwaitsArp(std::size_t index) const;
    bool AnsweredArp(std::size_t index) const { return m_targets[index].arpAnswered; }

private:
    enum class Phase : std::uint8_t { Queued, Waiting, Done };

    struct Target {
        SweepStep step = SweepStep::Arp;
        Phase phase = Phase::Queued;
        std::uint32_t tries = 0;  // sent in this step
        SweepTime firstSent{};
        SweepTime lastSent{};
        std::uint32_t timer = 0;  // generation of its live timer
        int bufferRefusals = 0;
        std::uint32_t unsentTries = 0;  // accepted by the kernel, yet never sent
        bool echoWithoutArp = false;
        bool arpAnswered = false;
        bool late = false;                     // some step answered only to a later try
        bool answered = false;                 // counted in the loss
        bool stopTrying = false;               // an ICMP error came: no further tries
        bool retryQueued = false;              // waits in a retry queue
        std::vector<std::uint16_t> sequences;  // echo tries sent in this step
    };

    struct Timer {
        SweepTime at;
        std::size_t index;
        std::uint32_t generation;
        bool operator>(const Timer& other) const { return at > other.at; }
    };

    void Arm(std::size_t index, SweepTime at);
    void Fire(std::size_t index, SweepTime now);
    void StartEcho(std::size_t index);
    void Finish(std::size_t index, int echo, SweepUnsent unsent = SweepUnsent::No);
    void CountAnswer(Target& target, std::uint32_t attempt, SweepTime now);
    std::chrono::microseconds RetryGap(std::uint32_t triesSent) const;
    bool ArpRetryAllowed(SweepTime now) const;
    std::deque<std::size_t>& QueueOf(const Target& target, bool retry);
    // The first entry of queue that still waits there (stale ones dropped).
    std::optional<std::size_t> LiveFront(std::deque<std::size_t>& queue, SweepStep step, bool retry);
    SweepTime WaitEnd(const Target& target) const;

    std::vector<Target> m_targets;
    std::chrono::milliseconds m_timeout;
    SweepPace m_pace;
    ArpSweepTries m_tries;
    SweepTime m_start;
    std::uint16_t m_nextSequence;
    SweepTime m_nextArp;
    SweepTime m_nextEcho;

    std::deque<std::size_t> m_arpFirst;  // in list order
    std::deque<std::size_t> m_arpRetry;  // in the order their retries fell due
    std::deque<std::size_t> m_echoFirst;
    std::deque<std::size_t> m_echoRetry;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> m_timers;
    std::unordered_map<std::uint16_t, std::size_t> m_echoBySequence;
    std::vector<Outcome> m_ready;

    std::size_t m_echoActive = 0;  // addresses in their echo step, past their first send
    std::size_t m_outcomes = 0;
    std::size_t m_arpFirstTotal = 0;
    std::size_t m_arpFirstSent = 0;
    std::size_t m_arpRetriesQueued = 0;
    double m_arpRetryBudget = 0;  // ARP retries the sweep may add to its first pass
    SweepTime m_retryEnd{};       // no retry starts later

    // The loss: tries of answers (for the estimate), answered and late counts.
    std::size_t m_answers = 0;
    std::size_t m_answerTries = 0;
    std::size_t m_answeredAddresses = 0;
    std::size_t m_lateAddresses = 0;
    std::uint32_t m_maxTries = 0;
    // The round trip of first tries, smoothed, for the retry gap.
    std::optional<std::chrono::microseconds> m_roundTrip;
};

}  // namespace qamo
