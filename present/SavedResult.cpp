#include "present/SavedResult.h"

#include "scan/MacVendors.h"
#include "scan/ReportFormats.h"
#include "scan/RunReport.h"

#include <cstdio>

namespace qamo {

const std::vector<MainView::SaveFormat>& SaveFormats() {
    static const std::vector<MainView::SaveFormat> formats = {
        {"CSV (*.csv)", "csv"},
        {"JSON (*.json)", "json"},
        {"Protokoll (*.txt)", "txt"},
    };
    return formats;
}

SavedFormat SavedFormatAt(std::size_t index) {
    switch (index) {
    case 1:
        return SavedFormat::Json;
    case 2:
        return SavedFormat::Protocol;
    default:
        return SavedFormat::Csv;
    }
}

std::string SuggestedSaveName(const ProtocolTime& time) {
    char name[64];
    std::snprintf(name, sizeof name, "qamo-ip-%04d-%02d-%02d-%02d%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return name;
}

std::filesystem::path WithFormatExtension(std::filesystem::path path, std::size_t format) {
    if (!path.has_extension() && format < SaveFormats().size()) path += "." + SaveFormats()[format].extension;
    return path;
}

RunReport SearchRunReport(const ToolState& state, const std::optional<SearchRequest>& search,
                          const ProtocolRequest& request) {
    RunReport report;
    report.time = request.time;
    report.pcAddress = request.pcAddress;
    report.filter = request.filter;
    report.workMode = state.m_workModeText;
    report.loss = state.m_sweepLoss;
    if (search) {
        report.kind = search->kind == SearchRequest::Kind::Range ? ReportKind::Scan : ReportKind::Free;
        report.options = search->options;
        if (search->kind == SearchRequest::Kind::Range) {
            report.first = search->first;
            report.last = search->last;
        } else {
            report.count = search->count;
            report.base = search->base;
        }
    }
    for (std::size_t index : RowsPassingFilter(state.m_hosts, request.filter))
        report.hosts.push_back(state.m_hosts[index]);
    return report;
}

std::string SavedDocument(SavedFormat format, const ToolState& state,
                          const std::optional<SearchRequest>& search, const ProtocolRequest& request,
                          const std::optional<ReportServerTest>& serverTest) {
    if (format == SavedFormat::Protocol) return ProtocolFileBytes(state, request);
    RunReport report = SearchRunReport(state, search, request);
    report.serverTest = serverTest;
    return format == SavedFormat::Json ? ReportJson(report, SystemMacVendors())
                                       : ReportCsv(report, SystemMacVendors());
}

}  // namespace qamo
