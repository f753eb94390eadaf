/*
 * Serialises reports from several threads to one observer. Every public method holds m_mutex for
 * its whole body, including the observer call, so an observer must not call back into the reporter
 * from there.
 */
#include "scan/SweepReporter.h"

#include "scan/StatusTexts.h"

namespace qamo {

void SweepReporter::SetStatusText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_run.observer.SetStatusText(text);
}

void SweepReporter::RecordsFinished(std::span<const HostRecord> records) {
    std::lock_guard lock(m_mutex);
    m_run.observer.RecordsFinished(records);
}

void SweepReporter::Start(std::size_t total, std::size_t offset, std::size_t overall) {
    std::lock_guard lock(m_mutex);
    m_total = total;
    m_done = 0;
    m_reachable = 0;
    m_offset = offset;
    m_overall = overall;
    ShowProgress();
}

// Only counts; the new number becomes visible with the next progress text.
void SweepReporter::Answered() {
    std::lock_guard lock(m_mutex);
    ++m_reachable;
}

void SweepReporter::Done() {
    std::lock_guard lock(m_mutex);
    ++m_done;
    // Passed on for every address, unlike the text: with offset 26 and 3 done it reports 29.
    m_run.observer.SetProgress(m_offset + m_done, m_overall);
    const auto now = m_run.Now();
    // The batch's last address is shown even within the interval, so the text does not stop short
    // of the total.
    if (m_done == m_total || now - m_lastShown >= kSweepProgressInterval) ShowProgress();
}

// Expects m_mutex to be held. It calls the observer directly because this class's own
// SetStatusText would lock the non-recursive mutex again.
void SweepReporter::ShowProgress() {
    m_lastShown = m_run.Now();
    m_run.observer.SetStatusText(SweepProgressText(m_total, m_done, m_reachable));
}

}  // namespace qamo
