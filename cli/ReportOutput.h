// The command line's machine-readable output and its comparison with an
// earlier scan: which format the user chose (--format), the text of a run in
// that format, and the earlier JSON result of --compare, read and checked
// before anything is sent.
#pragma once

#include "scan/ReportFormats.h"
#include "scan/RunReport.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace qamo {

// Table: aligned columns for a person at a terminal (cli/TerminalTable.h).
enum class OutputFormat { Protocol, Csv, Json, Table };

// "protocol", "csv", "json", "table" (letters compared without case).
std::optional<OutputFormat> ParseOutputFormat(std::string_view text);

// The run as CSV or JSON, vendors from the system's registry table. The
// protocol and table formats are the caller's own text; this gives "" for them.
std::string FormattedReport(const RunReport& report, OutputFormat format);

// Reads the earlier scan of --compare and checks it against the range
// first..last; nothing and a German message (with the file name) when it
// cannot be read, is no scan result of this tool or shares no address. Only
// a regular file is read (platform/InputFile.h); a stop request ends the read.
std::optional<ScanFile> LoadComparisonFile(const std::string& path, const std::string& first,
                                           const std::string& last, std::string& error,
                                           std::stop_token stop = {});

}  // namespace qamo
