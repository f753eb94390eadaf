// The range scan behind button 1025 "IP Bereich durchsuchen": builds one
// HostRecord per usable address between a start and an end address and probes
// them one after another (echo, MAC and device test, name, service).
//
// Who does what:
//   the window (UI thread)  takes the check boxes 1024/1027 into ScanOptions,
//                           empties m_hosts, refills and repaints the lists,
//                           disables 1022/1025/1030, shows the wait cursor,
//                           reads the texts of 1020/1021, then starts ScanRange
//                           on its worker and waits; afterwards it enables the
//                           buttons and refills the lists (also when ScanRange
//                           threw).
//   ScanRange (worker)      sets m_workModeText, builds the table (or refuses a
//                           too large range with a status text) and probes it,
//                           reporting every status text through ScanObserver.
#pragma once

#include "scan/AddressRange.h"
#include "scan/ScanOptions.h"
#include "scan/SearchOutcomes.h"
#include "scan/SearchRun.h"
#include "scan/ToolState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qamo {

// Empties m_hosts and appends one fresh record per usable address from start
// to end, ascending. Nothing is built when a text has fewer than four
// segments, when start lies above end, or when the range is too large.
RangeTableResult BuildRangeTable(ToolState& state, std::string_view startText, std::string_view endText);

// Same as BuildRangeTable, returning only the number of records.
std::size_t FillRangeTable(ToolState& state, std::string_view startText, std::string_view endText);

// "IP Bereichssuche von: <start> bis: <end>"
void SetRangeWorkModeText(ToolState& state, std::string_view startText, std::string_view endText);

// "Bereich zu groß: 131.068 Adressen (höchstens 65.536)"
std::string RangeTooLargeText(std::uint64_t usableCount);

// Probes every record of m_hosts in table order, one after the other: for
// each "Teste IP: <ip>", one echo request (500 ms) and, for an answering
// host, the steps of HostSteps::ProbeAnsweringHost. Anything the echo step
// throws is reported as "Ping Error IP: <ip>" and ends that record. run.stop is
// checked between addresses; returns false when it ended early because of
// it. When a probe throws outside the guarded steps, the records not fully
// probed are removed from the table before the exception goes on.
bool RunRangeScan(ToolState& state, const ScanOptions& options, const SearchRun& run);

// The worker part of the range scan: work mode text, table, probing (one
// address after the other, or all at once when options.parallel is set). A
// too large range leaves the table empty and shows RangeTooLargeText.
RangeScanOutcome ScanRange(ToolState& state, const std::string& startText, const std::string& endText,
                           ScanOptions options, const SearchRun& run);

}  // namespace qamo
