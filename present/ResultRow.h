// One row of the result list as both windows show it: the five cell texts,
// the row colour and the vendor of its MAC. Which records of m_hosts become
// rows, their texts and colours are decided in scan/ResultRows; this puts
// them together for the view, which only draws them.
#pragma once

#include "scan/Palette.h"
#include "scan/ResultRows.h"

#include <array>
#include <string>
#include <vector>

namespace qamo {

struct ResultRow {
    // P, S, IP, MAC, Name. MAC and Name are empty unless the host answered
    // and the text was learnt.
    std::array<std::string, 5> cells;
    Colorref background = 0;  // the last of the colour rules that apply
    std::string vendor;       // of the shown MAC; empty when none is known
    std::string rowToolTip;   // for every cell: what else was seen of a free address

    bool operator==(const ResultRow&) const = default;
};

// The rows of hosts that pass filter, in table order. vendorOf names the
// maker of a MAC (empty when unknown); none leaves every vendor empty.
std::vector<ResultRow> ResultRowsFor(const HostTable& hosts, const ListFilter& filter, const Palette& palette,
                                     std::string (*vendorOf)(std::string_view mac) = nullptr);

}  // namespace qamo
