// Comma-separated values as RFC 4180 has them: the machine-readable result of
// the command line is written with CsvRecord, and the IEEE registry files
// (MAC vendor names) are read with ParseCsv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qamo {

// One field: the text made safe for a spreadsheet (CsvCellText in
// scan/OutsideText.h: valid UTF-8, control characters as \xNN, a leading '
// before = + - @), quoted when it holds a comma or a quote (quotes doubled).
std::string CsvField(std::string_view text);

// The fields joined by commas and ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

// Every record of text. Quoted fields may hold commas, doubled quotes and line
// breaks; records end at LF or CR LF; a final line without a line end counts,
// an empty last line does not. Lenient about a quote inside an unquoted field
// (kept as a character), as the registry files are not always strict.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

}  // namespace qamo
