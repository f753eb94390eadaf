/*
 * Paces the requests of a sweep without sending or waiting itself: the caller passes in the time.
 * SendDue offers the next index, and the caller reports back through Sent or NotSent. An index in
 * flight then ends once, through Answered or TakeExpired, whichever comes first. NeighbourLoad
 * keeps the release times that hold back further sends once the budget is used up.
 */
#include "net/SweepSchedule.h"

#include <algorithm>

namespace qamo {

// Forgets releases at or before now, then counts the rest: with releases at 10, 20 and 30,
// Held(20) is 1.
std::size_t NeighbourLoad::Held(SweepTime now) {
    m_releases.erase(m_releases.begin(), m_releases.upper_bound(now));
    return m_releases.size();
}

SweepTime NeighbourLoad::NextRelease(SweepTime now) const {
    return m_releases.empty() ? now : *m_releases.begin();
}

// Only ever lengthens a hold. A later release means erasing and reinserting, which invalidates the
// old entry, so callers must store the returned one.
NeighbourLoad::Entry NeighbourLoad::Extend(Entry entry, SweepTime release) {
    if (*entry >= release) return entry;
    m_releases.erase(entry);
    return m_releases.insert(release);
}

SweepSchedule::SweepSchedule(std::size_t count, std::chrono::milliseconds timeout, const SweepPace& pace,
                             NeighbourLoad& load, std::uint16_t firstSequence)
    : m_count(count),
      m_timeout(timeout),
      m_pace(pace),
      m_load(load),
      m_firstSequence(firstSequence),
      m_states(count, State::Waiting),
      m_deadlines(count),
      m_entries(count) {}

std::optional<std::size_t> SweepSchedule::SendDue(SweepTime now) {
    if (m_next >= m_count || now < m_notBefore) return std::nullopt;
    if (m_inFlight >= m_pace.maxInFlight) return std::nullopt;
    if (m_lastSend && now < *m_lastSend + m_pace.gap) return std::nullopt;
    if (m_load.Held(now) >= m_pace.neighbourBudget) return std::nullopt;
    return m_next;
}

void SweepSchedule::Sent(std::size_t index, SweepTime now) {
    m_states[index] = State::InFlight;
    m_deadlines[index] = now + m_timeout;
    // Held at least until the answer can no longer come, so that Answered
    // finds the entry still there.
    m_entries[index] = m_load.Add(now + std::max(m_pace.silentHold, m_timeout + m_timeout));
    m_sentOrder.push_back(index);
    ++m_inFlight;
    m_next = index + 1;
    m_lastSend = now;
}

// Counts as an outcome at once, but leaves m_lastSend and the load alone, so the next index waits
// no gap for it.
void SweepSchedule::NotSent(std::size_t index) {
    m_states[index] = State::Done;
    ++m_outcomes;
    m_next = index + 1;
}

std::optional<std::size_t> SweepSchedule::WaitingFor(std::uint16_t sequence) const {
    // Indexes share a sequence 65536 apart; at most one of them is in flight.
    const auto offset = static_cast<std::uint16_t>(sequence - m_firstSequence);
    // The offset wraps in 16 bits: with first sequence 65530, sequence 4 gives offset 10, so
    // indexes 10, 65546 and so on are tried.
    for (std::size_t index = offset; index < m_count; index += 65536)
        if (m_states[index] == State::InFlight) return index;
    return std::nullopt;
}

void SweepSchedule::Answered(std::size_t index, SweepTime now, bool reply) {
    // Late and duplicate answers end here, before the counters or an entry that may already be
    // released are touched.
    if (m_states[index] != State::InFlight) return;
    m_states[index] = State::Done;
    --m_inFlight;
    ++m_outcomes;
    // An answering host keeps its entry for a long time; an error means
    // there is none (or a router's, which is there anyway).
    if (reply) m_entries[index] = m_load.Extend(m_entries[index], now + m_pace.answeredHold);
}

std::vector<std::size_t> SweepSchedule::TakeExpired(SweepTime now) {
    std::vector<std::size_t> expired;
    // Deadlines grow in send order, so the oldest requests expire first.
    while (!m_sentOrder.empty()) {
        const std::size_t index = m_sentOrder.front();
        // Answered indexes stay queued until they reach the front, where they are dropped without
        // being reported.
        if (m_states[index] == State::InFlight) {
            if (m_deadlines[index] > now) break;
            m_states[index] = State::Done;
            --m_inFlight;
            ++m_outcomes;
            expired.push_back(index);
        }
        m_sentOrder.pop_front();
    }
    return expired;
}

// The earlier of the oldest open deadline and the next possible send; SweepTime::max() when
// neither exists. With m_inFlight at its limit, only the deadline counts.
SweepTime SweepSchedule::NextWake(SweepTime now) {
    SweepTime wake = SweepTime::max();
    for (const std::size_t index : m_sentOrder) {
        if (m_states[index] == State::InFlight) {
            wake = m_deadlines[index];
            break;
        }
    }
    if (m_next < m_count && m_inFlight < m_pace.maxInFlight) {
        SweepTime send = std::max(now, m_notBefore);
        if (m_lastSend) send = std::max(send, *m_lastSend + m_pace.gap);
        if (m_load.Held(now) >= m_pace.neighbourBudget)
            send = std::max(send, m_load.NextRelease(now) + std::chrono::nanoseconds(1));
        wake = std::min(wake, send);
    }
    return wake;
}

}  // namespace qamo
