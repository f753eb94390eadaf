/*
 * Builds the aligned text tables for scans, free searches and local addresses. Each table function
 * collects rows of cells, passing outside texts through TerminalText, and hands them to
 * AlignedColumns, which measures every cell with DisplayWidth and pads it. DisplayWidth in turn
 * decodes UTF-8 one code point at a time, so padding follows screen columns and not bytes. Cells
 * are matched to headers by position alone, so header and rows must be built under the same
 * conditions. A search table ends with a summary counted over all probed hosts.
 */
#include "cli/TerminalTable.h"

#include "scan/MacVendors.h"
#include "scan/OutsideText.h"
#include "scan/ResultRows.h"

#include <algorithm>
#include <cstdio>

namespace qamo {

namespace {

// One code point read from UTF-8; length 1 and valid false for a byte that
// starts no well-formed sequence (overlong forms and surrogates included).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The position must lie inside text. The lead byte gives the length and the top bits, and each
// following byte adds six more: C3 A4 starts with 3, then (3 << 6) | 0x24 makes U+00E4.
Decoded DecodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        // A stray continuation byte or an impossible lead gives the default result, whose length
        // of 1 lets the caller go on at the next byte.
        return {};
    }
    // A sequence cut off by the end of the text is invalid as well; this check also keeps the loop
    // below within bounds.
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) return {};
        value = (value << 6) | (next & 0x3Fu);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below 0x800, and ED
    // A0 80 to the surrogate 0xD800.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length, true};
}

// Marks, embeddings, overrides and isolates that reorder what follows.
bool IsZeroWidth(char32_t c) {
    // Blocks of combining marks, then the zero width space, the two zero width joining controls
    // and variation selector 16.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C ||
           c == 0x200D || c == 0xFE0F;
}

bool IsWide(char32_t c) {
    // Approximate blocks rather than a full width table. None of them overlaps the zero-width
    // ranges, so the order in which DisplayWidth asks does not matter.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The vendor column: the registry's name, or why there is none.
std::string VendorCell(const HostRecord& host, const MacVendors& vendors) {
    // The same condition as for the MAC cell in SearchTable, so a vendor text never stands beside
    // a MAC that was held back.
    if (!host.Has(HOST_REACHABLE) || !host.Has(HOST_MAC_KNOWN)) return {};
    return TerminalText(MacVendorText(vendors, host.mac));
}

// Only exactly 1 takes the singular; 0 takes the plural, as German does.
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Counts over probed, not over report.hosts, so the filter does not change the totals. A free
// search with 254 probed and 14 reachable hosts begins "240 freie Adressen gefunden (254 geprüft,
// 14 erreichbar)".
std::string SearchSummary(const RunReport& report, const HostTable& probed) {
    std::size_t reachable = 0, devices = 0, serviceOpen = 0;
    for (const HostRecord& host : probed) {
        if (host.Has(HOST_REACHABLE)) ++reachable;
        if (host.Has(HOST_QAMO_DEVICE)) ++devices;
        if (host.Has(HOST_SERVICE_OPEN)) ++serviceOpen;
    }
    std::string line;
    if (report.kind == ReportKind::Free) {
        line = Counted(probed.size() - reachable, "freie Adresse", "freie Adressen") + " gefunden (" +
               std::to_string(probed.size()) + " geprüft, " + std::to_string(reachable) + " erreichbar)";
    } else {
        line = report.first + " - " + report.last + ": " + Counted(probed.size(), "Adresse", "Adressen") +
               ", " + std::to_string(reachable) + " erreichbar, " +
               Counted(devices, "Qamo-Gerät", "Qamo-Geräte");
        if (report.options.testService) line += ", " + std::to_string(serviceOpen) + " mit offenem Service";
    }
    return line + "\n";
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeAt(text, at);
        if (!decoded.valid)
            width += 1;
        else if (IsWide(decoded.codePoint))
            width += 2;
        else if (!IsZeroWidth(decoded.codePoint))
            width += 1;
        // The length is at least 1 even for invalid bytes, so the loop always moves on.
        at += decoded.length;
    }
    return width;
}

std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; a column's width comes from the rows that have it.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The difference cannot go below zero, because the first pass took the maximum over
            // the same cells. In a column 11 wide, a cell of width 8 gets 3 + 2 = 5 blanks.
            if (i + 1 < row.size()) line.append(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        // Empty cells at the end of a row leave padding behind, which is cut here. For a line of
        // blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::string SearchTable(const RunReport& report, const HostTable& probed, const MacVendors& vendors) {
    // The state column is needed only when free and reachable addresses can stand in one list.
    const bool stateColumn = report.filter.free && !report.filter.devicesOnly;
    const bool nameColumn = report.options.lookUpNames;
    const bool serviceColumn = report.options.testService;
    const bool deviceColumn = report.kind == ReportKind::Scan;  // the free search tells no devices

    std::vector<std::vector<std::string>> rows;
    // Without hosts the header is left out too, and the output is the summary line alone.
    if (!report.hosts.empty()) {
        std::vector<std::string> header;
        if (stateColumn) header.emplace_back("Status");
        header.insert(header.end(), {"IP", "MAC", "Hersteller"});
        if (nameColumn) header.insert(header.end(), {"Name", "Quelle"});
        if (serviceColumn) header.emplace_back("Service");
        if (deviceColumn) header.emplace_back("Gerät");
        rows.push_back(std::move(header));
    }
    for (const HostRecord& host : report.hosts) {
        // The raw texts, not the window's row texts: a terminal shows control
        // characters as escapes, not as the window's pictures.
        const bool reachable = host.Has(HOST_REACHABLE);
        const bool macShown = reachable && host.Has(HOST_MAC_KNOWN);
        const bool nameShown = reachable && host.Has(HOST_NAME_KNOWN);
        std::vector<std::string> row;
        // From here on the cells must follow the header's order and conditions; a cell too many or
        // too few would shift the rest of the row under the wrong titles.
        if (stateColumn) row.emplace_back(reachable ? "erreichbar" : "frei");
        row.push_back(host.ip);
        row.push_back(macShown ? TerminalText(host.mac) : std::string());
        row.push_back(VendorCell(host, vendors));
        if (nameColumn) {
            row.push_back(nameShown ? TerminalText(host.name) : std::string());
            row.emplace_back(nameShown ? NameSourceLabel(host.nameSource) : "");
        }
        // Blank for an unreachable host, so that "zu" is said only of a host that is up.
        if (serviceColumn) row.emplace_back(!reachable ? "" : host.Has(HOST_SERVICE_OPEN) ? "offen" : "zu");
        if (deviceColumn) row.emplace_back(host.Has(HOST_QAMO_DEVICE) ? "ja" : "");
        rows.push_back(std::move(row));
    }
    return AlignedColumns(rows) + SearchSummary(report, probed);
}

std::string AddressesTable(const LocalAddressTable& addresses, const MacVendors& vendors) {
    // The header is always present, so an empty address table still gives one line.
    std::vector<std::vector<std::string>> rows = {{"IP", "MAC", "Hersteller", "Name"}};
    for (const LocalAddressRecord& address : addresses)
        rows.push_back({address.ip, TerminalText(address.mac),
                        TerminalText(MacVendorText(vendors, address.mac)), TerminalText(address.hostName)});
    return AlignedColumns(rows);
}

}  // namespace qamo
