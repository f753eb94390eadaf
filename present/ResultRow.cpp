#include "present/ResultRow.h"

#include "scan/AddressRange.h"
#include "scan/AddressText.h"
#include "scan/OutsideText.h"
#include "scan/StatusTexts.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qamo {

std::vector<ResultRow> ResultRowsFor(std::span<const HostRecord> hosts, const ListFilter& filter,
                                     const Palette& palette, VendorLookup vendorOf) {
    std::vector<ResultRow> rows;
    for (const HostRecord& host : hosts) {
        if (!PassesListFilter(host, filter)) continue;
        const RowTexts texts = RowTextsFor(host);
        ResultRow row;
        row.cells[kColumnP] = texts.p;
        row.cells[kColumnS] = texts.s;
        row.cells[kColumnIp] = texts.ip;
        if (texts.p == "1") {
            if (host.Has(HOST_MAC_KNOWN)) {
                row.cells[kColumnMac] = texts.mac;
                if (vendorOf) row.cells[kColumnVendor] = DisplayText(vendorOf(host.mac));
                row.toolTips[kColumnVendor] = row.cells[kColumnVendor];
            }
            if (host.Has(HOST_NAME_KNOWN)) {
                row.cells[kColumnName] = texts.name;
                const std::string source = NameSourceToolTip(host.nameSource);
                row.toolTips[kColumnName] = source.empty() ? texts.name : texts.name + " (" + source + ")";
            }
            if (!host.conflictMac.empty()) {
                row.toolTips[kColumnIp] = ConflictText(host.mac, host.conflictMac);
                row.toolTips[kColumnMac] = row.toolTips[kColumnIp];
            }
        } else if (host.unknown) {
            row.toolTips.fill(kNotTestedToolTip);
        } else if (host.arpOnly) {
            // No answer to ping, yet a device answered ARP (a firewall that
            // drops echo).
            std::string tip = kArpOnlyToolTip;
            if (!host.conflictMac.empty()) tip += "; " + ConflictText(host.mac, host.conflictMac);
            row.toolTips.fill(tip);
        }
        if (host.Has(HOST_SERVICE_OPEN) && !host.Has(HOST_QAMO_DEVICE)) {
            // Cyan like a device with its service, yet another maker's host.
            for (std::string& tip : row.toolTips)
                if (tip.empty()) tip = kForeignServiceToolTip;
        }
        for (RowColour colour : RowColourSteps(host.state)) row.background = ColourFor(colour, palette);
        rows.push_back(std::move(row));
    }
    return rows;
}

RowOrder NextRowOrder(RowOrder current, int column) {
    if (column < 0 || column >= static_cast<int>(kResultColumnCount)) return current;
    if (current.column != column) return {column, true};
    if (current.ascending) return {column, false};
    return {};
}

namespace {

// The sort key of a cell that holds a number: the IP as its 32 bits, P and
// S as digits. Nothing for an empty or unreadable cell, which sorts first.
std::optional<std::uint64_t> NumericKey(std::size_t column, const std::string& cell) {
    if (column == kColumnIp) {
        const auto octets = Ipv4Address::ParseLax(cell);
        if (!octets) return std::nullopt;
        return CombineOctets((*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]);
    }
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        cell.size() > 18)
        return std::nullopt;
    return std::stoull(cell);
}

// Text compared byte by byte with ASCII letters folded; UTF-8 umlauts then
// sort after z, which is good enough for names and vendors.
int CompareFolded(const std::string& a, const std::string& b) {
    const std::size_t size = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < size; ++i) {
        auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        const int difference =
            fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (difference != 0) return difference;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareCells(std::size_t column, const std::string& a, const std::string& b) {
    if (column == kColumnIp || column == kColumnP || column == kColumnS) {
        const auto left = NumericKey(column, a);
        const auto right = NumericKey(column, b);
        if (left != right) return left < right ? -1 : 1;  // nothing sorts first
        return 0;
    }
    return CompareFolded(a, b);
}

}  // namespace

std::vector<std::size_t> SortedRowPlaces(const std::vector<ResultRow>& rows, RowOrder order) {
    std::vector<std::size_t> places(rows.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    if (order.column < 0 || order.column >= static_cast<int>(kResultColumnCount)) return places;
    const auto column = static_cast<std::size_t>(order.column);
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        const int difference = CompareCells(column, rows[a].cells[column], rows[b].cells[column]);
        return order.ascending ? difference < 0 : difference > 0;
    });
    return places;
}

void SortRows(std::vector<ResultRow>& rows, RowOrder order) {
    const std::vector<std::size_t> places = SortedRowPlaces(rows, order);
    std::vector<ResultRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t place : places) sorted.push_back(std::move(rows[place]));
    rows = std::move(sorted);
}

}  // namespace qamo
