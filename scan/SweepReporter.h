// The status line of the parallel searches (scan/ParallelSearch.h): the
// sweep's thread and the follow-up workers report at the same time, so this
// hands their texts to the search's observer one at a time, shows the progress
// text at most every kSweepProgressInterval and passes the count of finished
// addresses on as the observer's progress.
#pragma once

#include "scan/ScanObserver.h"
#include "scan/SearchRun.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace qamo {

// How often the progress text changes at most.
inline constexpr std::chrono::milliseconds kSweepProgressInterval{100};

class SweepReporter final : public ScanObserver {
public:
    explicit SweepReporter(const SearchRun& run) : m_run(run) {}

    void SetStatusText(const std::string& text) override;
    void RecordsFinished(std::span<const HostRecord> records) override;

    // A new batch of total addresses, of which offset addresses of the whole
    // search (overall addresses at most) came before; shows its progress at
    // once.
    void Start(std::size_t total, std::size_t offset, std::size_t overall);
    // One more address answered its echo request.
    void Answered();
    // One more address has all its steps behind it.
    void Done();

private:
    void ShowProgress();

    const SearchRun& m_run;
    std::mutex m_mutex;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    std::size_t m_reachable = 0;
    std::size_t m_offset = 0;
    std::size_t m_overall = 0;
    std::chrono::steady_clock::time_point m_lastShown{};
};

}  // namespace qamo
