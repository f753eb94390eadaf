// The machine-readable forms of a run (RunReport.h): CSV after RFC 4180 (a
// header row, CR LF line ends) and one JSON object per run. Both carry the
// MAC vendor, looked up in the table the caller passes. The JSON form is a
// public interface described in the README; kReportFormatVersion changes
// when a member changes meaning or goes away.
#pragma once

#include "scan/MacVendors.h"
#include "scan/RunReport.h"
#include "scan/ScanComparison.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace qamo {

inline constexpr int kReportFormatVersion = 1;

// The CSV document: for scan and free one row per host, for servers one row
// per service, for addresses one row per address.
std::string ReportCsv(const RunReport& report, const MacVendors& vendors);

// The JSON document, indented, ending with a line feed. Texts that are not
// valid UTF-8 (a reverse name from a foreign name server) get U+FFFD for the
// bad bytes instead of breaking the document.
std::string ReportJson(const RunReport& report, const MacVendors& vendors);

// Bounds of a document ReadScanJson reads, beside the size of the file its
// caller allows: a scan of a /16 with every name needs far less. A document
// beyond one is refused before it costs memory or time.
inline constexpr int kMaxScanJsonDepth = 8;                 // nesting of arrays and objects
inline constexpr std::size_t kMaxScanJsonHosts = 65536;     // a /16
inline constexpr std::size_t kMaxScanJsonHostMembers = 32;  // members of one host

// Reads a JSON document written by ReportJson for a scan. Nothing when it is
// no JSON, not from this tool, of another command, or of an unknown format
// version; error then says which, in German, for the user. A stop request
// ends the read.
std::optional<ScanFile> ReadScanJson(std::string_view text, std::string& error, std::stop_token stop = {});

}  // namespace qamo
