/*
 * Rewrites text of unknown content so that it can be shown or stored without raw control bytes or
 * invisible characters taking effect. The text functions share one UTF-8 decoder, which passes on
 * each character with its bytes, and they differ in what they put in place of the conspicuous
 * ones. CSV cells are built on the terminal form; ValidUtf8 repairs the encoding and changes
 * nothing else.
 */
#include "scan/OutsideText.h"

#include <cstdint>
#include <cstdio>

namespace qamo {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Calls emit(codePoint, bytes) for each character of text; a byte that does
// not start a valid sequence is handed over as U+FFFD with its one byte.
template <typename Emit>
void ForEachCharacter(std::string_view text, Emit emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The smallest code point that needs this length. E0 80 AF would decode to 0x2F, below
        // 0x800, and is refused as overlong.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // A length of 0 marks a byte that cannot start a character. The bounds test comes before
        // the loop, which reads up to text[i + length - 1].
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if (valid && (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) valid = false;
        if (!valid) {
            emit(0xFFFDu, std::string_view(kReplacement));
            // Moves on by one byte only, so that the bytes after a broken lead are judged afresh:
            // E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        emit(code, text.substr(i, length));
        i += length;
    }
}

bool IsControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Eight bytes hold the backslash, 'u', four digits and the terminator. That is enough for the
// callers' codes, which end at 0xFEFF; a five-digit code would just fit, a six-digit one would be
// cut.
std::string UnicodeEscape(std::uint32_t code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    return escape;
}

}  // namespace

// Characters that reorder the text around them or normally leave no visible trace, so that two
// different names could look alike.
bool IsHiddenFormatCharacter(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x00AD || code == 0x180E ||
           (code >= 0x200B && code <= 0x200D) || (code >= 0x2060 && code <= 0x2064) || code == 0xFEFF;
}

// The result can outgrow the reserved size, since one bad byte becomes three.
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    ForEachCharacter(text, [&](std::uint32_t, std::string_view bytes) { valid += bytes; });
    return valid;
}

std::string TerminalText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    ForEachCharacter(text, [&](std::uint32_t code, std::string_view bytes) {
        if (IsHiddenFormatCharacter(code)) {
            shown += UnicodeEscape(code);
            return;
        }
        if (!IsControl(code)) {
            shown += bytes;
            return;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, code < 0x80 ? "\\x%02x" : "\\u%04x",
                      static_cast<unsigned>(code));
        shown += escape;
    });
    return shown;
}

std::string CsvCellText(std::string_view text) {
    // Checked on the raw text: a tab or CR at the start is escaped below, but
    // the cell still gets its mark.
    const bool formulaLike =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    std::string cell = TerminalText(text);
    // Spreadsheets evaluate a cell that begins like a formula; the apostrophe makes it text, so
    // "=1+1" is written as '=1+1. Quoting of separators is not done here.
    if (formulaLike) cell.insert(cell.begin(), '\'');
    return cell;
}

std::string DisplayText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    ForEachCharacter(text, [&](std::uint32_t code, std::string_view bytes) {
        if (IsHiddenFormatCharacter(code)) {
            shown += UnicodeEscape(code);
        } else if (!IsControl(code)) {
            shown += bytes;
        } else if (code < 0x20) {
            // U+2400 + code: E2 90 80+code.
            shown += "\xE2\x90";
            // Picks the visible symbol of the control: ESC, 0x1B, gives E2 90 9B, which is U+241B.
            shown += static_cast<char>(0x80 + code);
        } else if (code == 0x7F) {
            shown += "\xE2\x90\xA1";  // U+2421
        } else {
            shown += kReplacement;
        }
    });
    return shown;
}

// Expects finished JSON, not a bare value. The replacements are valid escapes inside JSON strings,
// so a parser reads back the same characters.
std::string JsonVisibleText(std::string_view json) {
    std::string shown;
    shown.reserve(json.size());
    ForEachCharacter(json, [&](std::uint32_t code, std::string_view bytes) {
        // C0 controls never stand raw in written JSON; the rest may.
        if (code >= 0x7F && (IsControl(code) || IsHiddenFormatCharacter(code)))
            shown += UnicodeEscape(code);
        else
            shown += bytes;
    });
    return shown;
}

}  // namespace qamo
