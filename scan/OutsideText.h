// Texts that come from outside the tool - names from the LAN's name services
// and /etc/hosts, vendor names from the registry files, texts of a --compare
// file - on their way into an output. One function per kind of output, so
// that every front end and format escapes alike:
// - a terminal (and the protocol, which goes there too) shows control
//   characters as visible escapes, so that no escape sequence reaches it;
// - a CSV cell cannot be taken for a spreadsheet formula;
// - a window shows control characters as visible placeholders.
// In every output the invisible characters that change how a text reads -
// bidirectional controls (a name shown as "invoiceexe.pdf" that is
// "invoice<U+202E>fdp.exe") and zero-width format characters - are written
// as the escape "\u202e", in the window too.
// Every result is valid UTF-8: bytes that are none become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace qamo {

// Bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069) and zero-width or invisible format characters (U+00AD,
// U+180E, U+200B..U+200D, U+2060..U+2064, U+FEFF): every output escapes them.
bool IsHiddenFormatCharacter(char32_t code);

// Bytes that are not UTF-8 (a stray byte, a cut or overlong sequence, a
// surrogate) become U+FFFD; the rest is kept.
std::string ValidUtf8(std::string_view text);

// For a terminal and the protocol: valid UTF-8 in which C0 controls (tab, CR
// and LF included), DEL and C1 controls are written as \xNN (C1: \u0080 to
// \u009F), hidden format characters as \uNNNN. A field or a line of the
// output can then never be split or turned around.
std::string TerminalText(std::string_view text);

// For a CSV cell: TerminalText, with a leading ' when the text starts with
// = + - @ (or tab or CR), which a spreadsheet would read as a formula.
std::string CsvCellText(std::string_view text);

// For a list in a window: valid UTF-8 in which every control character is
// shown as its visible picture (U+2400 to U+241F, U+2421 for DEL) or, for a
// C1 control, as U+FFFD; a hidden format character as the text \uNNNN.
std::string DisplayText(std::string_view text);

// For a JSON document already written (strings escaped as JSON requires):
// DEL, C1 controls and hidden format characters become JSON's own \uNNNN
// escapes, so that a reader gets the same text back and a viewer shows no
// turned-around name.
std::string JsonVisibleText(std::string_view json);

}  // namespace qamo
