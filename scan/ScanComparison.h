// What changed between an earlier scan (its JSON result) and this one: hosts
// that are new (answer now, did not then), gone (answered then, not now) or
// changed (MAC, name, service), over the addresses both ranges hold. The
// command line prints one line per change after the result.
#pragma once

#include "scan/HostRecord.h"
#include "scan/ResultRows.h"
#include "scan/ScanOptions.h"

#include <string>
#include <vector>

namespace qamo {

// What an earlier scan's result file says about its range and hosts
// (ReadScanJson in ReportFormats.h reads it).
struct ScanFile {
    std::string first, last;
    ListFilter filter;
    ScanOptions options;
    std::string time;  // as written, "2012-03-05T09:04"
    HostTable hosts;
};

enum class HostChangeKind { New, Gone, Changed };

struct HostChange {
    std::string ip;
    HostChangeKind kind = HostChangeKind::Changed;
    // New and gone: the host's MAC and name where known. Changed: one entry
    // per changed property, "MAC A → B", "Name A → B", "Service offen → zu".
    std::vector<std::string> details;

    bool operator==(const HostChange&) const = default;
};

// "neu", "weg", "geändert".
const char* HostChangeWord(HostChangeKind kind);

// "192.168.1.13\tweg: 02:10:00:00:00:13 buchhaltung-pc",
// "192.168.1.30\tgeändert: Service offen → zu".
std::string HostChangeLine(const HostChange& change);

// Why earlier cannot be compared with a scan of first..last (its range is not
// a valid one, or the two ranges share no address); empty when it can.
std::string ComparisonRangeProblem(const ScanFile& earlier, const std::string& first,
                                   const std::string& last);

// The changes, in address order, between earlier and current (the whole table
// of this scan, unfiltered, with its options). Only addresses of both ranges
// count. An address the earlier file does not list counts as silent then when
// its filter listed every answering host; otherwise it is left out, as is
// unknown. An address whose request never left (HostRecord::unknown) in
// either scan is left out too; one that answered then and now answers only
// ARP is changed, not gone. Names are compared only when both scans looked them up, the
// service only when both tested it.
std::vector<HostChange> CompareScans(const ScanFile& earlier, const HostTable& current,
                                     const ScanOptions& currentOptions);

}  // namespace qamo
