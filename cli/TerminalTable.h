// The table format of the command line, its default on a terminal: columns
// aligned by the width the texts take on screen, one line per host, and a
// summary as the last line. Names and vendors come from the network and from
// data files, so every such text goes through TerminalText first
// (scan/OutsideText.h, the rule of every output): a hostile reverse name
// cannot move the cursor, recolour the terminal or turn the line around.
#pragma once

#include "scan/HostRecord.h"
#include "scan/MacVendors.h"
#include "scan/RunReport.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qamo {

// The columns text takes on a terminal: one per code point, two for the
// wide East Asian and emoji ranges, none for combining marks (an
// approximation of wcwidth that needs no locale). Bytes that are no UTF-8
// count one each.
std::size_t DisplayWidth(std::string_view text);

// The rows as lines: every column but the last padded to its widest cell,
// two blanks between columns, no blanks at a line's end.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows);

// A scan's or free search's table: the hosts of report (those that pass its
// filter) and a summary line over probed, the whole table of the run.
// Columns: IP, MAC, vendor, name (only with --names), service (only with
// --service), device; a first column for the state when free addresses are
// listed.
std::string SearchTable(const RunReport& report, const HostTable& probed, const MacVendors& vendors);

// This PC's addresses: IP, MAC, vendor, host name.
std::string AddressesTable(const LocalAddressTable& addresses, const MacVendors& vendors);

}  // namespace qamo
