// The CSV and protocol writers with texts from outside: a CSV record reads
// back as the same number of cells, each the escaped text; a protocol row
// keeps its five fields on one line; nothing carries a control character or
// a byte that is no UTF-8.
#include "scan/CsvText.h"
#include "scan/OutsideText.h"
#include "scan/Protocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool HasControl(const std::string& text, std::string_view allowed) {
    return std::any_of(text.begin(), text.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 || byte == 0x7F) && allowed.find(c) == std::string_view::npos;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> fields;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, 6);
    for (std::size_t i = 0; i < count; ++i) fields.push_back(input.ConsumeRandomLengthString(200));

    const std::string record = qamo::CsvRecord(fields);
    Require(qamo::ValidUtf8(record) == record);
    Require(!HasControl(record.substr(0, record.size() - 2), ""));  // only the CR LF at the end
    const auto parsed = qamo::ParseCsv(record);
    Require(parsed.size() == 1 && parsed[0].size() == fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) Require(parsed[0][i] == qamo::CsvCellText(fields[i]));

    qamo::ToolState state;
    state.m_settings.InitServerSettings();
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        state.m_hosts.push_back(
            {"10.0.0." + std::to_string(i + 1), fields[i], fields[i + 1], qamo::HOST_REACHABLE});
    qamo::ProtocolRequest request;
    request.filter = {true, true, false};
    const auto lines = qamo::ProtocolLines(state, request);
    Require(lines.size() == 8 + state.m_hosts.size());
    for (std::size_t i = 8; i < lines.size(); ++i) {
        Require(std::count(lines[i].begin(), lines[i].end(), '\t') == 4);
        Require(!HasControl(lines[i], "\t"));
        Require(qamo::ValidUtf8(lines[i]) == lines[i]);
    }
    for (const std::string& field : fields) {
        const std::string shown = qamo::DisplayText(field);
        Require(qamo::ValidUtf8(shown) == shown && !HasControl(shown, ""));
    }
    return 0;
}
