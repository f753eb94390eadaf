// What the result lists show of m_hosts: which records pass the three check
// boxes, the five cell texts of a row, and the row colour. The window's refill
// and the protocol use these; the window only turns a RowColour into paint.
#pragma once

#include "scan/HostRecord.h"
#include "scan/Palette.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qamo {

// States of the check boxes 1032, 1033 and 1034 (checked or not).
struct ListFilter {
    bool reachable = false;    // 1032 "Alle erreichbare IP Nummern"
    bool free = false;         // 1033 "Alle derzeit freien IP Nummern"
    bool devicesOnly = false;  // 1034 "Nur Qamo Geräte die erreichbar sind"

    bool operator==(const ListFilter&) const = default;
};

// 1034 checked: devices only. Otherwise 1032 admits reachable records and 1033
// the others; neither admits nothing.
bool PassesListFilter(const HostRecord& host, bool reachableChecked, bool freeChecked,
                      bool devicesOnlyChecked);
bool PassesListFilter(const HostRecord& host, const ListFilter& filter);

// Indices into hosts of the records that become rows, in table order.
std::vector<std::size_t> RowsPassingFilter(const HostTable& hosts, const ListFilter& filter);

// The cells of one row. MAC and Name show only for a reachable record whose
// flag says the text was learnt, with control characters as visible
// pictures (scan/OutsideText.h).
struct RowTexts {
    std::string p;  // "1" reachable, "?" not tested (request never left), else "0"
    std::string s;  // "1" service port open, else "0"
    std::string ip;
    std::string mac;
    std::string name;
};
RowTexts RowTextsFor(const HostRecord& host);

enum class RowColour { Free, Occupied, Device, DeviceService };

// The colour rules that apply to state, in rule order: Occupied or Free, then
// Device, then DeviceService. The window applies them one after another; the
// last one is the row's colour.
std::vector<RowColour> RowColourSteps(std::int32_t state);

Colorref ColourFor(RowColour colour, const Palette& palette);

// The columns of both result lists, all left-aligned. The vendor of the MAC
// comes right after it; the protocol keeps its five columns (RowTexts).
struct ResultColumn {
    const char* header;
    int width;  // pixels
};
enum ResultColumnIndex : std::size_t {
    kColumnP,
    kColumnS,
    kColumnIp,
    kColumnMac,
    kColumnVendor,
    kColumnName,
    kResultColumnCount
};
inline constexpr std::array<ResultColumn, kResultColumnCount> kResultColumns = {{
    {"P", 25},
    {"S", 25},
    {"IP", 110},
    {"MAC", 125},
    {"Hersteller", 130},
    {"Name", 150},
}};

}  // namespace qamo
