// Texts that come from outside the tool - names from the LAN's name services
// and /etc/hosts, vendor names from the registry files, texts of a --compare
// file - on their way into an output. One function per kind of output, so
// that every front end and format escapes alike:
// - a terminal (and the protocol, which goes there too) shows control
//   characters as visible escapes, so that no escape sequence reaches it;
// - a CSV cell cannot be taken for a spreadsheet formula;
// - a window shows control characters as visible placeholders.
// Every result is valid UTF-8: bytes that are none become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

// Bytes that are not UTF-8 (a stray byte, a cut or overlong sequence, a
// surrogate) become U+FFFD; the rest is kept.
std::string ValidUtf8(std::string_view text);

// For a terminal and the protocol: valid UTF-8 in which C0 controls (tab, CR
// and LF included), DEL and C1 controls are written as \xNN (C1: \u0080 to
// \u009F). A field or a line of the output can then never be split.
std::string TerminalText(std::string_view text);

// For a CSV cell: TerminalText, with a leading ' when the text starts with
// = + - @ (or tab or CR), which a spreadsheet would read as a formula.
std::string CsvCellText(std::string_view text);

// For a list in a window: valid UTF-8 in which every control character is
// shown as its visible picture (U+2400 to U+241F, U+2421 for DEL) or, for a
// C1 control, as U+FFFD.
std::string DisplayText(std::string_view text);

}  // namespace qamo
