#include "scan/RecordFeed.h"

#include "scan/ArpOnly.h"
#include "scan/SweepReporter.h"

#include <span>

namespace qamo {

RecordFeed::RecordFeed(HostTable& hosts, ScanObserver& observer, const SearchRun& run)
    : m_hosts(hosts), m_observer(observer), m_run(run), m_finished(hosts.size(), 0) {}

void RecordFeed::Finished(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_finished[index] = 1;
    while (m_prefix < m_finished.size() && m_finished[m_prefix]) ++m_prefix;
    if (m_prefix == m_handed) return;
    const auto now = m_run.Now();
    if (m_prefix == m_finished.size() || now - m_lastHandOver >= kSweepProgressInterval) {
        m_lastHandOver = now;
        HandOver();
    }
}

void RecordFeed::Flush() {
    std::lock_guard lock(m_mutex);
    HandOver();
}

std::size_t RecordFeed::FinishedPrefix() const {
    std::lock_guard lock(m_mutex);
    return m_prefix;
}

void RecordFeed::HandOver() {
    if (m_prefix == m_handed) return;
    // Under the lock, so that the hand-overs keep table order; the records
    // handed over are written by nobody any more.
    const std::size_t from = m_handed;
    // Moved on first: records that could not be shown are not offered twice.
    m_handed = m_prefix;
    const auto records = std::span(m_hosts).subspan(from, m_prefix - from);
    MarkArpOnlyHosts(records, m_run.probes);
    m_observer.RecordsFinished(records);
}

}  // namespace qamo
