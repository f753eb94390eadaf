// The reader of --compare files: any bytes must end in a result or a clean
// refusal, and nothing it hands to the terminal carries a control character.
#include "scan/ReportFormats.h"
#include "scan/ScanComparison.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A line for the terminal may hold tabs between its fields, nothing else below
// 0x20 and no DEL.
void RequireTerminalSafe(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = qamo::ReadScanJson(text, error);
    if (!file) {
        if (error.empty()) std::abort();
        RequireTerminalSafe(error);
        return 0;
    }
    RequireTerminalSafe(qamo::ComparisonRangeProblem(*file, "10.0.0.1", "10.0.0.254"));
    qamo::HostTable current = file->hosts;
    for (qamo::HostRecord& host : current) host.state ^= qamo::HOST_REACHABLE;
    for (const qamo::HostChange& change : qamo::CompareScans(*file, current, {true, true}))
        RequireTerminalSafe(qamo::HostChangeLine(change));
    return 0;
}
