/*
 * Converts text both ways between UTF-8 and Windows-1252. Encoding reads one UTF-8 sequence at a
 * time, checks it, and passes the code point to a byte lookup; decoding looks up each byte and
 * writes the code point as UTF-8. Both directions share one table for 0x80 to 0x9F, the only range
 * where byte and code point differ. Bad input never stops a conversion: a replacement character
 * takes its place.
 */
#include "platform/Cp1252.h"

#include <array>
#include <cstdint>

namespace qamo {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The table index plus 0x80 is the byte: U+2019 stands at index 18 and becomes 0x92. U+0080 to
// U+009F are not in the table, so they end as '?'.
char ByteFor(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i)
        if (kHighControlRange[i] != 0 && kHighControlRange[i] == codePoint)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

std::string EncodeCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t codePoint = 0;
        // The smallest code point that needs this length; a smaller result is an overlong form. E0
        // 80 80 yields 0, below 0x800, and becomes a single '?'.
        char32_t lowest = 0;
        // C0 and C1 are left out because they could only start overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
            lowest = 0x10000;
        } else {
            out += '?';  // stray continuation byte, or a lead that is never valid
            ++i;
            continue;
        }
        // Take continuation bytes while they come; a sequence cut short
        // becomes one '?' and the byte that cut it is read afresh.
        std::size_t taken = 1;
        while (taken < length && i + taken < utf8.size() &&
               IsContinuation(static_cast<unsigned char>(utf8[i + taken]))) {
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + taken]) & 0x3Fu);
            ++taken;
        }
        i += taken;
        const bool complete = taken == length;
        const bool wellFormed = complete && codePoint >= lowest && codePoint <= 0x10FFFF &&
                                !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        out += wellFormed ? ByteFor(codePoint) : '?';
    }
    return out;
}

namespace {

// Three bytes are the longest form needed, since the table's values and U+FFFD all lie below
// 0x10000.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string DecodeCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
        // the range test.
        const auto byte = static_cast<unsigned char>(raw);
        char32_t codePoint = byte;
        if (byte >= 0x80 && byte <= 0x9F) {
            codePoint = kHighControlRange[byte - 0x80u];
            if (codePoint == 0) codePoint = 0xFFFD;
        }
        AppendUtf8(out, codePoint);
    }
    return out;
}

}  // namespace qamo
