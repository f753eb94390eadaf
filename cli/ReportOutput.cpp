/*
 * Maps a format word to its enum value, renders a finished run as CSV or JSON, and loads an
 * earlier scan for comparison. The three functions share no state and can be called in any order.
 * Loading goes through reading, parsing and the range check in that order, and the first step that
 * fails ends it with a message.
 */
#include "cli/ReportOutput.h"

#include "platform/InputFile.h"
#include "scan/MacVendors.h"
#include "scan/ScanComparison.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qamo {

namespace {

// More than any scan result of this tool (a /16 with long names and vendors
// is about 30 MB); a larger file is not read into memory.
constexpr std::uintmax_t kMaxComparisonFileBytes = 48u * 1024u * 1024u;

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 0x7F.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The whole word must match: "JSON" is accepted, while " json" or an empty text falls through
    // to nullopt.
    if (lower == "protocol") return OutputFormat::Protocol;
    if (lower == "csv") return OutputFormat::Csv;
    if (lower == "json") return OutputFormat::Json;
    if (lower == "table") return OutputFormat::Table;
    return std::nullopt;
}

std::string FormattedReport(const RunReport& report, OutputFormat format) {
    switch (format) {
    case OutputFormat::Csv:
        return ReportCsv(report, SystemMacVendors());
    case OutputFormat::Json:
        return ReportJson(report, SystemMacVendors());
    case OutputFormat::Protocol:
    case OutputFormat::Table:
        break;
    }
    // Reached for Protocol and Table. The switch lists each enumerator and has no default, so a
    // compiler can warn when a new format is added without a case.
    return {};
}

std::optional<ScanFile> LoadComparisonFile(const std::string& path, const std::string& first,
                                           const std::string& last, std::string& error,
                                           std::stop_token stop) {
    const std::string prefix = "Vergleichsdatei " + path + " ";
    std::string text;
    std::string problem;
    // The u8string makes the path constructor take the bytes as UTF-8 on every platform; from a
    // plain string, Windows would use its own narrow encoding.
    if (!ReadInputFile(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       kMaxComparisonFileBytes, stop, text, problem)) {
        error = prefix + problem;
        return std::nullopt;
    }
    auto scan = ReadScanJson(text, problem, stop);
    if (!scan) {
        error = prefix + problem;
        return std::nullopt;
    }
    // An empty text means the range fits. error is written only on the failing paths, so a
    // successful load leaves the caller's string as it was.
    problem = ComparisonRangeProblem(*scan, first, last);
    if (!problem.empty()) {
        error = prefix + problem;
        return std::nullopt;
    }
    return scan;
}

}  // namespace qamo
