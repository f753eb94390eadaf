#include "cli/ReportOutput.h"

#include "scan/MacVendors.h"
#include "scan/ScanComparison.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qamo {

namespace {

// Far more than any scan result (a /16 in JSON is a few MB); a larger file
// is no result of this tool and is not read into memory.
constexpr std::uintmax_t kMaxComparisonFileBytes = 64u * 1024u * 1024u;

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    return {};
}

std::optional<ScanFile> LoadComparisonFile(const std::string& path, const std::string& first,
                                           const std::string& last, std::string& error) {
    const std::string prefix = "Vergleichsdatei " + path + " ";
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = prefix + "ist ein Verzeichnis";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    std::ifstream file(path, std::ios::binary);
    if (code || !file) {
        error = prefix + "kann nicht gelesen werden";
        return std::nullopt;
    }
    if (size > kMaxComparisonFileBytes) {
        error = prefix + "ist zu groß für ein Ergebnis von qamo-ip";
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = prefix + "kann nicht gelesen werden";
        return std::nullopt;
    }
    std::string problem;
    auto scan = ReadScanJson(text, problem);
    if (!scan) {
        error = prefix + problem;
        return std::nullopt;
    }
    problem = ComparisonRangeProblem(*scan, first, last);
    if (!problem.empty()) {
        error = prefix + problem;
        return std::nullopt;
    }
    return scan;
}

}  // namespace qamo
