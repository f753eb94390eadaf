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

#include "net/Probes.h"
#include "scan/ScanObserver.h"
#include "scan/ScanOptions.h"
#include "scan/ToolState.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace qamo {

// Ranges with more usable addresses than this are not built at all: a /16
// takes about nine hours of echo time-outs already, and a larger range would
// fill memory with records before the first probe.
inline constexpr std::uint64_t kMaxRangeAddresses = 65536;

// What building the table found out.
struct RangeTableResult {
    std::size_t records = 0;        // records in m_hosts afterwards
    bool tooLarge = false;          // usableCount > kMaxRangeAddresses: not built
    std::uint64_t usableCount = 0;  // usable addresses from start to end (0 if start > end)
};

// The address combined from four octets in unsigned 32-bit arithmetic; octets
// outside 0..255 carry into the next one.
std::uint32_t CombineOctets(int o1, int o2, int o3, int o4);

// True unless the first octet is 0 or 255, the second or third is 255, or the
// fourth is 0 or 255.
bool IsUsableAddress(std::uint32_t address);

// Number of usable addresses from start to end inclusive (0 when start > end),
// computed without walking the range.
std::uint64_t CountUsableAddresses(std::uint32_t start, std::uint32_t end);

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

// True when mac begins with prefix, letters compared without case. An empty
// prefix matches nothing.
bool IsDeviceMac(std::string_view mac, std::string_view prefix);

// Probes one record of the range scan: "Teste IP: <ip>", one echo request
// (500 ms), then for an answering host the MAC step with the device test, the
// name step (wanted and no device) and the service step (wanted). An exception
// in the echo or MAC step is reported as "Ping Error IP: <ip>" or
// "MAC Error IP: <ip>" and ends this record; other exceptions propagate.
void ProbeRangeRecord(HostRecord& record, Probes& probes, const ScanOptions& options,
                      const std::string& deviceServicePort, const std::string& deviceMacPrefix,
                      ScanObserver& observer);

// Probes every record of m_hosts in table order. stop is checked between
// addresses; returns false when it ended early because of it. When a probe
// throws outside the two guarded steps, the records not fully probed are
// removed from the table before the exception goes on.
// The steps after an answered echo request (record.state is HOST_REACHABLE):
// the MAC step with the device test (guarded: "MAC Error IP: <ip>"), the name
// step (wanted and no device) and the service step (wanted). Both modes of
// the scan run them, so a record gets the same flags either way.
void ProbeAnsweringHost(HostRecord& record, Probes& probes, const ScanOptions& options,
                        const std::string& deviceServicePort, const std::string& deviceMacPrefix,
                        ScanObserver& observer);

bool RunRangeScan(ToolState& state, Probes& probes, const ScanOptions& options, ScanObserver& observer,
                  std::stop_token stop = {});

// The worker part of the range scan: work mode text, table, probing (one
// address after the other, or all at once when options.parallel is set). A
// too large range leaves the table empty and shows RangeTooLargeText.
struct RangeScanOutcome {
    RangeTableResult table;
    bool cancelled = false;
    // Not one echo request could be sent (scan/EchoTally.h): the table says
    // nothing about the addresses; the status line shows NoEchoSentText().
    bool nothingSent = false;
};
RangeScanOutcome ScanRange(ToolState& state, Probes& probes, const std::string& startText,
                           const std::string& endText, ScanOptions options, ScanObserver& observer,
                           std::stop_token stop = {}, const SearchClock& clock = {});

}  // namespace qamo
