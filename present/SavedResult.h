// "Speichern unter…" of the main window: the formats it offers, the name it
// suggests, and the bytes of each format, made by the same writers as the
// command line's --format csv|json|protocol --output. Writing the file is
// platform/OutputFile's (complete or not at all, no link followed).
#pragma once

#include "present/MainView.h"
#include "present/SearchSteps.h"
#include "scan/Protocol.h"
#include "scan/RunReport.h"
#include "scan/ToolState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

enum class SavedFormat { Csv, Json, Protocol };

// The formats in the order the file dialog offers them.
const std::vector<MainView::SaveFormat>& SaveFormats();
SavedFormat SavedFormatAt(std::size_t index);

// "qamo-ip-2026-12-16-1905": the suggested name, without extension.
std::string SuggestedSaveName(const ProtocolTime& time);

// The path with the format's extension appended when its name has none.
std::filesystem::path WithFormatExtension(std::filesystem::path path, std::size_t format);

// The run of a search as the CSV and JSON writers take it: what was asked
// (search; none: a scan with no parameters), the records that pass
// request.filter, when and from where.
RunReport SearchRunReport(const ToolState& state, const std::optional<SearchRequest>& search,
                          const ProtocolRequest& request);

// The document of the last search (none: a scan with no records) in format:
// CSV and JSON carry the records the list shows (request.filter), the
// protocol is the one "Protokoll erzeugen" shows. serverTest: the window's
// last server test, which CSV and JSON carry.
std::string SavedDocument(SavedFormat format, const ToolState& state,
                          const std::optional<SearchRequest>& search, const ProtocolRequest& request,
                          const std::optional<ReportServerTest>& serverTest = std::nullopt);

}  // namespace qamo
