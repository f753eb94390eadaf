#include "net/ArpSweepSchedule.h"

#include "net/Probes.h"

#include <algorithm>
#include <cmath>

namespace qamo {
namespace {

// How far the ARP pace may catch up after a late wake-up: 10 ms, 20
// requests in a row at the default rate.
constexpr auto kArpCatchUp = std::chrono::milliseconds(10);
// ARP retries allowed at any moment beyond the share of the pass so far, so
// that the first silent addresses of a large range get theirs too.
constexpr double kRetryHeadroom = 64;

using Micros = std::chrono::microseconds;

}  // namespace

ArpSweepSchedule::ArpSweepSchedule(const std::vector<Plan>& plans, std::chrono::milliseconds timeout,
                                   const SweepPace& pace, SweepTime start, std::uint16_t firstSequence,
                                   const ArpSweepTries& tries)
    : m_targets(plans.size()),
      m_timeout(timeout),
      m_pace(pace),
      m_tries(tries),
      m_start(start),
      m_nextSequence(firstSequence),
      m_nextArp(start),
      m_nextEcho(start) {
    m_pace.arpPerSecond = std::clamp<std::uint32_t>(m_pace.arpPerSecond, 1, kMaxArpPerSecond);
    m_tries.minTries = std::max<std::uint32_t>(1, m_tries.minTries);
    m_tries.maxTries = std::max(m_tries.minTries, m_tries.maxTries);
    std::size_t echoFirst = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        Target& target = m_targets[i];
        target.echoWithoutArp = plans[i].echoWithoutArp;
        if (plans[i].settled) {
            Finish(i, *plans[i].settled);
        } else if (plans[i].arp) {
            m_arpFirst.push_back(i);
            ++m_arpFirstTotal;
        } else {
            target.step = SweepStep::Echo;
            m_echoFirst.push_back(i);
            ++echoFirst;
        }
    }
    // The retries' time: at least four time-outs (a /24 gets every try it
    // needs), a quarter of the first pass on a large range; within it the
    // ARP retries take their share of the pace as the first pass goes on.
    const auto firstPass = std::chrono::duration<double>(static_cast<double>(m_arpFirstTotal) /
                                                         static_cast<double>(m_pace.arpPerSecond));
    const auto retrySpan = std::max<std::chrono::duration<double>>(4 * timeout, firstPass / 4);
    m_arpRetryBudget = retrySpan.count() * m_pace.arpPerSecond;
    m_retryEnd = start + std::chrono::duration_cast<SweepClock::duration>(firstPass + retrySpan) + timeout +
                 std::chrono::duration_cast<SweepClock::duration>(m_pace.gap * echoFirst);
}

std::uint32_t ArpSweepSchedule::TriesAllowed() const {
    if (m_answerTries == 0 || m_answerTries == m_answers) return m_tries.minTries;
    // Each try fails with probability q (geometric, estimated from the tries
    // the answers took): n tries miss a host with probability q^n.
    const double q = static_cast<double>(m_answerTries - m_answers) / static_cast<double>(m_answerTries);
    const double needed = std::ceil(std::log(m_tries.acceptedMiss) / std::log(q));
    if (!(needed < m_tries.maxTries)) return m_tries.maxTries;
    return std::clamp(static_cast<std::uint32_t>(needed), m_tries.minTries, m_tries.maxTries);
}

SweepLoss ArpSweepSchedule::Loss() const {
    SweepLoss loss;
    loss.answered = m_answeredAddresses;
    loss.answeredLate = m_lateAddresses;
    loss.maxTries = std::max<std::uint32_t>(1, m_maxTries);
    return loss;
}

bool ArpSweepSchedule::AwaitsArp(std::size_t index) const {
    const Target& target = m_targets[index];
    return target.step == SweepStep::Arp && target.phase != Phase::Done && target.tries > 0;
}

std::deque<std::size_t>& ArpSweepSchedule::QueueOf(const Target& target, bool retry) {
    if (target.step == SweepStep::Arp) return retry ? m_arpRetry : m_arpFirst;
    return retry ? m_echoRetry : m_echoFirst;
}

std::optional<std::size_t> ArpSweepSchedule::LiveFront(std::deque<std::size_t>& queue, SweepStep step,
                                                       bool retry) {
    // A queue's entries turn stale when their address moved on (answered,
    // ended); they are dropped when they reach the front.
    while (!queue.empty()) {
        const Target& target = m_targets[queue.front()];
        if (target.step == step && target.phase == Phase::Queued && (target.tries > 0) == retry)
            return queue.front();
        queue.pop_front();
    }
    return std::nullopt;
}

std::optional<ArpSweepSchedule::Send> ArpSweepSchedule::NextSend(SweepTime now) {
    const auto make = [this](std::size_t index) {
        const Target& target = m_targets[index];
        Send send;
        send.index = index;
        send.step = target.step;
        send.attempt = target.tries + 1;
        send.sequence = m_nextSequence;
        return send;
    };
    if (now >= m_nextArp) {
        if (auto index = LiveFront(m_arpFirst, SweepStep::Arp, false)) return make(*index);
        if (auto index = LiveFront(m_arpRetry, SweepStep::Arp, true)) return make(*index);
    }
    if (now >= m_nextEcho) {
        if (auto index = LiveFront(m_echoRetry, SweepStep::Echo, true)) return make(*index);
        if (m_echoActive < m_pace.maxInFlight) {
            if (auto index = LiveFront(m_echoFirst, SweepStep::Echo, false)) return make(*index);
        }
    }
    return std::nullopt;
}

void ArpSweepSchedule::Sent(const Send& send, SweepTime now) {
    Target& target = m_targets[send.index];
    std::deque<std::size_t>& queue = QueueOf(target, target.tries > 0);
    if (!queue.empty() && queue.front() == send.index) queue.pop_front();
    target.tries = send.attempt;
    if (send.attempt == 1) target.firstSent = now;
    target.lastSent = now;
    target.phase = Phase::Waiting;
    target.bufferRefusals = 0;
    m_maxTries = std::max(m_maxTries, target.tries);
    if (send.step == SweepStep::Arp) {
        if (send.attempt == 1) ++m_arpFirstSent;
        const auto gap = std::chrono::duration_cast<SweepClock::duration>(std::chrono::seconds(1)) /
                         static_cast<SweepClock::rep>(m_pace.arpPerSecond);
        // Paced from the planned time, so that a late wake-up does not lower
        // the rate, yet never bursts more than kArpCatchUp behind.
        m_nextArp = std::max(m_nextArp + gap, now - kArpCatchUp);
    } else {
        if (send.attempt == 1) ++m_echoActive;
        target.sequences.push_back(send.sequence);
        m_echoBySequence[send.sequence] = send.index;
        ++m_nextSequence;
        m_nextEcho = now + m_pace.gap;
    }
    Arm(send.index, now + RetryGap(target.tries));
}

void ArpSweepSchedule::Refused(const Send& send, SweepTime now) {
    Target& target = m_targets[send.index];
    if (++target.bufferRefusals > m_tries.maxBufferRetries) {
        NotSent(send, -1, SweepUnsent::Unsent);
        return;
    }
    (send.step == SweepStep::Arp ? m_nextArp : m_nextEcho) = now + m_tries.bufferRetryDelay;
}

void ArpSweepSchedule::NotSent(const Send& send, int echo, SweepUnsent unsent) {
    Target& target = m_targets[send.index];
    std::deque<std::size_t>& queue = QueueOf(target, target.tries > 0);
    if (!queue.empty() && queue.front() == send.index) queue.pop_front();
    Finish(send.index, echo, unsent);
}

void ArpSweepSchedule::LeftNot(std::size_t index, bool bufferShortage, SweepTime now) {
    Target& target = m_targets[index];
    if (target.phase == Phase::Done || target.step != SweepStep::Echo) return;
    if (!bufferShortage) {
        Finish(index, kEchoNotSent);
        return;
    }
    // The try did not leave: it does not count as one that went unanswered.
    ++target.unsentTries;
    if (target.phase == Phase::Waiting) Arm(index, now);
}

bool ArpSweepSchedule::ArpAnswered(std::size_t index, SweepTime now) {
    if (!AwaitsArp(index)) return false;
    Target& target = m_targets[index];
    CountAnswer(target, target.tries, now);
    target.arpAnswered = true;
    StartEcho(index);
    return true;
}

std::optional<std::size_t> ArpSweepSchedule::EchoWaitingFor(std::uint16_t sequence) const {
    const auto found = m_echoBySequence.find(sequence);
    if (found == m_echoBySequence.end()) return std::nullopt;
    const Target& target = m_targets[found->second];
    if (target.step != SweepStep::Echo || target.phase == Phase::Done) return std::nullopt;
    return found->second;
}

void ArpSweepSchedule::EchoAnswered(std::size_t index, std::uint16_t sequence, SweepTime now, bool reply) {
    Target& target = m_targets[index];
    if (target.step != SweepStep::Echo || target.phase == Phase::Done) return;
    const auto sent = std::find(target.sequences.begin(), target.sequences.end(), sequence);
    if (sent == target.sequences.end()) return;
    if (!reply) {
        // An address on the link that answered ARP is in use whatever an
        // ICMP error says (it may be forged, or a firewall's): no more
        // tries, but a reply within the wait still counts.
        if (target.arpAnswered || target.echoWithoutArp) {
            target.stopTrying = true;
            return;
        }
        Finish(index, -1);
        return;
    }
    CountAnswer(target, static_cast<std::uint32_t>(sent - target.sequences.begin()) + 1, now);
    Finish(index, 1);
}

void ArpSweepSchedule::CountAnswer(Target& target, std::uint32_t attempt, SweepTime now) {
    ++m_answers;
    m_answerTries += attempt;
    if (!target.answered) {
        target.answered = true;
        ++m_answeredAddresses;
    }
    if (attempt > 1 && !target.late) {
        target.late = true;
        ++m_lateAddresses;
    }
    if (attempt == 1) {
        const auto sample = std::chrono::duration_cast<Micros>(now - target.firstSent);
        // Smoothed as TCP does, 1/8 of each new sample.
        m_roundTrip = m_roundTrip ? (*m_roundTrip * 7 + sample) / 8 : sample;
    }
}

std::chrono::microseconds ArpSweepSchedule::RetryGap(std::uint32_t triesSent) const {
    const Micros ceiling = std::max<Micros>(m_timeout / 2, Micros(1000));
    Micros base = m_tries.firstRetry;
    if (m_roundTrip) base = std::max(base, *m_roundTrip * 4);
    double gap = static_cast<double>(std::min(base, ceiling).count());
    for (std::uint32_t i = 1; i < triesSent; ++i) gap *= m_tries.backOff;
    return std::min(Micros(static_cast<Micros::rep>(gap)), ceiling);
}

SweepTime ArpSweepSchedule::WaitEnd(const Target& target) const {
    const auto wait = target.step == SweepStep::Arp ? std::min(m_timeout, m_tries.arpWait) : m_timeout;
    return std::max(target.firstSent + wait, target.lastSent + RetryGap(target.tries));
}

bool ArpSweepSchedule::ArpRetryAllowed(SweepTime now) const {
    if (now >= m_retryEnd) return false;
    const double passed = m_arpFirstTotal == 0
                              ? 1.0
                              : static_cast<double>(m_arpFirstSent) / static_cast<double>(m_arpFirstTotal);
    return static_cast<double>(m_arpRetriesQueued) < m_arpRetryBudget * passed + kRetryHeadroom;
}

void ArpSweepSchedule::Arm(std::size_t index, SweepTime at) {
    Target& target = m_targets[index];
    ++target.timer;
    m_timers.push({at, index, target.timer});
}

void ArpSweepSchedule::Fire(std::size_t index, SweepTime now) {
    Target& target = m_targets[index];
    if (target.phase != Phase::Waiting) return;
    const bool retry = target.tries < TriesAllowed() && !target.stopTrying && now < m_retryEnd &&
                       (target.step == SweepStep::Echo || ArpRetryAllowed(now));
    if (retry) {
        if (target.step == SweepStep::Arp) ++m_arpRetriesQueued;
        target.phase = Phase::Queued;
        ++target.timer;
        QueueOf(target, true).push_back(index);
        return;
    }
    const SweepTime end = WaitEnd(target);
    if (now < end) {
        Arm(index, end);
        return;
    }
    // Every try of the step went unanswered; when none of them left, nobody
    // was asked, and that is no silence.
    const SweepUnsent unsent = target.unsentTries >= target.tries ? SweepUnsent::Unsent : SweepUnsent::No;
    if (target.step == SweepStep::Arp && target.echoWithoutArp && unsent == SweepUnsent::No) {
        StartEcho(index);
        return;
    }
    Finish(index, unsent == SweepUnsent::No ? 0 : -1, unsent);
}

void ArpSweepSchedule::StartEcho(std::size_t index) {
    Target& target = m_targets[index];
    target.step = SweepStep::Echo;
    target.phase = Phase::Queued;
    target.tries = 0;
    target.unsentTries = 0;
    target.stopTrying = false;
    target.sequences.clear();
    ++target.timer;
    m_echoFirst.push_back(index);
}

void ArpSweepSchedule::Finish(std::size_t index, int echo, SweepUnsent unsent) {
    Target& target = m_targets[index];
    if (target.phase == Phase::Done) return;
    if (target.step == SweepStep::Echo && target.tries > 0) --m_echoActive;
    for (const std::uint16_t sequence : target.sequences) {
        const auto found = m_echoBySequence.find(sequence);
        if (found != m_echoBySequence.end() && found->second == index) m_echoBySequence.erase(found);
    }
    target.phase = Phase::Done;
    ++target.timer;
    // An address that answered ARP is in use: its echo outcome is 1 or 0.
    if (target.arpAnswered && echo < 0 && unsent == SweepUnsent::No) echo = 0;
    m_ready.push_back({index, echo, target.arpAnswered, unsent});
    ++m_outcomes;
}

std::vector<ArpSweepSchedule::Outcome> ArpSweepSchedule::TakeOutcomes(SweepTime now) {
    while (!m_timers.empty() && m_timers.top().at <= now) {
        const Timer timer = m_timers.top();
        m_timers.pop();
        if (timer.generation == m_targets[timer.index].timer) Fire(timer.index, now);
    }
    std::vector<Outcome> ready;
    ready.swap(m_ready);
    return ready;
}

SweepTime ArpSweepSchedule::NextWake(SweepTime now) {
    SweepTime wake = SweepTime::max();
    // Stale timers wake the caller once, early; TakeOutcomes drops them.
    if (!m_timers.empty()) wake = m_timers.top().at;
    if (!m_ready.empty()) return now;
    if (LiveFront(m_arpRetry, SweepStep::Arp, true) || LiveFront(m_arpFirst, SweepStep::Arp, false))
        wake = std::min(wake, std::max(m_nextArp, now));
    if (LiveFront(m_echoRetry, SweepStep::Echo, true) ||
        (m_echoActive < m_pace.maxInFlight && LiveFront(m_echoFirst, SweepStep::Echo, false)))
        wake = std::min(wake, std::max(m_nextEcho, now));
    return wake;
}

}  // namespace qamo
