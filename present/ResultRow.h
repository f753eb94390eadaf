// One row of the result list as both windows show it: the cell texts, their
// tooltips and the row colour. Which records of m_hosts become rows, their
// texts and colours are decided in scan/ResultRows; this puts them together
// for the view, which only draws them. The order of the rows (table order or
// sorted by a column) is decided here too.
#pragma once

#include "scan/Palette.h"
#include "scan/ResultRows.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qamo {

using RowCells = std::array<std::string, kResultColumnCount>;

struct ResultRow {
    // P, S, IP, MAC, Hersteller, Name. MAC, vendor and name are empty unless
    // the host answered and the MAC or name was learnt.
    RowCells cells;
    // Per cell: the whole vendor or name (a cell may be too narrow for it),
    // or for every cell of a free address what else was seen of it.
    RowCells toolTips;
    Colorref background = 0;  // the last of the colour rules that apply

    bool operator==(const ResultRow&) const = default;
};

// The tooltip of the cells (those without one of their own) of a host whose
// device-service port is open although its MAC is not a device's: its row is
// cyan like a device's with the service.
inline constexpr char kForeignServiceToolTip[] =
    "Port 60117 offen, aber kein Qamo Gerät (fremdes MAC-Präfix)";

// Names the maker of a MAC (empty when unknown).
using VendorLookup = std::string (*)(std::string_view mac);

// The rows of records that pass filter, in their order. vendorOf: none
// leaves the vendor cells empty.
std::vector<ResultRow> ResultRowsFor(std::span<const HostRecord> hosts, const ListFilter& filter,
                                     const Palette& palette, VendorLookup vendorOf = nullptr);

// How the list is ordered: by table order (column none), or by one column.
struct RowOrder {
    static constexpr int kTableOrder = -1;
    int column = kTableOrder;
    bool ascending = true;

    bool operator==(const RowOrder&) const = default;
};

// A click on the header of column: the first sorts by it ascending, the next
// one descending, the third goes back to table order.
RowOrder NextRowOrder(RowOrder current, int column);

// Sorts rows (which are in table order) stably by order's column: the IP by
// its number, P and S as numbers, the other columns as text without regard
// to case. Equal cells keep table order in both directions.
void SortRows(std::vector<ResultRow>& rows, RowOrder order);

// The same order as a permutation: element k is the index in rows of the
// row that SortRows puts at place k.
std::vector<std::size_t> SortedRowPlaces(const std::vector<ResultRow>& rows, RowOrder order);

}  // namespace qamo
